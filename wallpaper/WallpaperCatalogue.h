// The online wallpaper catalogue's text ("floatwindow.js"): an object whose
// "wallpapers" lists the entries, each with "type", "id", "is_recommended",
// "name", "desc" and, for a set (type 2), "pics": a JSON text of its
// pictures' ids ([{"id": n}, ...]).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WallpaperEntry {
  int recommended = 0;
  int pictureCount = 0;
  int type = 0;
  uint32_t id = 0;
  // Type 2 only: the ids of the set's pictures.
  std::vector<uint32_t> pictures;
  std::u16string name;
  std::u16string description;

  uint32_t ThumbId() const { return type == 2 && !pictures.empty() ? pictures.front() : id; }
  bool Animated() const { return type == 2 || type == 3 || type == 4; }
};

namespace WallpaperCatalogue {

// A set keeps at most this many ids; one of more, or none, gets two ids of 0.
inline constexpr size_t kMaxSetIds = 100;

// Appends the entries of a catalogue text; false when it holds no object. An
// entry without a "type", and a set whose "pics" is no list, is left out.
[[nodiscard]] bool Parse(const std::string& text, std::vector<WallpaperEntry>& out);

}  // namespace WallpaperCatalogue
