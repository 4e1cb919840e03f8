#include "core/AppInfo.h"

#include <cstring>
#include <memory>

#include "core/Log.h"
#include "core/TextConv.h"
#include "infohub/infohub.h"
#include "sharedkit/ZRStringBundle.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace {

constexpr LPCWSTR kTag = u"AppInfo";
constexpr uint32_t kNoApp = 0xFFFFFFFFu;

struct ArrayDelete {
  void operator()(char* text) const { delete[] text; }
};
using InfohubText = std::unique_ptr<char, ArrayDelete>;

typedef BOOL (*QueryFn)(DWORD, LPCSTR, LPSTR*);

// infohub's text of the key, or null; the text is infohub's allocation,
// released with the array delete.
InfohubText Query(QueryFn query, uint32_t appId, const char* key) {
  LPSTR value = nullptr;
  if (!query(appId, key, &value)) {
    delete[] value;
    return nullptr;
  }
  return InfohubText(value);
}

std::string QueryText(QueryFn query, uint32_t appId, const char* key) {
  InfohubText text = Query(query, appId, key);
  return text ? std::string(text.get()) : std::string();
}

// The full record's text, else the quick record's.
std::string FullThenQuick(uint32_t appId, const char* key) {
  if (appId == kNoApp) return {};
  InfohubText text = Query(&DLW_OXQueryAppInfo, appId, key);
  if (!text) text = Query(&DLW_OXQuickQueryAppInfo, appId, key);
  return text ? std::string(text.get()) : std::string();
}

bool IsExistingFile(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // A file that is there but may not be read still counts.
  return GetLastError() == ERROR_ACCESS_DENIED;
}

CZRStringW LogoOf(uint32_t appId, const char* key) {
  const std::u16string path = Utf8ToWide(FullThenQuick(appId, key));
  return IsExistingFile(path) ? CZRStringW(path) : CZRStringW();
}

bool IsWebHost(const std::string& host) {
  return host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0;
}

std::string Setting(LPCWSTR key) {
  std::string value = WideToUtf8(ZRStringBundle_LoadStringW(key));
  while (!value.empty() && value.back() == '/') value.pop_back();
  if (!IsWebHost(value)) {
    LogWrite(u"AppInfo.cpp", __LINE__, u"Setting", 2, kTag, u"%s is not an http or https address", key);
    return {};
  }
  return value;
}

}  // namespace

namespace AppInfo {

CZRStringW GetName(uint32_t appId) { return CZRStringW(Utf8ToWide(FullThenQuick(appId, "name"))); }

CZRStringW GetLogo16Url(uint32_t appId) { return LogoOf(appId, "logo_16_url"); }

CZRStringW GetLogo48Url(uint32_t appId) { return LogoOf(appId, "logo_48_url"); }

CZRStringW GetDesc(uint32_t appId) {
  if (appId == kNoApp) return {};
  return CZRStringW(Utf8ToWide(QueryText(&DLW_OXQueryAppInfo, appId, "desc")));
}

CZRStringW GetBrief(uint32_t appId) {
  if (appId == kNoApp) return {};
  return CZRStringW(Utf8ToWide(QueryText(&DLW_OXQueryAppInfo, appId, "brief")));
}

std::string GetBatchServiceHost() { return Setting(u"platform:OD_APPINFO_BATCH_HOST"); }

std::string GetIconHostPattern() { return Setting(u"platform:OD_APPINFO_ICON_HOST"); }

}  // namespace AppInfo

bool AppHasRunUrl(uint32_t appId) {
  if (appId == kNoApp) return false;
  InfohubText text = Query(&DLW_OXQuickQueryAppInfo, appId, "run_url");
  if (!text) text = Query(&DLW_OXQueryAppInfo, appId, "run_url");
  return text && text.get()[0] != 0;
}

int GetAppCategoryIdByName(const CZRStringW& name) {
  struct Category {
    LPCWSTR name;
    int id;
  };
  static const Category kCategories[] = {
      {u"玩游戏", 2}, {u"看视频", 31}, {u"看电子书", 8}, {u"听音乐", 29}, {u"生活帮手", 3},
  };
  for (const Category& category : kCategories) {
    if (std::u16string_view(name.GetString()) == category.name) return category.id;
  }
  return 0;
}

std::string GetAppIconUrl(uint32_t appId, int size) {
  if (appId == 0 || appId == kNoApp) return {};
  std::string host = AppInfo::GetIconHostPattern();
  if (host.empty()) return {};
  const std::string shard = std::to_string(appId % 5 + 1);
  // The shard goes in by text replacement: the setting is never a format.
  for (size_t at = host.find("$SHARD$"); at != std::string::npos; at = host.find("$SHARD$", at + shard.size())) {
    host.replace(at, 7, shard);
  }
  return host + "/appinfo/" + std::to_string(appId) + "/logo_" + std::to_string(size) + ".png";
}
