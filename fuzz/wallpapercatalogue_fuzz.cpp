// The online wallpaper catalogue: any bytes as "floatwindow.js". Every entry
// kept has a type, a set keeps between one and its limit of ids and says how
// many, and only sets carry ids.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "wallpaper/WallpaperCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<WallpaperEntry> entries;
  if (!WallpaperCatalogue::Parse(text, entries)) {
    if (!entries.empty()) std::abort();
    return 0;
  }
  for (const WallpaperEntry& entry : entries) {
    if (entry.type == 2) {
      if (entry.pictures.empty() || entry.pictures.size() > WallpaperCatalogue::kMaxSetIds ||
          entry.pictureCount != static_cast<int>(entry.pictures.size())) {
        std::abort();
      }
      if (entry.ThumbId() != entry.pictures.front()) std::abort();
    } else if (!entry.pictures.empty() || entry.ThumbId() != entry.id) {
      std::abort();
    }
  }
  return 0;
}
