// Makes the demo's wallpapers: gradients with simple shapes, 1920 x 1080.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_wallpapers.cpp -o /tmp/make_wallpapers && /tmp/make_wallpapers .
// Writes dawn.jpg (the single wallpaper) and slide1.jpg, slide2.png,
// slide3.jpg (the slide show); run it in demo/wallpapers.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Picture {
  // Three bytes per pixel, row by row from the top: 1920 * 1080 * 3 = 6,220,800 bytes, starting
  // out black.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3);
  // Does no bounds check, so callers clip x and y first. Pixel (2, 1) starts at byte (1 * 1920 +
  // 2) * 3 = 5766. The clamp has to come before the cast, because converting an out-of-range
  // double to uint8_t is undefined.
  void Set(int x, int y, Rgb c) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
    p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0, 255.0));
    p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0, 255.0));
    p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0, 255.0));
  }
  Rgb Get(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
    return {double(p[0]), double(p[1]), double(p[2])};
  }
};

// A vertical gradient from top to bottom.
void Gradient(Picture& pic, Rgb top, Rgb bottom) {
  for (int y = 0; y < kHeight; ++y) {
    // Dividing by kHeight - 1 makes row 1079 exactly the bottom colour; the cast to double avoids
    // an integer division that would give 0 for the rows above it.
    Rgb c = Mix(top, bottom, double(y) / (kHeight - 1));
    for (int x = 0; x < kWidth; ++x) pic.Set(x, y, c);
  }
}

// A soft-edged disc blended over the picture.
void Disc(Picture& pic, double cx, double cy, double radius, Rgb colour, double opacity) {
  // The box is clipped to the picture, since Set and Get trust their coordinates. The margin of 2
  // leaves room for the soft edge and for int() cutting off fractions.
  for (int y = std::max(0, int(cy - radius - 2)); y < std::min(kHeight, int(cy + radius + 2)); ++y) {
    for (int x = std::max(0, int(cx - radius - 2)); x < std::min(kWidth, int(cx + radius + 2)); ++x) {
      double d = std::hypot(x - cx, y - cy);
      // The edge fades over one pixel: with radius 150, a distance of 149.5 gives 1, 150 gives 0.5
      // and 150.5 gives 0, each then scaled by opacity.
      double cover = std::clamp(radius - d + 0.5, 0.0, 1.0) * opacity;
      if (cover > 0) pic.Set(x, y, Mix(pic.Get(x, y), colour, cover));
    }
  }
}

// Rolling hills: a band under a sine curve.
void Hills(Picture& pic, double base, double amplitude, double period, double phase, Rgb colour) {
  for (int x = 0; x < kWidth; ++x) {
    // The period is in pixels per radian, so 180 gives a full wave about 1131 pixels long.
    double top = base + amplitude * std::sin(x / period + phase);
    for (int y = std::max(0, int(top)); y < kHeight; ++y) pic.Set(x, y, colour);
  }
}

// Tints diagonal bands, as x + y is constant along each one. With every = 60, sums 0 to 59 are
// tinted and 60 to 119 are left alone; every must not be 0.
void Stripes(Picture& pic, int every, Rgb colour, double opacity) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (((x + y) / every) % 2 == 0) pic.Set(x, y, Mix(pic.Get(x, y), colour, opacity));
    }
  }
}

bool Save(const Picture& pic, const std::string& path) {
  // The match is case-sensitive, and any other ending is written as JPEG.
  if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
    return stbi_write_png(path.c_str(), kWidth, kHeight, 3, pic.pixels.data(), kWidth * 3) != 0;
  }
  return stbi_write_jpg(path.c_str(), kWidth, kHeight, 3, pic.pixels.data(), 88) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  Picture dawn;
  Gradient(dawn, {250, 170, 120}, {60, 40, 110});
  Disc(dawn, 1350, 420, 150, {255, 230, 160}, 1.0);
  Hills(dawn, 760, 40, 180, 0.5, {50, 60, 90});
  Hills(dawn, 860, 30, 120, 2.0, {30, 35, 60});

  Picture slide1;
  Gradient(slide1, {20, 90, 160}, {10, 20, 60});
  // The last disc has its centre at x = 1800 and radius 140, so it runs past the right edge and
  // relies on the clipping in Disc.
  for (int i = 0; i < 9; ++i) Disc(slide1, 200 + i * 200, 300 + 180 * std::sin(i), 60 + 10 * i, {120, 210, 255}, 0.5);

  Picture slide2;
  Gradient(slide2, {30, 120, 70}, {220, 230, 140});
  Stripes(slide2, 60, {255, 255, 255}, 0.12);
  Disc(slide2, 960, 540, 260, {250, 250, 240}, 0.85);

  Picture slide3;
  Gradient(slide3, {90, 20, 60}, {240, 120, 60});
  Hills(slide3, 700, 80, 260, 1.2, {60, 20, 50});
  Disc(slide3, 420, 260, 90, {255, 240, 220}, 0.9);

  // The && chain stops at the first failed save, so later pictures are then not written and the
  // exit code is 1.
  bool ok = Save(dawn, dir + "/dawn.jpg") && Save(slide1, dir + "/slide1.jpg") && Save(slide2, dir + "/slide2.png") &&
            Save(slide3, dir + "/slide3.jpg");
  return ok ? 0 : 1;
}
