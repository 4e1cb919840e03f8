#include "IndexPage.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace demo_index {

namespace fs = std::filesystem;

namespace {

constexpr char kTag[] = "pandrel-demo-index: ";
constexpr char kNoCaption[] = "(no caption)";

// A file name as a relative link: every byte but the unreserved ones
// percent-encoded, so that no name becomes a path, a query or markup.
std::string LinkTo(const std::string& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : file) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

IndexPlan PlanIndex(const std::vector<Caption>& table, std::vector<std::string> pictures) {
  IndexPlan plan;
  std::sort(pictures.begin(), pictures.end());
  std::set<std::string> listed;
  for (const Caption& row : table) {
    listed.insert(row.file);
    if (std::binary_search(pictures.begin(), pictures.end(), row.file)) {
      plan.shown.push_back(row);
    } else {
      plan.missing.push_back(row.file);
    }
  }
  for (const std::string& picture : pictures) {
    if (listed.count(picture) == 0) {
      plan.unlisted.push_back(picture);
      plan.shown.push_back({picture, kNoCaption});
    }
  }
  return plan;
}

std::string RenderIndex(const IndexPlan& plan) {
  std::ostringstream page;
  page << "<!DOCTYPE html>\n"
          "<html lang=\"en\">\n"
          "<head>\n"
          "<meta charset=\"utf-8\">\n"
          "<title>pandrel demo</title>\n"
          "<style>\n"
          "body { font-family: sans-serif; margin: 2em auto; max-width: 1000px; background: #f4f4f4; }\n"
          "figure { margin: 0 0 2.5em; }\n"
          "img { max-width: 100%; border: 1px solid #999; background: #fff; }\n"
          "figcaption { margin-top: 0.4em; }\n"
          "figcaption code { color: #666; }\n"
          "</style>\n"
          "</head>\n"
          "<body>\n"
          "<h1>pandrel demo</h1>\n"
       << "<p>" << plan.shown.size() << " pictures, in the order the demo wrote them.</p>\n";
  int number = 0;
  for (const Caption& picture : plan.shown) {
    const std::string link = EscapeHtml(LinkTo(picture.file));
    const std::string caption = EscapeHtml(picture.caption);
    page << "<figure id=\"" << link << "\">\n"
         << "<a href=\"" << link << "\"><img src=\"" << link << "\" alt=\"" << caption << "\" loading=\"lazy\"></a>\n"
         << "<figcaption>" << ++number << ". " << caption << " <code>" << EscapeHtml(picture.file)
         << "</code></figcaption>\n"
         << "</figure>\n";
  }
  page << "</body>\n</html>\n";
  return page.str();
}

int WriteIndexPage(const fs::path& captions, const fs::path& folder, std::ostream& log) {
  int status = 0;
  std::ifstream in(captions, std::ios::binary);
  if (!in) {
    log << kTag << "error: cannot read the caption table " << captions << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const CaptionTable table = ParseCaptionTable(text.str());
  for (const std::string& error : table.errors) {
    log << kTag << "error: " << captions.string() << ", " << error << "\n";
    status = 1;
  }

  std::vector<std::string> pictures;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".png") pictures.push_back(it->path().filename().string());
  }
  if (ec) {
    log << kTag << "error: cannot list " << folder << ": " << ec.message() << "\n";
    return 1;
  }

  const IndexPlan plan = PlanIndex(table.rows, std::move(pictures));
  for (const std::string& file : plan.missing) {
    log << kTag << "warning: " << file << " has a caption but was not written\n";
  }
  for (const std::string& file : plan.unlisted) {
    log << kTag << "error: " << file << " has no caption in " << captions.string() << "\n";
    status = 1;
  }

  // A temporary file renamed over the page: a reader never sees half of it.
  const fs::path page = folder / "index.html";
  const fs::path temporary = folder / "index.html.new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << RenderIndex(plan);
    out.flush();
    if (!out) {
      log << kTag << "error: cannot write " << temporary << "\n";
      fs::remove(temporary, ec);
      return 1;
    }
  }
  fs::rename(temporary, page, ec);
  if (ec) {
    log << kTag << "error: cannot write " << page << ": " << ec.message() << "\n";
    fs::remove(temporary, ec);
    return 1;
  }
  log << kTag << "wrote " << page.string() << " with " << plan.shown.size() << " pictures\n";
  return status;
}

}  // namespace demo_index
