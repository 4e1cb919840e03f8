// Draws the app screen's and the mirror screen's pictures.
//   g++ -O2 -std=c++20 -I/usr/include/stb make_appscreen_skins.cpp -o /tmp/make_appscreen_skins
//   /tmp/make_appscreen_skins <res folder> /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
// Writes, under skin/ of the res folder:
//   NewDesktopFrame/Addins/AppScreen/app-{normal,hover,down}+.png      44 x 40 button of screen 2
//   NewDesktopFrame/Addins/AppScreen/{movie,game,read,life,other}.png  56 x 30 category titles
//   NewDesktopFrame/Addins/AppScreen/login_guide.png                   240 x 96 the login guide
//   NewDesktopFrame/Addins/AppScreen/login_guide_close.png             16 x 16 its close button
//   NewDesktopFrame/Addins/MirrorScreen/win+-{normal,hover,down}+.png  44 x 40 button of screen 1
//   AppScreen_ClassContainer_Sep.png                                   8 x 1 the categories' line
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;
};

struct Picture {
  int width;
  int height;
  std::vector<double> px;  // premultiplied-free RGBA, 0..1
  Picture(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h * 4), 0.0) {}

  // Source-over with coverage cov in 0..1.
  void Blend(int x, int y, Rgba c, double cov) {
    if (x < 0 || y < 0 || x >= width || y >= height || cov <= 0) return;
    double* p = &px[static_cast<size_t>((y * width + x) * 4)];
    const double a = c.a * std::min(cov, 1.0);
    const double outA = a + p[3] * (1 - a);
    if (outA <= 0) return;
    for (int i = 0; i < 3; ++i) {
      const double src = i == 0 ? c.r : i == 1 ? c.g : c.b;
      p[i] = (src * a + p[i] * p[3] * (1 - a)) / outA;
    }
    p[3] = outA;
  }
  // Four by four samples a pixel.
  void Paint(const std::function<bool(double, double)>& inside, Rgba c) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
        }
        Blend(x, y, c, hits / 16.0);
      }
    }
  }
  bool Write(const std::filesystem::path& file) const {
    std::vector<uint8_t> bytes(px.size());
    for (size_t i = 0; i < px.size(); ++i) bytes[i] = static_cast<uint8_t>(std::lround(std::clamp(px[i], 0.0, 1.0) * 255));
    return stbi_write_png(file.string().c_str(), width, height, 4, bytes.data(), width * 4) != 0;
  }
};

std::function<bool(double, double)> Circle(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
std::function<bool(double, double)> Ring(double cx, double cy, double r0, double r1) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= r0 * r0 && d <= r1 * r1;
  };
}
std::function<bool(double, double)> Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
std::function<bool(double, double)> Rounded(double x0, double y0, double x1, double y1, double r) {
  return [=](double x, double y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const double cx = std::clamp(x, x0 + r, x1 - r);
    const double cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}
std::function<bool(double, double)> Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
  return [=](double x, double y) {
    auto side = [&](double px, double py, double qx, double qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
  };
}

class Font {
 public:
  bool Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    m_data.assign(std::istreambuf_iterator<char>(in), {});
    if (m_data.empty()) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data.data());
    return stbtt_InitFont(&m_font, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)) != 0;
  }
  // Draws UTF-32 text with its baseline at (x, baseline).
  void Draw(Picture& p, const std::u32string& text, double px, double x, double baseline, Rgba c) {
    const float scale = stbtt_ScaleForPixelHeight(&m_font, static_cast<float>(px));
    double pen = x;
    for (char32_t ch : text) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&m_font, static_cast<int>(ch), &advance, &bearing);
      int w = 0, h = 0, xo = 0, yo = 0;
      unsigned char* glyph = stbtt_GetCodepointBitmap(&m_font, 0, scale, static_cast<int>(ch), &w, &h, &xo, &yo);
      for (int gy = 0; gy < h; ++gy) {
        for (int gx = 0; gx < w; ++gx) {
          p.Blend(static_cast<int>(std::lround(pen)) + xo + gx, static_cast<int>(baseline) + yo + gy, c,
                  glyph[gy * w + gx] / 255.0);
        }
      }
      stbtt_FreeBitmap(glyph, nullptr);
      pen += advance * scale;
    }
  }

 private:
  std::vector<char> m_data;
  stbtt_fontinfo m_font{};
};


struct ButtonState {
  const char* name;
  double plate;
  double mark;
};
constexpr ButtonState kButtonStates[] = {{"normal", 0.0, 0.85}, {"hover", 0.22, 1.0}, {"down", 0.35, 0.9}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_appscreen_skins <res folder> <font file>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path skin = fs::path(argv[1]) / "skin";
  const fs::path app = skin / "NewDesktopFrame/Addins/AppScreen";
  const fs::path mirror = skin / "NewDesktopFrame/Addins/MirrorScreen";
  fs::create_directories(app);
  fs::create_directories(mirror);
  Font font;
  if (!font.Load(argv[2])) {
    std::fprintf(stderr, "make_appscreen_skins: cannot read the font %s\n", argv[2]);
    return 1;
  }
  bool ok = true;
  // The navigation buttons on a plate, as the other screens' buttons: four
  // squares for the applications, a screen with two fences for the desktop.
  for (const ButtonState& b : kButtonStates) {
    Picture apps(44, 40);
    if (b.plate > 0) apps.Paint(Rounded(2, 2, 42, 38, 6), {1, 1, 1, b.plate});
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 2; ++col) {
        const double x = 12 + col * 11, y = 10 + row * 11;
        apps.Paint(Rounded(x, y, x + 9, y + 9, 2.2), {0.55, 0.85, 1, b.mark});
      }
    }
    ok = apps.Write(app / (std::string("app-") + b.name + "+.png")) && ok;
    Picture desk(44, 40);
    if (b.plate > 0) desk.Paint(Rounded(2, 2, 42, 38, 6), {1, 1, 1, b.plate});
    desk.Paint(Rounded(9, 9, 35, 28, 2), {0.95, 0.95, 0.95, b.mark});
    desk.Paint(Box(11, 11, 33, 26), {0.25, 0.55, 0.85, b.mark});
    desk.Paint(Box(13, 13, 21, 24), {1, 1, 1, 0.55 * b.mark});
    desk.Paint(Box(23, 13, 31, 19), {1, 1, 1, 0.55 * b.mark});
    desk.Paint(Box(19, 28, 25, 31), {0.95, 0.95, 0.95, b.mark});
    desk.Paint(Rounded(15, 31, 29, 33, 1), {0.95, 0.95, 0.95, b.mark});
    ok = desk.Write(mirror / (std::string("win+-") + b.name + "+.png")) && ok;
  }
  // The five category titles: the caption with a soft shadow.
  const struct {
    const char* name;
    std::u32string caption;
  } titles[] = {{"movie", U"影音"}, {"game", U"游戏"}, {"read", U"读书"}, {"life", U"生活"}, {"other", U"其它"}};
  for (const auto& t : titles) {
    Picture title(56, 30);
    font.Draw(title, t.caption, 20, 7, 23, {0, 0, 0, 0.45});
    font.Draw(title, t.caption, 20, 6, 22, {1, 1, 1, 0.95});
    ok = title.Write(app / (std::string(t.name) + ".png")) && ok;
  }
  // The line right of a title, drawn repeated across the block.
  Picture sep(8, 1);
  sep.Paint(Box(0, 0, 8, 1), {1, 1, 1, 0.35});
  ok = sep.Write(skin / "AppScreen_ClassContainer_Sep.png") && ok;
  // The login guide: a card whose pointer stands on its top edge, below the
  // account head, and its close button.
  Picture guide(240, 96);
  guide.Paint(Rounded(0, 10, 240, 96, 8), {1, 1, 1, 0.97});
  guide.Paint(Triangle(104, 11, 124, 11, 114, 0), {1, 1, 1, 0.97});
  guide.Paint(Rounded(14, 34, 20, 72, 3), {0.2, 0.55, 0.9, 1});
  font.Draw(guide, U"登录后", 16, 30, 46, {0.15, 0.15, 0.15, 1});
  font.Draw(guide, U"你的应用随帐号保存", 16, 30, 70, {0.15, 0.15, 0.15, 1});
  ok = guide.Write(app / "login_guide.png") && ok;
  Picture close(16, 16);
  auto cross = [](double x, double y) {
    const double dx = x - 8, dy = y - 8;
    return std::fabs(dx) < 5.5 && std::fabs(dy) < 5.5 && (std::fabs(dx - dy) < 1.3 || std::fabs(dx + dy) < 1.3);
  };
  close.Paint(cross, {0.45, 0.45, 0.45, 1});
  ok = close.Write(app / "login_guide_close.png") && ok;
  return ok ? 0 : 1;
}
