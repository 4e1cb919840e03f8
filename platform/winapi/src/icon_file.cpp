#include "winapi/icon_file.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace winapi::internal {

namespace {

uint32_t U16(std::string_view b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
int32_t S32(std::string_view b, size_t at) { return static_cast<int32_t>(U32(b, at)); }

bool SideOk(int64_t side) { return side >= 1 && side <= kMaxIconFileSide; }

// Pixels of a BITMAPINFOHEADER's image at `pixels`, `height` rows (bottom-up
// unless topDown). Empty on any inconsistency. `mask` (when given) is the AND
// mask after the colour rows.
std::optional<IconPixels> ReadDib(std::string_view bytes, size_t pixels, int width, int height, bool topDown,
                                  int bpp, bool withMask) {
  if (!SideOk(width) || !SideOk(height) || (bpp != 24 && bpp != 32)) return std::nullopt;
  const size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t colourBytes = stride * static_cast<size_t>(height);
  const size_t maskBytes = withMask ? maskStride * static_cast<size_t>(height) : 0;
  if (pixels > bytes.size() || bytes.size() - pixels < colourBytes) return std::nullopt;
  // An icon without its mask still shows: its pixels are all opaque then.
  const bool haveMask = withMask && bytes.size() - pixels - colourBytes >= maskBytes;
  IconPixels out;
  out.width = width;
  out.height = height;
  out.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const int row = topDown ? y : height - 1 - y;
    const size_t line = pixels + stride * static_cast<size_t>(row);
    for (int x = 0; x < width; ++x) {
      const size_t p = line + static_cast<size_t>(x) * static_cast<size_t>(bpp / 8);
      const uint32_t blue = static_cast<uint8_t>(bytes[p]);
      const uint32_t green = static_cast<uint8_t>(bytes[p + 1]);
      const uint32_t red = static_cast<uint8_t>(bytes[p + 2]);
      const uint32_t alpha = bpp == 32 ? static_cast<uint8_t>(bytes[p + 3]) : 0;
      anyAlpha = anyAlpha || alpha != 0;
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          alpha << 24 | red << 16 | green << 8 | blue;
    }
  }
  // Without alpha the mask (or nothing) says which pixels show.
  if (!anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const int row = topDown ? y : height - 1 - y;
      for (int x = 0; x < width; ++x) {
        bool clear = false;
        if (haveMask) {
          const size_t at = pixels + colourBytes + maskStride * static_cast<size_t>(row) + static_cast<size_t>(x) / 8;
          clear = (static_cast<uint8_t>(bytes[at]) & (0x80u >> (x % 8))) != 0;
        }
        uint32_t& pixel = out.argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        pixel = (pixel & 0x00FFFFFFu) | (clear ? 0u : 0xFF000000u);
      }
    }
  }
  return out;
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool IsPng(std::string_view bytes) { return bytes.substr(0, kPngSignature.size()) == kPngSignature; }

// Every chunk's length fits in the bytes that follow it. libpng allocates a
// chunk's claimed length before it reads it; a claim past the end of a PNG
// held in memory is a corrupt file, refused before libpng sees it.
bool ChunksFit(std::string_view bytes) {
  size_t at = kPngSignature.size();
  while (at + 12 <= bytes.size()) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (length > bytes.size() - at - 12) return false;
    if (bytes.substr(at + 4, 4) == "IEND") return true;
    at += 12 + static_cast<size_t>(length);
  }
  return at == bytes.size();
}

// A PNG's pixels through libpng, straight alpha as an icon holds them.
std::optional<IconPixels> DecodePng(std::string_view bytes) {
  if (!ChunksFit(bytes)) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  if (!SideOk(image.width) || !SideOk(image.height)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Blue, green, red, alpha bytes: 0xAARRGGBB in memory order.
  image.format = PNG_FORMAT_BGRA;
  IconPixels out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  // It frees the image whether it succeeds or not.
  if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) return std::nullopt;
  return out;
}

std::optional<IconPixels> DecodeIco(std::string_view bytes) {
  if (bytes.size() < 6 || U16(bytes, 0) != 0 || U16(bytes, 2) != 1) return std::nullopt;
  const size_t count = U16(bytes, 4);
  if (count == 0 || bytes.size() < 6 + 16 * count) return std::nullopt;
  // The largest image, the first of equal ones.
  size_t best = count;
  uint32_t bestSide = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    const uint32_t w = static_cast<uint8_t>(bytes[entry]) == 0 ? 256 : static_cast<uint8_t>(bytes[entry]);
    const uint32_t h = static_cast<uint8_t>(bytes[entry + 1]) == 0 ? 256 : static_cast<uint8_t>(bytes[entry + 1]);
    if (std::max(w, h) > bestSide) {
      bestSide = std::max(w, h);
      best = i;
    }
  }
  const size_t entry = 6 + 16 * best;
  const size_t size = U32(bytes, entry + 8);
  const size_t offset = U32(bytes, entry + 12);
  if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
  const std::string_view image = bytes.substr(offset, size);
  if (IsPng(image)) return DecodePng(image);
  if (size < 40) return std::nullopt;
  if (U32(image, 0) < 40 || U32(image, 0) > size) return std::nullopt;
  const int32_t width = S32(image, 4);
  const int32_t doubled = S32(image, 8);
  if (U16(image, 12) != 1 || U32(image, 16) != 0 || doubled <= 0 || doubled % 2 != 0) return std::nullopt;
  return ReadDib(image, U32(image, 0), width, doubled / 2, false, static_cast<int>(U16(image, 14)), true);
}

std::optional<IconPixels> DecodeBmp(std::string_view bytes) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const size_t pixels = U32(bytes, 10);
  const uint32_t header = U32(bytes, 14);
  if (header < 40 || header > bytes.size() - 14) return std::nullopt;
  const int32_t width = S32(bytes, 18);
  const int32_t height = S32(bytes, 22);
  if (U16(bytes, 26) != 1 || U32(bytes, 30) != 0 || height == INT32_MIN) return std::nullopt;
  return ReadDib(bytes, pixels, width, height < 0 ? -height : height, height < 0, static_cast<int>(U16(bytes, 28)),
                 false);
}

}  // namespace

std::optional<IconPixels> DecodeIconFile(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
  if (IsPng(bytes)) return DecodePng(bytes);
  return DecodeIco(bytes);
}

IconPixels ScaleIconPixels(const IconPixels& source, int size) {
  IconPixels out;
  out.width = size;
  out.height = size;
  out.argb.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  if (source.width <= 0 || source.height <= 0 || size <= 0) return out;
  for (int y = 0; y < size; ++y) {
    const int y0 = y * source.height / size;
    const int y1 = std::max(y0 + 1, (y + 1) * source.height / size);
    for (int x = 0; x < size; ++x) {
      const int x0 = x * source.width / size;
      const int x1 = std::max(x0 + 1, (x + 1) * source.width / size);
      uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t p = source.argb[static_cast<size_t>(sy) * static_cast<size_t>(source.width) +
                                         static_cast<size_t>(sx)];
          const uint32_t alpha = p >> 24;
          a += alpha;
          r += ((p >> 16) & 0xFF) * alpha;
          g += ((p >> 8) & 0xFF) * alpha;
          b += (p & 0xFF) * alpha;
          ++n;
        }
      }
      if (a == 0) continue;
      const uint32_t alpha = static_cast<uint32_t>(a / n);
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
          alpha << 24 | static_cast<uint32_t>(r / a) << 16 | static_cast<uint32_t>(g / a) << 8 |
          static_cast<uint32_t>(b / a);
    }
  }
  return out;
}

}  // namespace winapi::internal
