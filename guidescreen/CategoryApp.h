// CategoryApp: the recommended applications of each category, fetched from
// the image host ("/pc/guidewindow/recommend.js") and kept on disk as
// "categoryapplist.json" in the product's temp folder, with a default copy
// under the install data folder's "GuideScreen\".
//
// A reply and the disk copy have one form: {"t": version, "categorier":
// [{"name": text, "apps": [{"appid": id, "grade": text}, ...]}, ...]}.
// Version, list and disk copy change together: only a reply whose list
// replaced the stored one raises the version, is written to disk and is
// reported as changed; a reply that fails to parse or brings no category
// changes none of them.
//
// UI thread only; owned by the guide data service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/OXHttpBinding.h"
#include "guidescreen/GuideRecords.h"
#include "guidescreen/GuideRequestSet.h"
#include "guidescreen/GuideSinks.h"
#include "sharedkit/ZRString.h"

class CategoryApp {
 public:
  // Larger disk copies are not read.
  static constexpr size_t kMaxFileBytes = 4u << 20;

  // Starts the HTTP library and reads the disk copy.
  CategoryApp();
  // Cancels every request still out.
  ~CategoryApp() = default;
  CategoryApp(const CategoryApp&) = delete;
  CategoryApp& operator=(const CategoryApp&) = delete;

  [[nodiscard]] bool UpdateCategoryApp(VCategoryAppSink* sink);
  // The apps of the first category named exactly so; false when there is no
  // such category.
  bool GetCategoryApps(const CZRStringW& caption, std::vector<CategoryAppRecord>& out) const;

  void LoadJsonFromDisk();
  [[nodiscard]] bool SaveJsonToDisk(const std::string& body) const;

  static void OnHttpGetCallBack(OXHttp::HttpRequest request, void* context);
  // Reads a reply or disk copy. Without force, a version not above the
  // stored one changes nothing (true, changed false). changed: the list was
  // replaced.
  bool ParseJson(const std::string& body, bool force, bool& changed);

  // "<temp folder>\categoryapplist.json" and the default copy.
  static std::u16string CachePath();
  static std::u16string DefaultPath();

  uint32_t Version() const { return m_version; }
  const std::vector<CategoryRecord>& Categories() const { return m_categories; }
  size_t OutstandingRequests() const { return m_requests.Count(); }

 private:
  void OnHttpDone(OXHttp::HttpRequest request);
  // False when the file cannot be read or does not parse.
  bool LoadFile(const std::u16string& path);

  std::vector<CategoryRecord> m_categories;
  VCategoryAppSink* m_sink = nullptr;
  GuideRequestSet m_requests;
  uint32_t m_version = 0;
};
