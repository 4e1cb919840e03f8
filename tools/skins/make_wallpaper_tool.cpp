// Makes the pictures of the wallpaper tool and of its demo.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_wallpaper_tool.cpp -o /tmp/make_wallpaper_tool
//   /tmp/make_wallpaper_tool <source folder>
// Writes, below the source folder:
//   res/skin/NewDesktopFrame/Addins/BkgTool/skin-{normal,hover,down}.png  26 x 26 picture frame
//   res/deskres/desktopbkg/default.jpg    1920 x 1080 the built-in default wallpaper
//   demo/history/lake.jpg                 1920 x 1080 the demo account's seeded history entry
//   demo/web/reddot_thumb.jpg             150 x 112 the recommendation's thumbnail
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Picture {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3) {}
  void Set(int x, int y, Rgb c) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0, 255.0));
    p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0, 255.0));
    p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0, 255.0));
  }
  Rgb Get(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return {double(p[0]), double(p[1]), double(p[2])};
  }
  void Gradient(Rgb top, Rgb bottom) {
    for (int y = 0; y < height; ++y) {
      const Rgb c = Mix(top, bottom, double(y) / (height - 1));
      for (int x = 0; x < width; ++x) Set(x, y, c);
    }
  }
  void Disc(double cx, double cy, double radius, Rgb colour, double opacity) {
    for (int y = std::max(0, int(cy - radius - 2)); y < std::min(height, int(cy + radius + 2)); ++y) {
      for (int x = std::max(0, int(cx - radius - 2)); x < std::min(width, int(cx + radius + 2)); ++x) {
        const double cover = std::clamp(radius - std::hypot(x - cx, y - cy) + 0.5, 0.0, 1.0) * opacity;
        if (cover > 0) Set(x, y, Mix(Get(x, y), colour, cover));
      }
    }
  }
  // Everything below the curve takes the colour, faded by opacity.
  void Below(const std::function<double(double)>& curve, Rgb colour, double opacity) {
    for (int x = 0; x < width; ++x) {
      for (int y = std::max(0, int(curve(x))); y < height; ++y) Set(x, y, Mix(Get(x, y), colour, opacity));
    }
  }
  bool SaveJpg(const std::filesystem::path& path) const {
    std::filesystem::create_directories(path.parent_path());
    return stbi_write_jpg(path.c_str(), width, height, 3, pixels.data(), 90) != 0;
  }
};

// 26 x 26 straight RGBA, the toolbar buttons' look: a rounded glow square
// for hover and down, the ink of the shape on top.
bool SaveButton(const std::filesystem::path& path, const uint8_t glow[4]) {
  constexpr int kSide = 26;
  const uint8_t ink[4] = {232, 234, 240, 255};
  std::vector<uint8_t> rgba(kSide * kSide * 4, 0);
  auto shape = [](int x, int y) {
    // A picture frame with a sun and a hill inside.
    const bool frame = x >= 5 && x <= 20 && y >= 7 && y <= 18 && (x <= 6 || x >= 19 || y <= 8 || y >= 17);
    const bool sun = std::hypot(x - 15.5, y - 11.0) <= 1.6;
    const bool hill = x >= 7 && x <= 18 && y >= 11 && y <= 16 && y >= 16 - (x < 11 ? x - 7 : 18 - x) * 1.2;
    return frame || sun || hill;
  };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &rgba[(y * kSide + x) * 4];
      const bool inside = x >= 1 && x < 25 && y >= 1 && y < 25 && !((x == 1 || x == 24) && (y == 1 || y == 24));
      const uint8_t* colour = shape(x, y) ? ink : (inside ? glow : nullptr);
      if (colour) std::copy(colour, colour + 4, p);
    }
  }
  std::filesystem::create_directories(path.parent_path());
  return stbi_write_png(path.c_str(), kSide, kSide, 4, rgba.data(), kSide * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path source = argc > 1 ? argv[1] : ".";
  bool ok = true;

  const std::filesystem::path skin = source / "res/skin/NewDesktopFrame/Addins/BkgTool";
  const uint8_t normal[4] = {0, 0, 0, 0};
  const uint8_t hover[4] = {255, 255, 255, 46};
  const uint8_t down[4] = {0, 0, 0, 70};
  ok = SaveButton(skin / "skin-normal.png", normal) && ok;
  ok = SaveButton(skin / "skin-hover.png", hover) && ok;
  ok = SaveButton(skin / "skin-down.png", down) && ok;

  // The default: a quiet teal evening with two soft lights.
  Picture fallback(1920, 1080);
  fallback.Gradient({40, 110, 130}, {12, 30, 48});
  fallback.Disc(560, 360, 220, {120, 200, 210}, 0.35);
  fallback.Disc(1480, 700, 320, {60, 150, 170}, 0.25);
  ok = fallback.SaveJpg(source / "res/deskres/desktopbkg/default.jpg") && ok;

  // The seeded history entry: a lake under a pale sky.
  Picture lake(1920, 1080);
  lake.Gradient({200, 225, 245}, {120, 160, 200});
  lake.Disc(1500, 260, 110, {255, 250, 225}, 0.9);
  lake.Below([](double x) { return 560 + 70 * std::sin(x / 210.0 + 0.8); }, {70, 110, 90}, 1.0);
  lake.Below([](double) { return 720.0; }, {40, 90, 140}, 0.9);
  for (int band = 0; band < 6; ++band) {
    lake.Below([band](double x) { return 760 + band * 55 + 6 * std::sin(x / 40.0 + band); }, {90, 140, 190}, 0.12);
  }
  ok = lake.SaveJpg(source / "demo/history/lake.jpg") && ok;

  Picture thumb(150, 112);
  thumb.Gradient({250, 200, 140}, {140, 60, 90});
  thumb.Disc(100, 40, 18, {255, 240, 200}, 0.9);
  ok = thumb.SaveJpg(source / "demo/web/reddot_thumb.jpg") && ok;
  return ok ? 0 : 1;
}
