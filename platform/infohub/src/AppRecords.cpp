// Application records, the installed check, inserts from the app store's
// batch information, and the update-finish callbacks.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Modules.h"
#include "UiDelivery.h"
#include "infohub/CallbackList.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/env.h"
#include "winapi/text.h"

namespace infohub {

namespace {

using Record = std::map<std::string, std::string>;

// Holds what is known of each application and answers queries from it. Inserts and the sim setters
// write the string maps `full` and `quick`, which the C queries and the sim lookups read
// separately, with no fallback from one to the other. The installed set is independent of the
// records: an insert does not install, and removing a record does not uninstall. The mutex guards
// the maps, the installed set, the insert log and the system table, while the end of an update
// check goes through `delivery` to its callbacks without it.
struct AppState {
  std::mutex mutex;
  std::map<DWORD, Record> full;
  std::map<DWORD, Record> quick;
  std::set<DWORD> installed;
  std::vector<AppInsertInfo> inserted;
  std::optional<std::vector<DWORD>> sysAppIds;
  UiDelivery delivery;
  CallbackList<AppUpdateFinishCallback> updateFinish;
};

AppState& State() {
  static AppState state;
  return state;
}

// On TRUE, `*value` is a fresh zero-terminated array made with new[], which the caller owns, so
// later changes to the record do not reach it. On FALSE it is null whenever `value` itself is not,
// which lets callers test the pointer alone. An empty stored text is still found and gives a
// one-byte array.
BOOL Query(std::map<DWORD, Record>& records, DWORD appId, LPCSTR key, LPSTR* value) {
  if (value) *value = nullptr;
  if (!key || !value) return FALSE;
  std::lock_guard guard(State().mutex);
  auto record = records.find(appId);
  if (record == records.end()) return FALSE;
  auto field = record->second.find(key);
  if (field == record->second.end()) return FALSE;
  *value = new CHAR[field->second.size() + 1];
  // The size plus one takes in the terminator that c_str() supplies: "abc" copies 4 bytes.
  std::memcpy(*value, field->second.c_str(), field->second.size() + 1);
  return TRUE;
}

// A text field of the record up to its first zero, never past its end.
std::string FieldText(const CHAR* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The file name of an icon's address: after the last "/", before any "?".
std::string FileNameOfUrl(const std::string& url) {
  // The query goes first, so that a slash inside it is not taken for the last one:
  // "a/icon.png?v=1/2" becomes "a/icon.png" and then "icon.png". Without a "?" find answers npos,
  // and substr keeps the whole text.
  std::string path = url.substr(0, url.find('?'));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the app store's fetcher put the icon: <apps folder>\<id>\<file>.
std::string LocalIconPath(DWORD appId, const std::string& url) {
  const std::string file = FileNameOfUrl(url);
  // The name becomes the last part of a Windows path, so one that is empty, stands for a
  // directory, or holds a separator of its own gives no path at all.
  if (file.empty() || file == "." || file == ".." || file.find('\\') != std::string::npos) return {};
  WCHAR folder[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(u"OrvixAppsPath", folder, MAX_PATH);
  // GetEnvironmentVariableW answers 0 when the variable is missing or empty, and the size it needs
  // when the buffer is too small. In that second case the folder text is not usable, so both give
  // an empty path.
  if (length == 0 || length >= MAX_PATH) return {};
  std::string path = winapi::internal::ToUtf8(std::u16string_view(folder, length));
  // The variable may or may not end in a backslash; either way exactly one is placed before the id
  // when it ends in at most one.
  if (path.back() != '\\') path += '\\';
  return path + std::to_string(appId) + "\\" + file;
}

}  // namespace

void ResetAppRecords() {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.full.clear();
  state.quick.clear();
  state.installed.clear();
  state.inserted.clear();
  state.sysAppIds.reset();
  state.delivery.DropPending();
  state.updateFinish.Clear();
}

}  // namespace infohub

using infohub::State;

extern "C" {

// Only a reference to the map is taken here; Query locks before it reads.
BOOL DLW_OXQueryAppInfo(DWORD appId, LPCSTR key, LPSTR* value) {
  return infohub::Query(State().full, appId, key, value);
}

BOOL DLW_OXQuickQueryAppInfo(DWORD appId, LPCSTR key, LPSTR* value) {
  return infohub::Query(State().quick, appId, key, value);
}

DWORD* DLW_OXGetSysAppIDTable(DWORD* count) {
  if (count) *count = 0;
  std::lock_guard guard(State().mutex);
  const auto& ids = State().sysAppIds;
  // Null means that the table is not known. A known but empty table answers a non-null pointer
  // with count 0, so callers must read the count before the first element. The array comes from
  // new[] and is the caller's.
  if (!ids || !count) return nullptr;
  *count = static_cast<DWORD>(ids->size());
  DWORD* table = new DWORD[ids->empty() ? 1 : ids->size()];
  std::copy(ids->begin(), ids->end(), table);
  return table;
}

BOOL DLW_OXCheckAppInstalled(DWORD appId) {
  std::lock_guard guard(State().mutex);
  return State().installed.count(appId) ? TRUE : FALSE;
}

// Merges into what is recorded: keys that this insert does not produce keep their old values. Id 0
// is refused before anything is stored or logged.
BOOL DLW_OXInsertItemEx(AppInsertInfo info) {
  if (info.appId == 0) return FALSE;
  using infohub::FieldText;
  infohub::Record fields;
  fields["name"] = FieldText(info.name, sizeof(info.name));
  fields["run_url"] = FieldText(info.runUrl, sizeof(info.runUrl));
  fields["3"] = FieldText(info.field3, sizeof(info.field3));
  fields["browser"] = FieldText(info.browser, sizeof(info.browser));
  fields["default_window_width"] = std::to_string(info.defaultWindowWidth);
  fields["default_window_height"] = std::to_string(info.defaultWindowHeight);
  fields["49"] = std::to_string(info.flag49);
  const std::string url16 = FieldText(info.logo16Url, sizeof(info.logo16Url));
  const std::string url48 = FieldText(info.logo48Url, sizeof(info.logo48Url));
  // An empty address leaves the key out, so an earlier icon path survives. An address that
  // LocalIconPath turns down stores an empty text over it instead.
  if (!url16.empty()) fields["logo_16_url"] = infohub::LocalIconPath(info.appId, url16);
  if (!url48.empty()) fields["logo_48_url"] = infohub::LocalIconPath(info.appId, url48);

  auto& state = State();
  // Locked only now, so that the environment lookups and text building above run without the
  // mutex, and the records and the insert log change together.
  std::lock_guard guard(state.mutex);
  for (const auto& [key, value] : fields) {
    state.full[info.appId][key] = value;
    // The quick record gets just these four keys; the window sizes, "browser", "3" and "49" are
    // found through the full query only.
    if (key == "name" || key == "run_url" || key == "logo_16_url" || key == "logo_48_url") {
      state.quick[info.appId][key] = value;
    }
  }
  state.inserted.push_back(info);
  return TRUE;
}

BOOL DLW_ODRegisterAppUpdateFinishCallback(AppUpdateFinishCallback fn, void* user) {
  return State().updateFinish.Add(fn, user);
}

BOOL DLW_ODUnRegisterAppUpdateFinishCallback(AppUpdateFinishCallback fn, void* user) {
  return State().updateFinish.Remove(fn, user) > 0;
}

}  // extern "C"

namespace sim::infohub {

void SetAppInfo(DWORD appId, const std::string& key, const std::string& value) {
  std::lock_guard guard(State().mutex);
  State().full[appId][key] = value;
}

void SetQuickAppInfo(DWORD appId, const std::string& key, const std::string& value) {
  std::lock_guard guard(State().mutex);
  State().quick[appId][key] = value;
}

void SetSysAppIds(std::optional<std::vector<DWORD>> ids) {
  std::lock_guard guard(State().mutex);
  State().sysAppIds = std::move(ids);
}

// Leaves the installed mark and the insert log as they are.
void RemoveAppInfo(DWORD appId) {
  std::lock_guard guard(State().mutex);
  State().full.erase(appId);
  State().quick.erase(appId);
}

namespace {

// Does not lock, so the caller must hold the mutex. The answer is a copy, and nullopt tells a
// missing key from one whose value is empty.
std::optional<std::string> Lookup(const std::map<DWORD, ::infohub::Record>& records, DWORD appId,
                                  const std::string& key) {
  auto record = records.find(appId);
  if (record == records.end()) return std::nullopt;
  auto field = record->second.find(key);
  if (field == record->second.end()) return std::nullopt;
  return field->second;
}

}  // namespace

std::optional<std::string> AppInfo(DWORD appId, const std::string& key) {
  std::lock_guard guard(State().mutex);
  return Lookup(State().full, appId, key);
}

std::optional<std::string> QuickAppInfo(DWORD appId, const std::string& key) {
  std::lock_guard guard(State().mutex);
  return Lookup(State().quick, appId, key);
}

void SetAppInstalled(DWORD appId, bool installed) {
  std::lock_guard guard(State().mutex);
  if (installed) {
    State().installed.insert(appId);
  } else {
    State().installed.erase(appId);
  }
}

std::vector<AppInsertInfo> InsertedItems() {
  std::lock_guard guard(State().mutex);
  return State().inserted;
}

bool FinishAppUpdateCheck(const std::vector<DWORD>& appIds) {
  // The ids are captured by value because the closure outlives this call; the callbacks' pointer
  // leads into that copy, or is null for an empty list.
  return State().delivery.Post("infohub: no UI thread; the end of the update check is not delivered", [appIds] {
    State().updateFinish.Fire(static_cast<DWORD>(appIds.size()), appIds.empty() ? nullptr : appIds.data());
  });
}

size_t AppUpdateFinishCallbackCount() { return State().updateFinish.Count(); }

}  // namespace sim::infohub
