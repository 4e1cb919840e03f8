// One record of the wallpaper history's files: 1068 bytes, integers unsigned
// 32-bit little-endian, texts UTF-16LE in fields of 261 characters with a
// terminating NUL.
//
//   offset  size  field
//        0     4  index     catalogue id, 0 for local pictures
//        4   522  folder    the entry's folder
//      526     2  padding   written as 0, never read
//      528     4  kind      1 pictures, 2 GIF, 3 Flash
//      532   522  text      description
//     1054     2  padding
//     1056     4  mode      wallpaper mode
//     1060     4  interval  slide interval in ms
//     1064     4  used      1 for an entry, 0 for an empty slot
//
// A text read from a record is cut at its NUL and at 260 characters, so a
// field without its NUL still ends. A text longer than 260 characters is cut
// when it is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct WallpaperHistoryRecord {
  static constexpr size_t kBytes = 1068;
  static constexpr size_t kTextChars = 260;

  uint32_t index = 0;
  std::u16string folder;
  uint32_t kind = 1;
  std::u16string text;
  uint32_t mode = 1;
  uint32_t interval = 900;
  uint32_t used = 0;

  // Every byte 0: what an emptied slot becomes.
  static WallpaperHistoryRecord Zero();

  void SetFolder(std::u16string value);
  void SetText(std::u16string value);

  // Writes kBytes bytes.
  void Encode(uint8_t* out) const;
  // Reads kBytes bytes.
  static WallpaperHistoryRecord Decode(const uint8_t* in);

  bool operator==(const WallpaperHistoryRecord&) const = default;
};
