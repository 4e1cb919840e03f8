// MRCacheFile: the mirror layout file MR.cache, a JSON array whose element 0
// is the big grid and elements 1..n the fences, each with its items.
//
// Parse reads any bytes: damaged parts are skipped one by one (an element
// without "title", an item without "name", "path" or "type"), a fence
// without its whole rectangle takes the fallback rectangle. Store writes
// through a temporary file and keeps the file it replaces as "<file>.bak"
// when asked; Read falls back to the backup when the file is missing or
// damaged and moves a damaged file aside as "<file>.damaged", never over the
// backup.
//
// Any thread; one writer per file at a time.
#pragma once

#include <string>
#include <vector>

#include "winapi/types.h"

struct MRCacheItem {
  std::u16string name;
  std::u16string path;
  UINT32 type = 0;
};

struct MRCacheElement {
  // The element's place in the array: 0 the big grid, i the fence i - 1.
  size_t position = 0;
  std::u16string title;
  INT32 left = 0;
  INT32 top = 0;
  INT32 right = 0;
  INT32 bottom = 0;
  bool folded = false;
  std::vector<MRCacheItem> items;
};

struct MRCacheLayout {
  // Present elements in array order (an element without "title" is absent).
  std::vector<MRCacheElement> elements;
};

enum class MRCacheParse {
  Ok,
  NotJson,   // also unreadable
  NotArray,
  Empty,     // an empty array
};

enum class MRCacheSource { File, Backup, None };

class MRCacheFile {
 public:
  static constexpr INT32 kFallbackLeft = 36;
  static constexpr INT32 kFallbackTop = 185;
  static constexpr INT32 kFallbackRight = 343;
  static constexpr INT32 kFallbackBottom = 433;
  static constexpr INT32 kFallbackStep = 10;
  // Larger files are not read.
  static constexpr size_t kMaxBytes = 64u << 20;

  [[nodiscard]] static MRCacheParse Parse(const std::string& bytes, MRCacheLayout* layout);
  // The JSON text of a layout; element i of the result is layout element i.
  static std::string Serialize(const MRCacheLayout& layout);

  static std::u16string BackupOf(const std::u16string& path);
  static std::u16string DamagedOf(const std::u16string& path);

  // Writes the layout; with keepBackup the file it replaces becomes the
  // backup. False (logged) when the file could not be written: it and the
  // backup then hold what they held.
  [[nodiscard]] static bool Store(const std::u16string& path, const std::string& text, bool keepBackup);
  // The layout of the file, else of its backup. *source says which (None:
  // neither held a layout; *result then tells why the file did not).
  static MRCacheParse Read(const std::u16string& path, MRCacheLayout* layout, MRCacheSource* source);
};
