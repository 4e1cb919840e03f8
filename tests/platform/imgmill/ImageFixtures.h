// Tiny pictures made in the tests: GIF files (written uncompressed: every
// code a literal, with a clear code before the table would grow) and icon
// files built entry by entry from DIB or PNG images.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imgmill/ximage.h"

namespace pandrel::test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Rgb {
  uint8_t r, g, b;
};

// A GIF of w x h palette indices (rows top down); transparent: the index
// shown as transparent, or -1.
inline Bytes MakeGif(int w, int h, const std::vector<Rgb>& palette, const std::vector<uint8_t>& indices,
                     int transparent = -1) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, w);
  Put16(b, h);
  b.push_back(0xF7);  // global colour table of 256 entries
  b.push_back(0);
  b.push_back(0);
  for (int i = 0; i < 256; ++i) {
    Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb{0, 0, 0};
    b.push_back(c.r);
    b.push_back(c.g);
    b.push_back(c.b);
  }
  if (transparent >= 0) {
    b.insert(b.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, static_cast<uint8_t>(transparent), 0x00});
  }
  b.push_back(0x2C);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  b.push_back(0);
  b.push_back(8);  // minimum code size: 9-bit codes, clear 256, end 257
  Bytes codes;
  uint32_t buffer = 0;
  int bits = 0;
  auto emit = [&](unsigned code) {
    buffer |= code << bits;
    bits += 9;
    while (bits >= 8) {
      codes.push_back(static_cast<uint8_t>(buffer));
      buffer >>= 8;
      bits -= 8;
    }
  };
  emit(256);
  int sinceClear = 0;
  for (uint8_t index : indices) {
    if (sinceClear == 100) {
      emit(256);
      sinceClear = 0;
    }
    emit(index);
    ++sinceClear;
  }
  emit(257);
  if (bits > 0) codes.push_back(static_cast<uint8_t>(buffer));
  for (size_t i = 0; i < codes.size(); i += 255) {
    size_t n = std::min<size_t>(255, codes.size() - i);
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), codes.begin() + static_cast<long>(i), codes.begin() + static_cast<long>(i + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// A DIB image of an icon: w x h pixels (straight BGRA, rows top down) written
// at the given depth (1, 8, 24 or 32; 1 and 8 use the palette), with an AND
// mask of the pixels whose alpha is below 128. zeroAlpha writes 32-bit
// pixels with alpha 0, leaving the mask to say what shows.
inline Bytes MakeDib(int w, int h, int bpp, const std::vector<uint32_t>& argb,
                     const std::vector<uint32_t>& palette = {}, bool zeroAlpha = false, bool withMask = true) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(2 * h));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(bpp));
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, bpp <= 8 ? static_cast<uint32_t>(palette.size()) : 0);
  Put32(b, 0);
  if (bpp <= 8) {
    for (uint32_t c : palette) Put32(b, c & 0xFFFFFF);
  }
  auto nearest = [&](uint32_t c) {
    for (size_t i = 0; i < palette.size(); ++i) {
      if ((palette[i] & 0xFFFFFF) == (c & 0xFFFFFF)) return static_cast<unsigned>(i);
    }
    return 0u;
  };
  const size_t colorStride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  for (int row = h - 1; row >= 0; --row) {
    Bytes line(colorStride, 0);
    for (int x = 0; x < w; ++x) {
      uint32_t c = argb[static_cast<size_t>(row) * w + x];
      if (bpp == 32) {
        uint32_t v = zeroAlpha ? (c & 0xFFFFFF) : c;
        std::memcpy(&line[static_cast<size_t>(x) * 4], &v, 4);
      } else if (bpp == 24) {
        line[x * 3] = static_cast<uint8_t>(c);
        line[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
        line[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
      } else if (bpp == 8) {
        line[x] = static_cast<uint8_t>(nearest(c));
      } else {
        if (nearest(c)) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  if (withMask) {
    for (int row = h - 1; row >= 0; --row) {
      Bytes line(maskStride, 0);
      for (int x = 0; x < w; ++x) {
        if ((argb[static_cast<size_t>(row) * w + x] >> 24) < 128) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      b.insert(b.end(), line.begin(), line.end());
    }
  }
  return b;
}

struct IconImage {
  int w, h, bpp;
  Bytes data;  // DIB or PNG
};

inline Bytes MakeIco(const std::vector<IconImage>& images) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    b.push_back(static_cast<uint8_t>(image.w >= 256 ? 0 : image.w));
    b.push_back(static_cast<uint8_t>(image.h >= 256 ? 0 : image.h));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(image.bpp));
    Put32(b, static_cast<uint32_t>(image.data.size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) b.insert(b.end(), image.data.begin(), image.data.end());
  return b;
}

// The picture's bytes in a format, through the library's own encoder.
inline Bytes Encoded(CxImage& image, DWORD type) {
  std::vector<BYTE> out;
  image.Encode(out, type);
  return out;
}

// A w x h picture: red in the left half, blue in the right, the top row's
// first pixel white; alpha (when asked) 255 except the last pixel 0.
inline CxImage Sample(int w, int h, bool alpha) {
  CxImage image;
  image.Create(static_cast<DWORD>(w), static_cast<DWORD>(h), alpha ? 32 : 24);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBQUAD c = x < w / 2 ? RGBQUAD{0, 0, 255, 255} : RGBQUAD{255, 0, 0, 255};
      image.SetPixelColor(x, y, c);
    }
  }
  image.SetPixelColor(0, h - 1, RGBQUAD{255, 255, 255, 255});
  if (alpha) image.AlphaSet(w - 1, 0, 0);
  return image;
}

}  // namespace pandrel::test
