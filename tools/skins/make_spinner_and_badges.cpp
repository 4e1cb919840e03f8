// Makes the spinner frames and the badge pictures of the shared widgets.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_spinner_and_badges.cpp -o /tmp/make_badges && /tmp/make_badges .
// (run in res/skin; the source is tools/skins/). Writes:
//   NewDesktopFrame/Addins/BkgTool/Bkgtips/Loading/1.png ... 8.png  48 x 48 grey ring of eight segments
//   pandrel/notify_bkg.png        20 x 16 red pill (count badge)
//   pandrel/RedPoint.png          10 x 10 red dot
//   pandrel/notify_update.png     16 x 16 orange dot with an up arrow
//   pandrel/notify_down.png       16 x 16 blue dot with a down arrow
//   pandrel/smallRedPoint.png, pandrel/BkgTips/smallRedPoint.png  6 x 6 red dot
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

struct Rgba {
  double r, g, b, a;
};

// Straight-alpha RGBA; shapes are painted "over" with 4 x 4 supersampling.
struct Picture {
  int width;
  int height;
  std::vector<Rgba> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

  void Paint(const std::function<bool(double, double)>& inside, Rgba color) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) {
            if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
          }
        }
        if (hits == 0) continue;
        const double a = color.a * hits / 16.0;
        Rgba& d = pixels[static_cast<size_t>(y) * width + x];
        const double outA = a + d.a * (1 - a);
        if (outA <= 0) continue;
        d.r = (color.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (color.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (color.b * a + d.b * d.a * (1 - a)) / outA;
        d.a = outA;
      }
    }
  }

  bool Write(const std::filesystem::path& path) const {
    std::filesystem::create_directories(path.parent_path());
    std::vector<uint8_t> bytes;
    for (const Rgba& p : pixels) {
      bytes.push_back(static_cast<uint8_t>(std::clamp(p.r, 0.0, 255.0)));
      bytes.push_back(static_cast<uint8_t>(std::clamp(p.g, 0.0, 255.0)));
      bytes.push_back(static_cast<uint8_t>(std::clamp(p.b, 0.0, 255.0)));
      bytes.push_back(static_cast<uint8_t>(std::clamp(p.a * 255.0, 0.0, 255.0)));
    }
    return stbi_write_png(path.string().c_str(), width, height, 4, bytes.data(), width * 4) != 0;
  }
};

auto Circle(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// A capsule from (x0, y0) to (x1, y1) of the given half width.
auto Capsule(double x0, double y0, double x1, double y1, double half) {
  return [=](double x, double y) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    const double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= half * half;
  };
}

// A triangle (arrow head) by its three corners.
auto Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
  return [=](double x, double y) {
    auto side = [&](double x0, double y0, double x1, double y1) { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
    const double s1 = side(ax, ay, bx, by), s2 = side(bx, by, cx, cy), s3 = side(cx, cy, ax, ay);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
  };
}

constexpr Rgba kRed{229, 57, 53, 1};
constexpr Rgba kWhite{255, 255, 255, 1};

void Spinner(const std::filesystem::path& dir) {
  const double pi = std::acos(-1.0);
  for (int frame = 1; frame <= 8; ++frame) {
    Picture pic(48, 48);
    for (int segment = 0; segment < 8; ++segment) {
      // The lead segment is dark; the three behind it fade towards the rest.
      const int behind = (frame - 1 - segment + 8) % 8;
      const double shade = behind == 0 ? 90 : behind == 1 ? 130 : behind == 2 ? 165 : 200;
      const double alpha = behind <= 2 ? 1.0 : 0.7;
      const double angle = -pi / 2 + segment * pi / 4;
      const double c = std::cos(angle), s = std::sin(angle);
      pic.Paint(Capsule(24 + 10 * c, 24 + 10 * s, 24 + 18 * c, 24 + 18 * s, 2.6), Rgba{shade, shade, shade, alpha});
    }
    pic.Write(dir / "NewDesktopFrame/Addins/BkgTool/Bkgtips/Loading" / (std::to_string(frame) + ".png"));
  }
}

void Badges(const std::filesystem::path& dir) {
  {
    Picture pic(20, 16);
    auto pill = [](double x, double y) { return Capsule(8, 8, 12, 8, 7.5)(x, y); };
    pic.Paint(pill, kWhite);
    pic.Paint(Capsule(8, 8, 12, 8, 6.5), kRed);
    pic.Write(dir / "pandrel/notify_bkg.png");
  }
  {
    Picture pic(10, 10);
    pic.Paint(Circle(5, 5, 5), kWhite);
    pic.Paint(Circle(5, 5, 4), kRed);
    pic.Write(dir / "pandrel/RedPoint.png");
  }
  for (const char* name : {"pandrel/smallRedPoint.png", "pandrel/BkgTips/smallRedPoint.png"}) {
    Picture pic(6, 6);
    pic.Paint(Circle(3, 3, 3), kRed);
    pic.Write(dir / name);
  }
  {
    Picture pic(16, 16);
    pic.Paint(Circle(8, 8, 8), Rgba{245, 124, 0, 1});
    pic.Paint(Triangle(8, 3, 12.5, 8, 3.5, 8), kWhite);
    pic.Paint([](double x, double y) { return x >= 6.5 && x <= 9.5 && y >= 7.5 && y <= 12.5; }, kWhite);
    pic.Write(dir / "pandrel/notify_update.png");
  }
  {
    Picture pic(16, 16);
    pic.Paint(Circle(8, 8, 8), Rgba{30, 136, 229, 1});
    pic.Paint(Triangle(8, 13, 12.5, 8, 3.5, 8), kWhite);
    pic.Paint([](double x, double y) { return x >= 6.5 && x <= 9.5 && y >= 3.5 && y <= 8.5; }, kWhite);
    pic.Write(dir / "pandrel/notify_down.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  Spinner(dir);
  Badges(dir);
  return 0;
}
