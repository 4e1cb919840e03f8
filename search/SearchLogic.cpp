#include "search/SearchLogic.h"

#include <json-c/json.h>

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "core/OrvixSettingRoamWrapper.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "infohub/infohub.h"
#include "search/FileReplace.h"
#include "sharedkit/ZRConvert.h"
#include "sharedkit/ZRSpellCode.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

constexpr uint32_t kBuiltInFirst = 200000000;
constexpr uint32_t kBuiltInEnd = 200001000;
// A history file is a handful of names; anything far larger is not ours.
constexpr LONGLONG kMaxHistoryFileSize = 1 << 20;
// The per-application record of a search: below what the default log keeps,
// since one per application and search would flood it.
constexpr int kPerEntryLogLevel = 5;

// The quick record's text for the key, or nothing.
bool QueryQuickInfo(uint32_t id, const char* key, std::string& value) {
  LPSTR text = nullptr;
  if (!DLW_OXQuickQueryAppInfo(id, key, &text) || !text) return false;
  value = text;
  delete[] text;
  return true;
}

bool ReadFileBytes(LPCWSTR path, std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= kMaxHistoryFileSize;
  if (ok) {
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                           got == bytes.size());
  }
  CloseHandle(file);
  return ok;
}

int Score(int base, int pos, int textLength, int fieldLength) {
  return base - (1000 * pos - textLength + fieldLength);
}

}  // namespace

CSearchLogic::CSearchLogic() { Reload(); }

void CSearchLogic::Reload() {
  m_appList.clear();
  m_history.clear();
  m_historyFile.Empty();
  (void)GetHistoryFile();
  (void)LoadHistory();
  (void)CreateAppNameList();
}

bool CSearchLogic::GetHistoryFile() {
  const DWORD account = GetCurrentAccount();
  if (account == 0) return false;
  const std::u16string folder = PathUtil::GetAccountDataDir(account);
  // Without the account's folder there is no history file: never one at the
  // root of a drive or in the current folder.
  if (folder.empty()) {
    LogWrite(u"file", __LINE__, u"func", 2, u"Search", u"no data folder for account %lu: no search history",
             static_cast<unsigned long>(account));
    return false;
  }
  m_historyFile = CZRStringW(folder + u"SearchHistory.js");
  return true;
}

bool CSearchLogic::LoadHistory() {
  if (m_historyFile.IsEmpty()) return false;
  std::string bytes;
  if (!ReadFileBytes(m_historyFile, bytes)) return false;
  json_object* root = json_tokener_parse(bytes.c_str());
  if (!root) {
    LogWrite(u"file", __LINE__, u"func", 2, u"Search", u"%s is not JSON; the next save replaces it",
             m_historyFile.GetString());
    return false;
  }
  if (!json_object_is_type(root, json_type_array)) {
    json_object_put(root);
    return false;
  }
  const size_t count = json_object_array_length(root);
  for (size_t i = 0; i < count; ++i) {
    json_object* element = json_object_array_get_idx(root, i);
    json_object* name = nullptr;
    json_object* appId = nullptr;
    if (!json_object_is_type(element, json_type_object) || !json_object_object_get_ex(element, "name", &name) ||
        !json_object_object_get_ex(element, "appid", &appId)) {
      continue;
    }
    const char* text = json_object_get_string(name);
    AppSearchItem item;
    item.name = CZRStringW(Utf8ToWide(text ? text : ""));
    item.id = static_cast<uint32_t>(json_object_get_int(appId));
    if (!item.name.IsEmpty() && item.id != 0) m_history.push_back(item);
  }
  json_object_put(root);
  return true;
}

bool CSearchLogic::SaveHistory() {
  if (m_historyFile.IsEmpty()) return false;
  json_object* array = json_object_new_array();
  for (const AppSearchItem& item : m_history) {
    if (item.name.IsEmpty() || item.id == 0) continue;
    json_object* element = json_object_new_object();
    json_object_object_add(element, "name", json_object_new_string(WideToUtf8(item.name.GetString()).c_str()));
    json_object_object_add(element, "appid", json_object_new_int(static_cast<int32_t>(item.id)));
    json_object_array_add(array, element);
  }
  const std::string text = json_object_to_json_string_ext(array, JSON_C_TO_STRING_PLAIN);
  json_object_put(array);
  return WriteFileReplacing(m_historyFile, text);
}

bool CSearchLogic::AddToHistory(const AppSearchItem* item) {
  if (!item) return false;
  auto same = std::find_if(m_history.begin(), m_history.end(),
                           [&](const AppSearchItem& entry) { return entry.name.Compare(item->name) == 0; });
  if (same != m_history.end()) m_history.erase(same);
  m_history.push_front(*item);
  while (m_history.size() > kMaxHistory) m_history.pop_back();
  return SaveHistory();
}

bool CSearchLogic::RemoveFromHistory(const AppSearchItem* item) {
  if (!item) return false;
  auto same = std::find_if(m_history.begin(), m_history.end(),
                           [&](const AppSearchItem& entry) { return entry.name.Compare(item->name) == 0; });
  if (same != m_history.end()) m_history.erase(same);
  return SaveHistory();
}

bool CSearchLogic::CreateAppNameList() {
  LogWrite(u"searchlogic", __LINE__, u"CSearchLogic::CreateAppNameList", 3, u"Search", u"CreateAppNameList");
  m_appList.clear();

  using RoamedApps = orvix_settingroam_wrapper::RoamedAppsFn;
  if (auto roamed =
          Singlton<orvix_settingroam_wrapper>::Instance()->Entry<RoamedApps>(orvix_settingroam_wrapper::kRoamedApps)) {
    DWORD* ids = nullptr;
    int count = 0;
    if (roamed(&ids, &count) && ids) {
      for (int i = 0; i < count; ++i) {
        if (ids[i] >= kBuiltInFirst && ids[i] < kBuiltInEnd) continue;
        AddApplication(ids[i]);
      }
    }
    delete[] ids;
  }

  DWORD count = 0;
  DWORD* table = DLW_OXGetSysAppIDTable(&count);
  if (!table) return true;
  for (DWORD i = 0; i < count; ++i) {
    std::string searchable;
    if (QueryQuickInfo(table[i], "can_be_search", searchable) && std::atoi(searchable.c_str()) == 0) continue;
    AddApplication(table[i]);
  }
  delete[] table;
  return true;
}

void CSearchLogic::AddApplication(uint32_t id) {
  std::string value;
  if (!QueryQuickInfo(id, "name", value)) return;
  AppNameEntry entry;
  entry.id = id;
  entry.m_strName = CZRStringW(Utf8ToWide(value));
  entry.m_strName.Trim();
  const std::string gbk = Util::Convert::UnicodeToGBK(entry.m_strName);
  entry.m_strSpell = Util::Convert::GBKToUnicode(Util::Py::MakeSpellCode(gbk.c_str(), Util::Py::kSpellFull).c_str());
  entry.m_strSpell.MakeUpper();
  entry.m_strFirstLetter =
      Util::Convert::GBKToUnicode(Util::Py::MakeSpellCode(gbk.c_str(), Util::Py::kSpellInitials).c_str());
  entry.m_strFirstLetter.MakeUpper();
  entry.m_strNameUpper = entry.m_strName;
  entry.m_strNameUpper.MakeUpper();
  m_appList.push_back(std::move(entry));
}

bool CSearchLogic::SearchApp(CZRStringW text, std::vector<AppSearchItem>& results) {
  text.MakeUpper();
  results.clear();
  LogWrite(u"file", __LINE__, u"CSearchLogic::SearchApp", 3, u"Search", u"strText =  %s", text.GetString());
  const int textLength = text.GetLength();
  for (const AppNameEntry& entry : m_appList) {
    const int posN = entry.m_strNameUpper.Find(text);
    const int posF = entry.m_strFirstLetter.Find(text);
    const int posS = entry.m_strSpell.Find(text);
    LogWrite(u"file", __LINE__, u"CSearchLogic::SearchApp", kPerEntryLogLevel, u"Search",
             u"m_strName = %s m_strFirstLetter = %s m_strSpell = %s", entry.m_strName.GetString(),
             entry.m_strFirstLetter.GetString(), entry.m_strSpell.GetString());
    int score = 0;
    if (posN >= 0) {
      score = Score(4000000, posN, textLength, entry.m_strName.GetLength());
    } else if (posF >= 0) {
      score = Score(3000000, posF, textLength, entry.m_strFirstLetter.GetLength());
    } else if (posS >= 0) {
      score = Score(2000000, posS, textLength, entry.m_strSpell.GetLength());
    } else {
      continue;
    }
    results.push_back({entry.id, entry.m_strName, score});
  }
  std::stable_sort(results.begin(), results.end(),
                   [](const AppSearchItem& a, const AppSearchItem& b) { return a.score < b.score; });
  std::reverse(results.begin(), results.end());
  if (results.size() > kMaxResults) results.resize(kMaxResults);
  return true;
}
