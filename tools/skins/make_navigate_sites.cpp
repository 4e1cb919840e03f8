// Draws the pictures of the demo's navigation sites, as a browser draws a
// site that has no icon of its own: a rounded tile in the site's own colour
// (picked from its name) with the first character of its name in white.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_navigate_sites.cpp -o /tmp/make_navigate_sites
//   python3 -c 'import json; [print(s["img"].split("/")[-1], s["name"], sep="\t")
//     for s in json.load(open("demo/web/navigation/source.json"))[1]["h"]]' |
//   /tmp/make_navigate_sites demo/web/navigation/icon /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
// Reads "file<TAB>name" lines and writes each file, 48 x 48.
#include "SkinPicture.h"

#include <iostream>

namespace {

using namespace skin;

std::u32string Utf32(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
    out.push_back(code);
    i += 1 + extra;
  }
  return out;
}

// Twelve tile colours, one picked by the name's characters.
Rgba ColourOf(const std::u32string& name) {
  static const Rgba kColours[] = {
      {0.90, 0.30, 0.26, 1}, {0.95, 0.55, 0.18, 1}, {0.85, 0.68, 0.10, 1}, {0.30, 0.70, 0.32, 1},
      {0.10, 0.65, 0.60, 1}, {0.20, 0.55, 0.90, 1}, {0.35, 0.40, 0.85, 1}, {0.60, 0.35, 0.85, 1},
      {0.85, 0.30, 0.60, 1}, {0.45, 0.50, 0.58, 1}, {0.55, 0.42, 0.30, 1}, {0.15, 0.45, 0.65, 1},
  };
  uint32_t hash = 2166136261u;
  for (char32_t c : name) hash = (hash ^ static_cast<uint32_t>(c)) * 16777619u;
  return kColours[hash % std::size(kColours)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_navigate_sites <icon folder> <font file> < list\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  Font font;
  if (!font.Load(argv[2])) {
    std::fprintf(stderr, "make_navigate_sites: cannot read the font %s\n", argv[2]);
    return 1;
  }
  bool ok = true;
  std::string line;
  while (std::getline(std::cin, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::u32string name = Utf32(line.substr(tab + 1));
    if (name.empty()) continue;
    const Rgba c = ColourOf(name);
    Picture tile(48, 48);
    // A soft shadow, the tile, lighter at its top, and the first character.
    tile.Paint(Rounded(4, 5, 44, 46, 9), {0, 0, 0, 0.18});
    tile.Paint(Rounded(4, 3, 44, 44, 9), c);
    tile.Paint(Rounded(4, 3, 44, 23, 9), {1, 1, 1, 0.16});
    const std::u32string first(1, name.front());
    font.Draw(tile, first, 28, 10, 34, {0, 0, 0, 0.25});
    font.Draw(tile, first, 28, 10, 33, {1, 1, 1, 1});
    ok = tile.Write(folder / line.substr(0, tab)) && ok;
  }
  return ok ? 0 : 1;
}
