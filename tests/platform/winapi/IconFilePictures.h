// Icon (.ico) and bitmap (.bmp) files built byte by byte for the tests of
// their decoder and of the shell's shortcut icons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace iconfiles {

inline void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// ARGB of pixel (x, y), y counted from the top.
using PixelFn = std::function<uint32_t(int x, int y)>;
// Whether pixel (x, y) is clear in the AND mask.
using MaskFn = std::function<bool(int x, int y)>;

inline std::string InfoHeader(int w, int h, int bpp, uint32_t compression = 0) {
  std::string out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bpp));
  Put32(out, compression);
  for (int i = 0; i < 5; ++i) Put32(out, 0);
  return out;
}

inline std::string Rows(int w, int h, int bpp, bool topDown, const PixelFn& pixel) {
  std::string out;
  const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  for (int i = 0; i < h; ++i) {
    const int y = topDown ? i : h - 1 - i;
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixel(x, y);
      row.push_back(static_cast<char>(p & 0xFF));
      row.push_back(static_cast<char>((p >> 8) & 0xFF));
      row.push_back(static_cast<char>((p >> 16) & 0xFF));
      if (bpp == 32) row.push_back(static_cast<char>(p >> 24));
    }
    row.resize(stride, '\0');
    out += row;
  }
  return out;
}

inline std::string Ico(int w, int h, int bpp, const PixelFn& pixel, const MaskFn& mask = {}) {
  std::string image = InfoHeader(w, 2 * h, bpp) + Rows(w, h, bpp, false, pixel);
  const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  for (int i = 0; i < h; ++i) {
    const int y = h - 1 - i;
    std::string row(maskStride, '\0');
    for (int x = 0; x < w; ++x) {
      if (mask && mask(x, y)) row[static_cast<size_t>(x) / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    image += row;
  }
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(static_cast<char>(w == 256 ? 0 : w));
  out.push_back(static_cast<char>(h == 256 ? 0 : h));
  out.push_back(0);
  out.push_back(0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(bpp));
  Put32(out, static_cast<uint32_t>(image.size()));
  Put32(out, 22);
  return out + image;
}

inline std::string Bmp(int w, int h, int bpp, bool topDown, const PixelFn& pixel) {
  const std::string rows = Rows(w, h, bpp, topDown, pixel);
  std::string out = "BM";
  Put32(out, static_cast<uint32_t>(54 + rows.size()));
  Put32(out, 0);
  Put32(out, 54);
  return out + InfoHeader(w, topDown ? -h : h, bpp) + rows;
}

}  // namespace iconfiles
