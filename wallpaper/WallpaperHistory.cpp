/*
 * Keeps up to twenty wallpaper choices in m_slots, mirrored by the record file, with each choice's
 * pictures in a numbered folder. LoadHistoryRecord comes first: it sets the paths the other
 * methods use, and they return early while m_folder is empty. AddPicture, GetRecordPictures and
 * CountEntries reread the file before using the slots, since another instance may have written it.
 * AddPicture then reorders or fills the slots, writes them back and hands slot 0 to
 * SaveCommonPicFile; GetSetting reads that separate record into m_current.
 */
#include "wallpaper/WallpaperHistory.h"

#include <random>

#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "wallpaper/WallpaperFiles.h"
#include "wallpaper/WallpaperThumbnail.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace {

constexpr LPCWSTR kLogFile = u"WallpaperHistory.cpp";
constexpr LPCWSTR kTag = u"WallpaperHistory";
// At most five digits, the length IsOwnEntryFolder accepts; a larger range would make folders
// whose entries are dropped on the next read.
constexpr uint32_t kMaxFolderNumber = 32767;

#define HISTORY_LOG(...) LogWrite(kLogFile, __LINE__, u"WallpaperHistory", 3, kTag, __VA_ARGS__)

bool IsAbsolute(const std::u16string& path) {
  return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/') &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// Folds ASCII letters only and treats "/" as "\", so "c:/F" equals "C:\f".
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x == u'/') x = u'\\';
    if (y == u'/') y = u'\\';
    if (x != y) return false;
  }
  return true;
}

// An empty prefix matches nothing; otherwise an unset folder would match every path.
bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  return !prefix.empty() && text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool FolderExists(const std::u16string& folder) { return PathFoundOrDenied(folder); }

// The one generator of the entry folders' numbers, seeded once.
uint32_t GeneratedFolderNumber() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<uint32_t>(0, kMaxFolderNumber)(generator);
}

WallpaperHistory::FolderNumberSource g_folderNumbers = nullptr;

// The remainder brings a substituted source into range: 32768 becomes 0.
uint32_t DrawFolderNumber() { return (g_folderNumbers ? g_folderNumbers() : GeneratedFolderNumber()) % (kMaxFolderNumber + 1); }

// The loop runs at least once, so 0 gives "0"; 407 grows as "7", "07", "407".
std::u16string Decimal(uint32_t value) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

bool WriteRecord(const std::u16string& path, const WallpaperHistoryRecord& record) {
  uint8_t bytes[WallpaperHistoryRecord::kBytes];
  record.Encode(bytes);
  return WriteFileReplacing(path, bytes, sizeof bytes);
}

// The name of a path after its last backslash.
std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// From the file name's last dot, dot included; empty without one.
std::u16string ExtensionOf(const std::u16string& path) {
  const std::u16string name = FileNameOf(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

}  // namespace

WallpaperHistory::WallpaperHistory() = default;

void WallpaperHistory::SetFolderNumberSource(FolderNumberSource source) { g_folderNumbers = source; }

// Rereads the file before rewriting it, so stale slots do not undo what another instance has
// recorded since.
WallpaperHistory::~WallpaperHistory() {
  if (m_folder.empty()) return;
  if (PathFoundOrDenied(m_recordFilePath)) ReadOrderFile();
  WriteOrderFile();
}

// Each pass strips trailing separators, then one component: "D:\A\B\C" becomes "D:\A\B", then
// "D:\A", giving "D:\A\commonPicFile". "D:\C" has no separator left in the second pass and gives
// an empty path.
std::u16string WallpaperHistory::CommonPicFileOf(const std::u16string& historyFolder) {
  std::u16string path = historyFolder;
  for (int i = 0; i < 2; ++i) {
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return {};
    path.resize(slash);
  }
  return path + u"\\commonPicFile";
}

// Guards deletion and the slots read from disk. With F bound, F\123 passes; F itself, F\LastDel,
// F\12\3 and F\123456 fail, because the rest must be one to five digits. That also rules out "..".
bool WallpaperHistory::IsOwnEntryFolder(const std::u16string& folder) const {
  if (m_folder.empty() || folder.size() <= m_folder.size() + 1) return false;
  if (!EqualsNoCase(std::u16string_view(folder).substr(0, m_folder.size()), m_folder)) return false;
  if (folder[m_folder.size()] != u'\\') return false;
  const std::u16string_view name = std::u16string_view(folder).substr(m_folder.size() + 1);
  if (name.size() > 5) return false;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

void WallpaperHistory::LoadHistoryRecord(const std::u16string& folder) {
  // Stops at three characters so that a drive root such as "C:\" keeps its backslash.
  std::u16string bound = folder;
  while (bound.size() > 3 && (bound.back() == u'\\' || bound.back() == u'/')) bound.pop_back();
  if (!IsAbsolute(bound) || bound.size() > MAX_PATH - 16) {
    HISTORY_LOG(u"history folder \"%s\" is no absolute path; the history stays unbound", folder.c_str());
    // An empty m_folder marks the unbound state; the slots themselves are kept.
    m_folder.clear();
    m_recordFilePath.clear();
    return;
  }
  // Slots of the folder bound before must not reach this one's file.
  if (!EqualsNoCase(bound, m_folder)) m_slots.fill(WallpaperHistoryRecord{});
  m_folder = bound;
  m_recordFilePath = m_folder + u"\\HistoryOrder";
  m_lastDelFolder = m_folder + u"\\LastDel";
  m_lastDelFilePath = m_lastDelFolder + u"\\lastdelFile";
  m_commonPicFilePath = CommonPicFileOf(m_folder);

  // On first use empty records are written and the call ends, as there is nothing to read back.
  if (!FolderExists(m_folder)) {
    (void)CreateDirectoryW(m_folder.c_str(), nullptr);
    for (WallpaperHistoryRecord& slot : m_slots) {
      slot.index = 0;
      slot.folder.clear();
      slot.kind = 1;
      slot.used = 0;
    }
    WriteOrderFile();
    m_lastDeleted.index = 0;
    m_lastDeleted.folder.clear();
    m_lastDeleted.kind = 1;
    m_lastDeleted.used = 0;
    if (!FolderExists(m_lastDelFolder)) (void)CreateDirectoryW(m_lastDelFolder.c_str(), nullptr);
    (void)WriteRecord(m_lastDelFilePath, m_lastDeleted);
    return;
  }
  if (PathFoundOrDenied(m_recordFilePath)) ReadOrderFile();
  if (PathFoundOrDenied(m_lastDelFilePath)) {
    std::vector<BYTE> bytes;
    if (ReadFilePrefix(m_lastDelFilePath, WallpaperHistoryRecord::kBytes, bytes) &&
        bytes.size() == WallpaperHistoryRecord::kBytes) {
      m_lastDeleted = WallpaperHistoryRecord::Decode(bytes.data());
    }
  }
}

// A failed read leaves the slots alone, and a short file replaces just the slots it covers: with
// 1068-byte records, 2500 bytes fill slots 0 and 1 and the last 364 are ignored. Entries dropped
// here leave memory only; the file follows with the next WriteOrderFile.
void WallpaperHistory::ReadOrderFile() {
  if (m_recordFilePath.empty()) return;
  std::vector<BYTE> bytes;
  if (!ReadFilePrefix(m_recordFilePath, kRecordFileBytes, bytes)) return;
  const size_t whole = bytes.size() / WallpaperHistoryRecord::kBytes;
  if (bytes.size() % WallpaperHistoryRecord::kBytes != 0) {
    HISTORY_LOG(u"%s ends inside record %d; its rest is left out", m_recordFilePath.c_str(), static_cast<int>(whole));
  }
  for (size_t i = 0; i < whole; ++i) {
    m_slots[i] = WallpaperHistoryRecord::Decode(bytes.data() + i * WallpaperHistoryRecord::kBytes);
  }
  // Folders that cannot be ours are never looked at, let alone deleted.
  for (size_t i = 0; i < kSlotCount;) {
    if (m_slots[i].used != 0 && !IsOwnEntryFolder(m_slots[i].folder)) {
      HISTORY_LOG(u"entry folder \"%s\" is not in the history folder; the entry is dropped",
                  m_slots[i].folder.c_str());
      // The next record slides into slot i, so i must not advance or that record would go
      // unchecked.
      RemoveSlot(i);
      continue;
    }
    ++i;
  }
}

// Writes all twenty slots, unused ones too, so slot i starts at i * kBytes. A failed write is not
// reported.
void WallpaperHistory::WriteOrderFile() {
  if (m_recordFilePath.empty()) return;
  std::vector<uint8_t> bytes(kRecordFileBytes);
  for (size_t i = 0; i < kSlotCount; ++i) m_slots[i].Encode(bytes.data() + i * WallpaperHistoryRecord::kBytes);
  (void)WriteFileReplacing(m_recordFilePath, bytes.data(), bytes.size());
}

// Closes the gap so that used slots stay together at the front, which CountEntries relies on:
// removing slot 3 moves slot 4 to 3 and so on. The file and the entry folder are not touched.
void WallpaperHistory::RemoveSlot(size_t slot) {
  if (slot >= kSlotCount) return;
  for (size_t i = slot; i + 1 < kSlotCount; ++i) m_slots[i] = m_slots[i + 1];
  m_slots[kSlotCount - 1] = WallpaperHistoryRecord::Zero();
}

// Checks the path again right before a delete that cannot be undone. A failure is only logged, so
// the folder may outlive its slot.
void WallpaperHistory::DeleteEntryFolder(const std::u16string& folder) {
  if (!IsOwnEntryFolder(folder)) {
    HISTORY_LOG(u"\"%s\" is no entry folder of the history; it is not deleted", folder.c_str());
    return;
  }
  const int result = DeleteFolderTree(folder);
  if (result != 0) HISTORY_LOG(u"deleting %s failed, errCode=%d", folder.c_str(), result);
}

// The slots are asked too, as a recorded folder may be gone from disk; reusing its name would give
// two slots one folder.
bool WallpaperHistory::IsFolderTaken(const std::u16string& folder) const {
  for (const WallpaperHistoryRecord& slot : m_slots) {
    if (slot.used != 0 && EqualsNoCase(slot.folder, folder)) return true;
  }
  return FolderExists(folder);
}

std::u16string WallpaperHistory::MakeEntryFolder() {
  for (int draw = 0; draw < kMaxFolderDraws; ++draw) {
    const std::u16string folder = m_folder + u"\\" + Decimal(DrawFolderNumber());
    if (IsFolderTaken(folder)) continue;
    // Creation can fail although the name looked free, for instance when another process took it
    // in between; the loop then draws again.
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
  }
  HISTORY_LOG(u"no free entry folder in %s after %d draws; nothing is recorded", m_folder.c_str(), kMaxFolderDraws);
  return {};
}

// Kind 1 names copies by list position, so "a.jpg" and "b.png" become 0.jpg and 1.png, and equal
// names from different folders do not collide. Other kinds keep the file names and get no
// thumbnails. A failed copy leaves its number unused.
void WallpaperHistory::CopyPictures(const std::vector<std::u16string>& paths, uint32_t kind,
                                    const std::u16string& folder) {
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::u16string target =
        folder + u"\\" + (kind == 1 ? Decimal(static_cast<uint32_t>(i)) + ExtensionOf(paths[i]) : FileNameOf(paths[i]));
    if (!CopyFileW(paths[i].c_str(), target.c_str(), FALSE)) {
      HISTORY_LOG(u"copying %s failed, errCode=%d", paths[i].c_str(), static_cast<int>(GetLastError()));
      continue;
    }
    if (kind == 1) (void)MakeThumbnail(target, kThumbWidth, kThumbHeight);
  }
}

// The rules, in order; the first that says so ends the call:
//  1. unbound: nothing; the record file is read;
//  2. an empty list, or kind 2 or 3 with fewer than two paths: nothing;
//  3. index not 0 and equal to slot 0's: nothing;
//  4. a path that cannot be found (denied access counts as found): nothing;
//  5. index not 0 and in slot k: with its folder there, slot k moves to the
//     front as it is (no copy, the new mode, interval and text not taken);
//     with its folder gone, slot k is dropped and a new entry follows;
//  6. index 0 and the first path in the shared data folder or in the history
//     folder (copies already): nothing;
//  7. a new entry folder; none to be had: nothing;
//  8. slot 19's folder is deleted when slot 19 is used, the slots move down,
//     slot 0 takes the entry, the pictures are copied, the record file and
//     the user-wide record are written.
void WallpaperHistory::AddPicture(const std::vector<std::u16string>& paths, uint32_t index, uint32_t kind,
                                  const std::u16string& text, uint32_t mode, uint32_t interval) {
  if (m_folder.empty()) return;
  ReadOrderFile();
  if (paths.empty() || ((kind == 2 || kind == 3) && paths.size() < 2)) return;
  // Index 0 is exempt because unrelated entries can share it.
  if (index != 0 && index == m_slots[0].index) return;
  for (const std::u16string& path : paths) {
    if (!PathFoundOrDenied(path)) return;
  }
  if (index != 0) {
    for (size_t k = 0; k < kSlotCount; ++k) {
      if (m_slots[k].index != index) continue;
      if (FolderExists(m_slots[k].folder)) {
        // A copy is needed because the shift overwrites slot k. With k = 2, slot 1 goes to 2, slot
        // 0 to 1 and the copy to 0.
        const WallpaperHistoryRecord known = m_slots[k];
        for (size_t i = k; i > 0; --i) m_slots[i] = m_slots[i - 1];
        m_slots[0] = known;
        WriteOrderFile();
        SaveCommonPicFile();
        return;
      }
      RemoveSlot(k);
      // Written now, so the removal lasts even if no new entry folder can be made.
      WriteOrderFile();
      break;
    }
  } else {
    const std::u16string shared = PathUtil::GetAllUsersDataDir();
    if (StartsWith(paths[0], shared) || StartsWith(paths[0], m_folder)) return;
  }

  // Made before anything is given up: if this fails, the oldest entry and its folder remain.
  const std::u16string folder = MakeEntryFolder();
  if (folder.empty()) return;
  if (m_slots[kSlotCount - 1].used == 1) DeleteEntryFolder(m_slots[kSlotCount - 1].folder);
  for (size_t i = kSlotCount - 1; i > 0; --i) m_slots[i] = m_slots[i - 1];
  WallpaperHistoryRecord entry;
  entry.index = index;
  entry.SetFolder(folder);
  entry.mode = mode;
  entry.interval = interval;
  entry.kind = kind;
  entry.used = 1;
  entry.SetText(text);
  m_slots[0] = entry;
  // Copying precedes writing, so the file does not name a folder still being filled. Failed copies
  // do not stop the entry; GetRecordPictures drops it later if its folder holds no pictures.
  CopyPictures(paths, kind, folder);
  WriteOrderFile();
  SaveCommonPicFile();
}

// An unused slot 0, or a folder too shallow for CommonPicFileOf, leaves the existing file alone.
void WallpaperHistory::SaveCommonPicFile() {
  if (m_folder.empty()) return;
  m_commonPicFilePath = CommonPicFileOf(m_folder);
  if (m_slots[0].used == 0 || m_commonPicFilePath.empty()) return;
  (void)WriteRecord(m_commonPicFilePath, m_slots[0]);
}

// A missing file keeps the previous m_current; one that cannot be read or is too short leaves
// Zero().
void WallpaperHistory::LoadCommonPicFile() {
  if (m_folder.empty()) return;
  m_commonPicFilePath = CommonPicFileOf(m_folder);
  if (!PathFoundOrDenied(m_commonPicFilePath)) return;
  m_current = WallpaperHistoryRecord::Zero();
  std::vector<BYTE> bytes;
  if (ReadFilePrefix(m_commonPicFilePath, WallpaperHistoryRecord::kBytes, bytes) &&
      bytes.size() == WallpaperHistoryRecord::kBytes) {
    m_current = WallpaperHistoryRecord::Decode(bytes.data());
  }
}

// Works from the user-wide record, not the slots, so the answer can come from another account's
// history.
void WallpaperHistory::GetSetting(WallpaperSetting& out) {
  out.pictures.clear();
  if (m_folder.empty()) return;
  LoadCommonPicFile();
  // The user-wide record is shared by every account; its folder is read
  // only, never deleted, so any folder the record names may be listed.
  if (m_current.folder.empty() || !FolderExists(m_current.folder)) {
    out.index = 0;
    out.kind = 1;
    out.text.clear();
    out.mode = 1;
    out.interval = 900;
    return;
  }
  CollectPictures(m_current.folder, out.pictures);
  out.index = m_current.index;
  out.kind = m_current.kind;
  out.text = m_current.text;
  out.mode = m_current.mode;
  out.interval = m_current.interval;
}

void WallpaperHistory::GetRecordPictures(size_t slot, WallpaperSetting& out) {
  if (m_folder.empty()) return;
  ReadOrderFile();
  out.pictures.clear();
  if (slot >= kSlotCount || m_slots[slot].used == 0) return;
  CollectPictures(m_slots[slot].folder, out.pictures);
  if (out.pictures.empty()) {
    // Later entries move up by one, so higher slot numbers held by the caller are out of date.
    RemoveSlot(slot);
    WriteOrderFile();
    return;
  }
  out.index = m_slots[slot].index;
  out.kind = m_slots[slot].kind;
  out.text = m_slots[slot].text;
  out.mode = m_slots[slot].mode;
  out.interval = m_slots[slot].interval;
}

// Counts up to the first gap: used, used, unused, used gives 2.
size_t WallpaperHistory::CountEntries() {
  if (m_folder.empty()) return 0;
  ReadOrderFile();
  size_t count = 0;
  while (count < kSlotCount && m_slots[count].used != 0) ++count;
  return count;
}

// Takes slot 0 from memory without rereading the file. An unused slot 0 empties both lists and
// leaves the settings alone; while unbound, the outputs do not change.
std::u16string WallpaperHistory::GetNewestEntry(WallpaperSetting& out, std::vector<std::u16string>& thumbnails) {
  if (m_folder.empty()) return m_slots[0].folder;
  out.pictures.clear();
  thumbnails.clear();
  if (m_slots[0].used != 0) {
    CollectPictures(m_slots[0].folder, out.pictures);
    CollectThumbnails(m_slots[0].folder, thumbnails);
    out.index = m_slots[0].index;
    out.kind = m_slots[0].kind;
    out.text = m_slots[0].text;
    out.mode = m_slots[0].mode;
    out.interval = m_slots[0].interval;
  }
  return m_slots[0].folder;
}
