/*
 * Keeps the recommended applications by category, taken from disk at construction and from the web
 * on request. The constructor reads the cached copy, or the shipped default if that fails, so a
 * list can be there before any reply. UpdateCategoryApp sends the query, and the callback leads to
 * OnHttpDone, which parses the body, saves a changed list and tells the sink. Disk and web data
 * both pass through ParseJson, which alone replaces the list and its version. The sink is held as
 * a raw pointer, so it must outlive the requests that will report to it.
 */
#include "guidescreen/CategoryApp.h"

#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "core/TextConv.h"
#include "guidescreen/GuideWebQuery.h"

namespace {

constexpr LPCWSTR kTag = GuideWeb::kCategoryTag;
constexpr char kPath[] = "/pc/guidewindow/recommend.js";
constexpr char16_t kFileName[] = u"categoryapplist.json";

}  // namespace

CategoryApp::CategoryApp() {
  OXHttp::oxHttpStartup();
  LoadJsonFromDisk();
}

bool CategoryApp::UpdateCategoryApp(VCategoryAppSink* sink) {
  if (!sink) {
    GuideWeb::Log(__LINE__, kTag, u"sink is null");
    return false;
  }
  m_sink = sink;
  const std::string host = GuideWeb::Host(GuideWeb::kImageHostKey, false, kTag);
  if (host.empty()) return false;
  const std::string url = host + kPath;
  if (m_requests.Keep(OXHttp::oxAsyncGet(url.c_str(), nullptr, &OnHttpGetCallBack, this, 0))) return true;
  GuideWeb::Log(__LINE__, kTag, u"category query did not start");
  return false;
}

// out is left untouched when no category matches.
bool CategoryApp::GetCategoryApps(const CZRStringW& caption, std::vector<CategoryAppRecord>& out) const {
  for (const CategoryRecord& category : m_categories) {
    if (category.name == caption) {
      out = category.apps;
      return true;
    }
  }
  return false;
}

// An empty path means the folder is unknown; loading and saving both treat it as failure.
std::u16string CategoryApp::CachePath() {
  const std::string folder = GetProductTempDir();
  if (folder.empty()) return {};
  return Utf8ToWide(folder) + u"\\" + kFileName;
}

std::u16string CategoryApp::DefaultPath() {
  const std::u16string folder = PathUtil::GetDataDir();
  if (folder.empty()) return {};
  return folder + u"GuideScreen\\" + kFileName;
}

bool CategoryApp::SaveJsonToDisk(const std::string& body) const {
  const std::u16string path = CachePath();
  if (path.empty()) return false;
  return WriteFileReplacing(path, body.data(), body.size());
}

bool CategoryApp::LoadFile(const std::u16string& path) {
  if (path.empty()) return false;
  std::vector<BYTE> bytes;
  bool truncated = false;
  if (!ReadFilePrefix(path, kMaxFileBytes, bytes, &truncated)) return false;
  // A cut-off file is refused whole, since its prefix would not be complete JSON.
  if (truncated) {
    GuideWeb::Log(__LINE__, kTag, u"解析本地json文件出错");
    return false;
  }
  std::string text;
  text.reserve(bytes.size());
  for (BYTE byte : bytes) {
    if (byte != '\r' && byte != '\n') text += static_cast<char>(byte);
  }
  bool changed = false;
  // Forced, so the disk copy is taken whatever version is stored.
  const bool ok = ParseJson(text, true, changed);
  GuideWeb::Log(__LINE__, kTag, ok ? u"解析本地json文件成功" : u"解析本地json文件出错");
  return ok;
}

void CategoryApp::LoadJsonFromDisk() {
  // A damaged temp copy must not hide the shipped default.
  if (LoadFile(CachePath())) return;
  (void)LoadFile(DefaultPath());
}

void CategoryApp::OnHttpGetCallBack(OXHttp::HttpRequest request, void* context) {
  if (auto* self = GuideRequestSet::Owner<CategoryApp>(request, context, kTag)) self->OnHttpDone(request);
}

void CategoryApp::OnHttpDone(OXHttp::HttpRequest request) {
  std::string body;
  const DWORD code = m_requests.Finish(request, body);
  bool changed = false;
  bool ok = false;
  if (code != 200) {
    GuideWeb::Log(__LINE__, kTag, u"服务器不是返回200");
  } else if (!ParseJson(body, false, changed)) {
    GuideWeb::Log(__LINE__, kTag, u"ParseJsonFailure");
  } else {
    ok = true;
    GuideWeb::Log(__LINE__, kTag, u"解析服务器json文件成功");
    // The reply stands even when the copy cannot be written.
    if (changed) (void)SaveJsonToDisk(body);
  }
  // The sink hears of failures too: a bad reply gives (false, false), and a good one that brings
  // nothing new gives (true, false).
  if (m_sink) m_sink->OnCategoryAppUpdated(ok, ok && changed);
}

bool CategoryApp::ParseJson(const std::string& body, bool force, bool& changed) {
  changed = false;
  GuideWeb::CategoryList parsed;
  if (!GuideWeb::ParseCategoryList(body, parsed)) return false;
  // With version 5 stored, a reply of version 5 stops here and one of version 6 goes on. A reply
  // without a version passes and leaves the stored number alone.
  if (parsed.hasVersion && parsed.version <= m_version && !force) return true;
  if (parsed.categories.empty()) return true;
  m_categories = std::move(parsed.categories);
  if (parsed.hasVersion) m_version = parsed.version;
  changed = true;
  return true;
}
