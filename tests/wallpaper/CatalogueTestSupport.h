// Catalogue texts for the wallpaper catalogue's and the chooser card's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pandrel::test {

// One entry; its name is "壁纸" + id.
inline std::string CatalogueEntry(int type, uint32_t id, int recommended = 0, const std::string& extra = "") {
  return R"({"type":)" + std::to_string(type) + R"(,"id":)" + std::to_string(id) + R"(,"is_recommended":)" +
         std::to_string(recommended) + R"(,"name":"壁纸)" + std::to_string(id) + "\"" + extra + "}";
}
// A set (type 2) of the pictures, its "pics" a JSON text inside the string.
inline std::string CatalogueSet(uint32_t id, const std::vector<uint32_t>& pictures) {
  std::string list = "[";
  for (size_t i = 0; i < pictures.size(); ++i) {
    list += (i ? "," : "") + std::string(R"({\"id\":)") + std::to_string(pictures[i]) + "}";
  }
  return CatalogueEntry(2, id, 0, R"(,"pics":")" + list + "]\"");
}
inline std::string CatalogueOf(const std::vector<std::string>& entries) {
  std::string text = R"({"wallpapers":[)";
  for (size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
  return text + "]}";
}
// Still pictures with the ids first, first + 1, ...
inline std::vector<std::string> CatalogueStills(uint32_t first, size_t count) {
  std::vector<std::string> entries;
  for (size_t i = 0; i < count; ++i) entries.push_back(CatalogueEntry(1, first + static_cast<uint32_t>(i)));
  return entries;
}

}  // namespace pandrel::test
