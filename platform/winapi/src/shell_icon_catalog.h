// The shell's icons: one entry per file type, one for folders and one per
// special folder, each at its place in the system image lists (its system
// icon index). An entry is a colour, its pictures drawn at the size asked
// for; while an icon theme is in use (shell_icon_theme.h) its pictures are
// the theme's for its kind, and every new file type gets an entry of its own.
// Safe from any thread; sim::winapi::Reset brings the defaults back.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/icons.h"
#include "winapi/types.h"

namespace winapi::detail {

class ShellIconCatalog {
 public:
  static ShellIconCatalog& Instance();

  // The index of the type of a file name or path, by its extension without
  // regard to case; the plain file's for a name without a known extension.
  int FileIndex(std::u16string_view name);
  int FolderIndex();
  // Nothing for a special folder without an icon of its own.
  std::optional<int> SpecialFolderIndex(int csidl);
  // The special folder (with an icon of its own) whose path the folder path
  // is, without regard to case or a trailing backslash.
  std::optional<int> SpecialFolderOfPath(std::u16string_view folderPath);

  // The entry of a picture of its own (a shortcut's icon file), keyed by its
  // file's path without regard to case; the key's entry takes the new picture.
  int PictureIndex(std::u16string_view key, winapi::internal::IconPixels picture);

  // The entry of a shortcut to what the target entry shows: its pictures
  // are the target's with the theme's link emblem.
  int ShortcutIndex(int target);

  int Count();
  // ARGB, straight alpha; nothing outside the catalogue or for a picture entry.
  std::optional<uint32_t> ColorAt(int index);
  // The entry's picture at size x size pixels; nothing outside the catalogue.
  std::optional<winapi::internal::IconPixels> PictureAt(int index, int size);

  // Adds the entry or gives it the new colour (its index stays).
  void SetFileType(std::u16string_view extension, uint32_t argb);
  void SetFolder(uint32_t argb);
  void SetSpecialFolder(int csidl, uint32_t argb);

  void Reset();

 private:
  enum class Kind { File, Folder, SpecialFolder, Picture, Shortcut };
  struct Entry {
    Kind kind;
    std::u16string extension;  // File: ".txt" in lower case, "" for the plain file; Picture: its key
    int csidl = -1;            // SpecialFolder
    uint32_t argb = 0;
    std::shared_ptr<const winapi::internal::IconPixels> picture;  // Picture
    // A colour given through the sim control draws the entry even while an
    // icon theme is in use.
    bool colourGiven = false;
    int target = -1;  // Shortcut
  };

  // The theme's names of an entry's icon, most specific first.
  static std::vector<std::string> ThemeNames(const Entry& entry);

  ShellIconCatalog();
  int FindLocked(Kind kind, std::u16string_view extension, int csidl) const;
  void SetLocked(Kind kind, std::u16string_view extension, int csidl, uint32_t argb, bool given = false);
  void SeedLocked();

  std::mutex m_mutex;
  std::vector<Entry> m_entries;
};

// An icon picture of the colour at size x size pixels: the outermost ring of
// pixels transparent, the next one at half the colour's alpha, the rest the
// colour, so that a picture drawn with its alpha shows soft edges.
winapi::internal::IconPixels DrawShellIconPicture(uint32_t argb, int size);

}  // namespace winapi::detail
