#include "CaptionTable.h"

#include <set>

namespace demo_index {

namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A name the page can link as it stands: no folder, nothing the page would
// read as a path.
bool PlainFileName(std::string_view name) {
  if (name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

CaptionTable ParseCaptionTable(std::string_view text) {
  CaptionTable table;
  std::set<std::string, std::less<>> seen;
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trim(line).empty() || Trim(line).front() == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      table.errors.push_back(where + "no tab between the file name and the caption");
      continue;
    }
    const std::string_view file = Trim(line.substr(0, tab));
    const std::string_view caption = Trim(line.substr(tab + 1));
    if (file.empty() || caption.empty()) {
      table.errors.push_back(where + (file.empty() ? "no file name" : "no caption"));
      continue;
    }
    if (!PlainFileName(file)) {
      table.errors.push_back(where + "\"" + std::string(file) + "\" is not a plain file name");
      continue;
    }
    if (!seen.emplace(file).second) {
      table.errors.push_back(where + "\"" + std::string(file) + "\" is listed twice");
      continue;
    }
    table.rows.push_back({std::string(file), std::string(caption)});
  }
  return table;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace demo_index
