// WallpaperHistory: the last twenty wallpaper choices of an account, each an
// entry folder of its own below the history folder (copies of the pictures,
// with thumbnails) and a record in the record file, newest first; the newest
// record is also kept in the user-wide current record.
//
// Files of a history folder F (the account folder + "HistoryPics"):
//   F\HistoryOrder            20 records back to back (21360 bytes), used first
//   F\LastDel\lastdelFile     one record, written when F is first made
//   F\<number>                one entry folder: 0.jpg, 0%Thumb%.jpg, 1.png ...
//   F minus two components + "\commonPicFile"   slot 0 of the last choice
// The record file and the user-wide record are written whole through a
// temporary file renamed over the old one.
//
// Every changing operation reads the record file first and writes it after,
// so several instances on one folder stay in step. An entry whose folder
// cannot be ours (not a decimal-named folder directly in F) is dropped from
// the slots when the record file is read and left on disk: only such folders
// are ever deleted. Entry folders are drawn from one generator seeded once,
// until a name that no folder and no slot has is found.
//
// While no folder is bound (or the bound one is no absolute path) every
// operation does nothing. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wallpaper/WallpaperHistoryRecord.h"
#include "winapi/types.h"

// What a history lookup hands out; fields that a lookup does not set stay
// as the caller left them.
struct WallpaperSetting {
  std::vector<std::u16string> pictures;
  uint32_t index = 0;
  uint32_t kind = 1;
  std::u16string text;
  uint32_t mode = 1;
  uint32_t interval = 900;
};

class WallpaperHistory {
 public:
  static constexpr size_t kSlotCount = 20;
  static constexpr size_t kRecordFileBytes = kSlotCount * WallpaperHistoryRecord::kBytes;
  static constexpr LONG kThumbWidth = 150;
  static constexpr LONG kThumbHeight = 112;
  // Draws of an entry folder's number before the entry is given up.
  static constexpr int kMaxFolderDraws = 64;

  WallpaperHistory();
  // Rewrites the record file from what it holds (from the slots when it is
  // missing).
  ~WallpaperHistory();
  WallpaperHistory(const WallpaperHistory&) = delete;
  WallpaperHistory& operator=(const WallpaperHistory&) = delete;

  // Binds to the folder (no trailing backslash), creating it and its files on
  // first use. A relative or empty path unbinds.
  void LoadHistoryRecord(const std::u16string& folder);

  // Records a new entry, or moves a known catalogue entry (index not 0) to
  // the front; see the rules in WallpaperHistory.cpp.
  void AddPicture(const std::vector<std::u16string>& paths, uint32_t index, uint32_t kind,
                  const std::u16string& text, uint32_t mode, uint32_t interval);
  // The user-wide current record's pictures and settings. Unbound: the list
  // emptied, the rest untouched. Its folder gone: empty list, index 0, kind 1,
  // empty text, mode 1, interval 900.
  void GetSetting(WallpaperSetting& out);
  // The pictures of one slot; a used slot whose folder holds none is dropped
  // and the outputs other than the (emptied) list stay untouched.
  void GetRecordPictures(size_t slot, WallpaperSetting& out);
  // Used slots before the first unused one.
  size_t CountEntries();
  // Slot 0's pictures, thumbnails and settings; the result is slot 0's folder.
  std::u16string GetNewestEntry(WallpaperSetting& out, std::vector<std::u16string>& thumbnails);
  void SaveCommonPicFile();
  void LoadCommonPicFile();

  // State, for the addin and for tests.
  const std::u16string& Folder() const { return m_folder; }
  const WallpaperHistoryRecord& Slot(size_t slot) const { return m_slots[slot]; }
  const WallpaperHistoryRecord& CurrentSetting() const { return m_current; }
  const std::u16string& RecordFilePath() const { return m_recordFilePath; }
  // The user-wide record's path for a history folder: its last two
  // components replaced by "commonPicFile".
  static std::u16string CommonPicFileOf(const std::u16string& historyFolder);
  // A decimal-named folder directly in the bound folder.
  bool IsOwnEntryFolder(const std::u16string& folder) const;

  // Where entry folders' numbers come from (0 to 32767); null puts the
  // process's generator back. Tests script the draws with it.
  using FolderNumberSource = uint32_t (*)();
  static void SetFolderNumberSource(FolderNumberSource source);

 private:
  void ReadOrderFile();
  void WriteOrderFile();
  void RemoveSlot(size_t slot);
  void DeleteEntryFolder(const std::u16string& folder);
  // A new, empty entry folder; empty when none could be made.
  std::u16string MakeEntryFolder();
  bool IsFolderTaken(const std::u16string& folder) const;
  void CopyPictures(const std::vector<std::u16string>& paths, uint32_t kind, const std::u16string& folder);

  std::u16string m_folder;
  WallpaperHistoryRecord m_lastDeleted;
  std::u16string m_lastDelFolder;
  std::u16string m_lastDelFilePath;
  std::u16string m_commonPicFilePath;
  WallpaperHistoryRecord m_current;
  std::u16string m_recordFilePath;
  std::array<WallpaperHistoryRecord, kSlotCount> m_slots{};
};
