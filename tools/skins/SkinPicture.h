// The pictures of the skin tools: an RGBA picture painted by shapes sampled
// four by four, written as PNG, and text drawn from a TrueType font. Each tool
// is one translation unit, so the two libraries are built here.
#pragma once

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

namespace skin {

// Straight alpha: r, g and b are not scaled by a, and all four channels run from 0 to 1.
struct Rgba {
  double r, g, b, a;
};

struct Picture {
  int width;
  int height;
  std::vector<double> px;  // premultiplied-free RGBA, 0..1
  // A new picture is all zeros, fully transparent, so the first blend on a pixel keeps its source
  // colour exactly.
  Picture(int w, int h) : width(w), height(h), px(static_cast<size_t>(w * h * 4), 0.0) {}

  // Source-over with coverage cov in 0..1.
  void Blend(int x, int y, Rgba c, double cov) {
    // Pixels off the picture are dropped, so shapes and glyphs may run over its edges.
    if (x < 0 || y < 0 || x >= width || y >= height || cov <= 0) return;
    double* p = &px[static_cast<size_t>((y * width + x) * 4)];
    const double a = c.a * std::min(cov, 1.0);
    // Half-opaque white over half-opaque black gives alpha 0.5 + 0.5 * 0.5 = 0.75 and a colour of
    // 0.5 / 0.75 = 0.67. The early return below keeps the division away from zero.
    const double outA = a + p[3] * (1 - a);
    if (outA <= 0) return;
    for (int i = 0; i < 3; ++i) {
      const double src = i == 0 ? c.r : i == 1 ? c.g : c.b;
      p[i] = (src * a + p[i] * p[3] * (1 - a)) / outA;
    }
    // Stored last, because the loop above still needs the old alpha.
    p[3] = outA;
  }
  // Four by four samples a pixel.
  void Paint(const std::function<bool(double, double)>& inside, Rgba c) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy) {
          // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, so coverage comes in
          // sixteenths and a box with whole-number edges stays sharp.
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
// Compares squared distances, so no root is taken; both rims belong to the ring.
std::function<bool(double, double)> Ring(double cx, double cy, double r0, double r1) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= r0 * r0 && d <= r1 * r1;
  };
}
// The right and bottom edges are left out, so two boxes that share an edge never both claim a
// sample.
std::function<bool(double, double)> Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
// Measures from the nearest point of the rectangle shrunk by r. With corners (0, 0) and (10, 10)
// and r = 2, the point (0.5, 0.5) clamps to (2, 2) and is outside, as 4.5 > 4. r may be at most
// half the shorter side, or std::clamp gets crossed bounds.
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
    // The sign tells on which side of the line from p to q the point lies. Three equal signs mean
    // inside, so the corners may come in either turning direction.
    auto side = [&](double px, double py, double qx, double qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
  };
}

// Load has to succeed before anything is drawn.
class Font {
 public:
  bool Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    m_data.assign(std::istreambuf_iterator<char>(in), {});
    if (m_data.empty()) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data.data());
    // Takes the first font when the file is a collection.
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
      // xo already includes the left bearing, and yo counts down from the baseline, so it is
      // negative for rows above it. A space has no bitmap and only moves the pen.
      unsigned char* glyph = stbtt_GetCodepointBitmap(&m_font, 0, scale, static_cast<int>(ch), &w, &h, &xo, &yo);
      for (int gy = 0; gy < h; ++gy) {
        for (int gx = 0; gx < w; ++gx) {
          // Only the drawing position is rounded; pen keeps its fraction, so rounding does not add
          // up along the text.
          p.Blend(static_cast<int>(std::lround(pen)) + xo + gx, static_cast<int>(baseline) + yo + gy, c,
                  glyph[gy * w + gx] / 255.0);
        }
      }
      stbtt_FreeBitmap(glyph, nullptr);
      pen += advance * scale;
    }
  }
  // The text over its shadow as the desktop paints shadowed labels: the
  // text's coverage moved by (dx, dy), softened by a 3 x 3 tent and kept dark
  // in its core, in the shadow colour; then the text itself.
  void DrawShadowed(Picture& p, const std::u32string& text, double px, double x, double baseline, Rgba c,
                    Rgba shadow = {0, 0, 0, 1}, int dx = 2, int dy = 2) {
    // A separate picture, so the softening reads unblended coverage; only its alpha is used.
    Picture ink(p.width, p.height);
    Draw(ink, text, px, x + dx, baseline + dy, {0, 0, 0, 1});
    auto at = [&](int ax, int ay) {
      if (ax < 0 || ay < 0 || ax >= ink.width || ay >= ink.height) return 0.0;
      return ink.px[static_cast<size_t>((ay * ink.width + ax) * 4 + 3)];
    };
    for (int y = 0; y < p.height; ++y) {
      for (int xx = 0; xx < p.width; ++xx) {
        // The weights add up to 16. Beside a straight edge, a pixel just outside sums to 4 and
        // gets 4 * 1.5 / 16 = 0.375, while the first one inside sums to 12 and is capped at 1.
        const double sum = 4 * at(xx, y) + 2 * (at(xx - 1, y) + at(xx + 1, y) + at(xx, y - 1) + at(xx, y + 1)) +
                           at(xx - 1, y - 1) + at(xx + 1, y - 1) + at(xx - 1, y + 1) + at(xx + 1, y + 1);
        p.Blend(xx, y, shadow, std::min(1.0, sum * 1.5 / 16));
      }
    }
    Draw(p, text, px, x, baseline, c);
  }

 private:
  // m_font points into these bytes, so they must stay in place and unchanged while the font is
  // used.
  std::vector<char> m_data;
  stbtt_fontinfo m_font{};
};

}  // namespace skin
