/*
 * Matches typed text against the names, initials and spellings of the listed applications, and
 * keeps the account's recent picks in a file. Reload clears everything, finds the history path,
 * loads from it and then builds the application list. AddApplication lays each application's
 * upper-cased fields end to end in m_fields and notes their places in m_spans; SearchApp scans
 * those and takes the result from m_appList at the same index. History changes are made in memory
 * first, then the whole list is saved.
 */
#include "search/SearchLogic.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "core/OrvixSettingRoamWrapper.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "core/TextConv.h"
#include "infohub/infohub.h"
#include "search/SearchHistoryFile.h"
#include "sharedkit/ZRConvert.h"
#include "sharedkit/ZRSpellCode.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

constexpr uint32_t kBuiltInFirst = 200000000;
// The end is exclusive: id 200000999 is left out, 200001000 is kept.
constexpr uint32_t kBuiltInEnd = 200001000;
// A history file is a handful of names; anything far larger is not ours.
constexpr LONGLONG kMaxHistoryFileSize = 1 << 20;
// The per-application record of a search; its text is made only when the
// log keeps that level.
constexpr int kPerEntryLogLevel = 3;

// The quick record's text for the key, or nothing.
bool QueryQuickInfo(uint32_t id, const char* key, std::string& value) {
  // The query hands over an array that this side owns: it is copied into value and then freed with
  // delete[].
  LPSTR text = nullptr;
  if (!DLW_OXQuickQueryAppInfo(id, key, &text) || !text) return false;
  value = text;
  delete[] text;
  return true;
}

// Succeeds only with the complete file: one above kMaxHistoryFileSize or a short read fails. An
// empty file succeeds with empty bytes and skips ReadFile.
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

// Sets one bit per character, chosen by its code modulo 64, as a quick test before a real search.
// A needle bit missing from a field proves the needle is not in it; a bit that is present proves
// nothing, since "A" (65) and U+0081 (129) both set bit 1.
uint64_t UnitMask(std::u16string_view text) {
  uint64_t mask = 0;
  for (char16_t unit : text) mask |= uint64_t{1} << (unit % 64);
  return mask;
}

// Earlier matches win first, then shorter fields: "AB" found at position 2 of "XXAB" gives 4000000
// - (2000 - 2 + 4) = 3997998. The bases lie 1000000 apart, so a name match outranks one in the
// initials as long as its position stays well below 1000.
int Score(int base, int pos, int textLength, int fieldLength) {
  return base - (1000 * pos - textLength + fieldLength);
}

}  // namespace

CSearchLogic::CSearchLogic() { Reload(); }

void CSearchLogic::Reload() {
  m_appList.clear();
  m_fields.clear();
  m_spans.clear();
  m_history.clear();
  // An empty path is what makes LoadHistory and SaveHistory stop when there is no account or
  // folder, so the previous account's path must not survive a reload.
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
  // Read appends, so m_history must be empty at this point, as Reload leaves it.
  switch (SearchHistoryFile::Read(bytes, m_history)) {
    case SearchHistoryFile::ReadResult::Ok:
      return true;
    case SearchHistoryFile::ReadResult::NotJson:
      LogWrite(u"file", __LINE__, u"func", 2, u"Search", u"%s is not JSON; the next save replaces it",
               m_historyFile.GetString());
      return false;
    case SearchHistoryFile::ReadResult::NotArray:
      break;
  }
  return false;
}

bool CSearchLogic::SaveHistory() {
  if (m_historyFile.IsEmpty()) return false;
  const std::string text = SearchHistoryFile::Write(m_history);
  // A failed write leaves the old file whole; the history in memory stands
  // and the next change writes again.
  if (!WriteFileReplacing(std::u16string(m_historyFile.GetString()), text.data(), text.size())) {
    LogWrite(u"searchlogic", __LINE__, u"CSearchLogic::SaveHistory", 2, u"Search", u"%s cannot be written",
             m_historyFile.GetString());
  }
  return true;
}

// An entry of the same name is erased before the new one goes to the front, so picking a name
// again moves it up instead of doubling it. The item must not point into m_history, since it is
// copied only after that erase. The trimming loop also shortens a longer list that came from the
// file.
bool CSearchLogic::AddToHistory(const AppSearchItem* item) {
  if (!item) return false;
  auto same = std::find_if(m_history.begin(), m_history.end(),
                           [&](const AppSearchItem& entry) { return entry.name.Compare(item->name) == 0; });
  if (same != m_history.end()) m_history.erase(same);
  m_history.push_front(*item);
  while (m_history.size() > kMaxHistory) m_history.pop_back();
  return SaveHistory();
}

// The name alone decides which entry goes; the id is not compared. The file is written even when
// nothing matched.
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
  m_fields.clear();
  m_spans.clear();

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
    // Released outside the test, so an array that came with a false answer or a count of 0 is
    // freed too; delete[] on null does nothing.
    delete[] ids;
  }

  DWORD count = 0;
  DWORD* table = DLW_OXGetSysAppIDTable(&count);
  if (!table) return true;
  for (DWORD i = 0; i < count; ++i) {
    std::string searchable;
    // Only a value that reads as 0 excludes the application; one without this key stays
    // searchable.
    if (QueryQuickInfo(table[i], "can_be_search", searchable) && std::atoi(searchable.c_str()) == 0) continue;
    AddApplication(table[i]);
  }
  delete[] table;
  return true;
}

// An application without a name record is left out. The display name keeps its case, while the
// copies for matching are upper-cased because SearchApp upper-cases the typed text.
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
  CZRStringW upperName = entry.m_strName;
  upperName.MakeUpper();
  FieldSpans spans{};
  // Stores offsets rather than pointers, because m_fields may move its buffer as it grows. For a
  // first application named "QQ" the name takes offset 0 and length 2, and its initials start at
  // offset 2.
  auto put = [this](const CZRStringW& text, uint32_t& offset, uint32_t& length, uint64_t& mask) {
    offset = static_cast<uint32_t>(m_fields.size());
    length = static_cast<uint32_t>(text.GetLength());
    m_fields.append(text.GetString(), length);
    mask = UnitMask(std::u16string_view(text.GetString(), length));
  };
  put(upperName, spans.name, spans.nameLength, spans.nameMask);
  put(entry.m_strFirstLetter, spans.initials, spans.initialsLength, spans.initialsMask);
  put(entry.m_strSpell, spans.spell, spans.spellLength, spans.spellMask);
  // Both vectors grow together: SearchApp uses one index for the two, so neither may gain an entry
  // alone.
  m_spans.push_back(spans);
  m_appList.push_back(std::move(entry));
}

bool CSearchLogic::SearchApp(CZRStringW text, std::vector<AppSearchItem>& results) {
  text.MakeUpper();
  results.clear();
  LogWrite(u"file", __LINE__, u"CSearchLogic::SearchApp", 3, u"Search", u"strText =  %s", text.GetString());
  const int textLength = text.GetLength();
  const bool logEntries = ZRLog_Accepts(kPerEntryLogLevel);
  // The view points into text, which must not change from here on. With an empty text each
  // application matches at position 0 of its name, and the shortest names come first.
  const std::u16string_view needle(text.GetString(), static_cast<size_t>(textLength));
  const std::u16string_view fields(m_fields);
  const uint64_t needleMask = UnitMask(needle);
  auto find = [&](uint32_t offset, uint32_t length, uint64_t mask) {
    if ((mask & needleMask) != needleMask) return -1;
    // Cutting out the field first keeps a match from running across the border into the
    // neighbouring field.
    const size_t pos = fields.substr(offset, length).find(needle);
    return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
  };
  for (size_t i = 0; i < m_appList.size(); ++i) {
    const AppNameEntry& entry = m_appList[i];
    const FieldSpans& spans = m_spans[i];
    const int posN = find(spans.name, spans.nameLength, spans.nameMask);
    const int posF = find(spans.initials, spans.initialsLength, spans.initialsMask);
    const int posS = find(spans.spell, spans.spellLength, spans.spellMask);
    if (logEntries) {
      LogWrite(u"file", __LINE__, u"CSearchLogic::SearchApp", kPerEntryLogLevel, u"Search",
               u"m_strName = %s m_strFirstLetter = %s m_strSpell = %s", entry.m_strName.GetString(),
               entry.m_strFirstLetter.GetString(), entry.m_strSpell.GetString());
    }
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
  // Ascending and stable, then reversed: of two equal scores, A listed before B, B comes out
  // first. A descending stable sort would keep A first.
  std::stable_sort(results.begin(), results.end(),
                   [](const AppSearchItem& a, const AppSearchItem& b) { return a.score < b.score; });
  std::reverse(results.begin(), results.end());
  if (results.size() > kMaxResults) results.resize(kMaxResults);
  return true;
}
