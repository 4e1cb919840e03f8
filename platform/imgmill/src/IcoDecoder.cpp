// Icon (and cursor) files: a directory of images, each a PNG or a DIB whose
// colour rows are followed by a one-bit AND mask. stb reads no icons, so the
// directory and the DIBs are read here; PNG images go to stb.
#include <algorithm>
#include <cstring>

#include "Codecs.h"

namespace imgmill {
namespace {

// Icons are small; anything larger in an icon file is a broken file.
constexpr int kMaxIconSide = 1024;
constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;

// Bytes are joined one by one, low byte first, so p needs no alignment and the host's byte order
// does not matter.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more shifted by
  // 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

struct Entry {
  int width;  // from the directory (0 means 256)
  int height;
  int bpp;
  // Size and offset are kept as the file gives them; DecodeIco checks them only for the entry it
  // chooses.
  uint32_t size;
  uint32_t offset;
};

// Returns false in every case, so a caller can set the message and give up in one statement. error
// must not be null.
bool Fail(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

// A DIB image of an icon: BITMAPINFOHEADER, palette, colour rows, AND mask.
bool DecodeDib(const uint8_t* data, size_t size, Decoded* out, std::string* error) {
  // The fixed fields read below end at byte 36, so this check has to come before them.
  if (size < 40) return Fail(error, "icon image shorter than its header");
  const uint32_t headerSize = U32(data);
  const int32_t width = I32(data + 4);
  const int32_t doubleHeight = I32(data + 8);
  const uint16_t planes = U16(data + 12);
  const uint16_t bpp = U16(data + 14);
  const uint32_t compression = U32(data + 16);
  uint32_t colorsUsed = U32(data + 32);
  if (headerSize < 40 || headerSize > size) return Fail(error, "icon image header of a bad size");
  // Negative heights are refused here too. The limits also keep the strides and offsets below
  // small enough not to overflow.
  if (width < 1 || width > kMaxIconSide || doubleHeight < 2 || doubleHeight > 2 * kMaxIconSide) {
    return Fail(error, "icon image of a bad size " + std::to_string(width) + " x " + std::to_string(doubleHeight));
  }
  if (planes > 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
    return Fail(error, "icon image of " + std::to_string(bpp) + " bits per pixel");
  }
  if (compression != 0 && !(compression == 3 && bpp == 32)) {
    return Fail(error, "compressed icon image (" + std::to_string(compression) + ")");
  }
  // The header's height counts the colour rows and the mask rows together: 64 means a picture 32
  // high. An odd value rounds down.
  const int height = doubleHeight / 2;
  size_t paletteEntries = 0;
  if (bpp <= 8) {
    const uint32_t most = 1u << bpp;
    // A count of zero or one too large means a full palette: 16 entries at 4 bits, 256 at 8 bits.
    paletteEntries = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
  }
  // BI_BITFIELDS masks follow a plain 40-byte header; larger headers hold them.
  const size_t paletteOffset = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
  const size_t colorOffset = paletteOffset + paletteEntries * 4;
  // Rows are padded to four bytes: 17 pixels at 24 bits take 51 bytes and are stored in 52. The
  // mask follows the same rule at one bit per pixel, so 33 pixels take 8 bytes.
  const size_t colorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t maskOffset = colorOffset + colorStride * height;
  // The colours lie after the palette, so this one check covers the reads of both.
  if (maskOffset > size) return Fail(error, "icon image truncated in its colours");
  // Some 32-bit images leave the mask out; their alpha says everything.
  const bool hasMask = maskOffset + maskStride * height <= size;
  if (!hasMask && bpp != 32) return Fail(error, "icon image truncated in its mask");

  out->width = width;
  out->height = height;
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  out->rgba.reset(static_cast<uint8_t*>(AllocBlock(bytes)));
  if (!out->rgba) return Fail(error, "no memory for the icon image");
  std::memset(out->rgba.get(), 0, bytes);
  const uint8_t* palette = data + paletteOffset;
  bool anyAlpha = false;
  for (int row = 0; row < height; ++row) {
    // DIB rows run bottom up.
    const uint8_t* src = data + colorOffset + colorStride * static_cast<size_t>(height - 1 - row);
    uint8_t* dst = out->rgba.get() + static_cast<size_t>(row) * width * 4;
    for (int x = 0; x < width; ++x, dst += 4) {
      uint8_t b = 0, g = 0, r = 0, a = 255;
      if (bpp == 32) {
        b = src[x * 4];
        g = src[x * 4 + 1];
        r = src[x * 4 + 2];
        a = src[x * 4 + 3];
        // Gathered over the whole picture, which is why the mask is applied in a second pass: one
        // non-zero alpha in the last row still changes the choice.
        anyAlpha = anyAlpha || a != 0;
      } else if (bpp == 24) {
        b = src[x * 3];
        g = src[x * 3 + 1];
        r = src[x * 3 + 2];
      } else {
        const size_t bit = static_cast<size_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 0, the low half of the byte.
        const unsigned shift = 8 - bpp - (bit % 8);
        const unsigned index = (src[bit / 8] >> shift) & ((1u << bpp) - 1);
        // A pixel that points past a shortened palette stays opaque black instead of reading
        // colour rows as palette.
        if (index < paletteEntries) {
          b = palette[index * 4];
          g = palette[index * 4 + 1];
          r = palette[index * 4 + 2];
        }
      }
      dst[0] = r;
      dst[1] = g;
      dst[2] = b;
      dst[3] = a;
    }
  }
  // The AND mask decides transparency, except for 32-bit images that carry
  // alpha of their own.
  const bool useMask = hasMask && (bpp != 32 || !anyAlpha);
  for (int row = 0; row < height; ++row) {
    const uint8_t* mask = hasMask ? data + maskOffset + maskStride * static_cast<size_t>(height - 1 - row) : nullptr;
    uint8_t* dst = out->rgba.get() + static_cast<size_t>(row) * width * 4;
    for (int x = 0; x < width; ++x, dst += 4) {
      if (useMask) {
        const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
        dst[3] = transparent ? 0 : 255;
      } else if (bpp == 32 && !anyAlpha) {
        dst[3] = 255;
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeIco(const uint8_t* data, size_t size, long frame, Decoded* out, std::string* error) {
  if (size < kDirectorySize) return Fail(error, "icon file shorter than its directory");
  const int count = U16(data + 4);
  if (count == 0) return Fail(error, "icon file without images");
  // Checked before any entry is read: three images need 6 + 3 * 16 = 54 bytes.
  if (kDirectorySize + kEntrySize * static_cast<size_t>(count) > size) {
    return Fail(error, "icon directory of " + std::to_string(count) + " images is truncated");
  }
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = data + kDirectorySize + kEntrySize * static_cast<size_t>(i);
    Entry entry{e[0] ? e[0] : 256, e[1] ? e[1] : 256, U16(e + 6), U32(e + 8), U32(e + 12)};
    entries.push_back(entry);
  }
  size_t chosen = 0;
  // A negative frame asks for the best image: the largest area, then the most bits per pixel. On a
  // full tie the earlier entry stays.
  if (frame >= 0) {
    if (frame >= count) return Fail(error, "icon file has no image " + std::to_string(frame));
    chosen = static_cast<size_t>(frame);
  } else {
    for (size_t i = 1; i < entries.size(); ++i) {
      const Entry& a = entries[i];
      const Entry& b = entries[chosen];
      const long areaA = static_cast<long>(a.width) * a.height;
      const long areaB = static_cast<long>(b.width) * b.height;
      if (areaA > areaB || (areaA == areaB && a.bpp > b.bpp)) chosen = i;
    }
  }
  const Entry& entry = entries[chosen];
  // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids the
  // overflow that offset plus size could have in 32 bits.
  if (entry.offset >= size || entry.size == 0 || entry.size > size - entry.offset) {
    return Fail(error, "icon image " + std::to_string(chosen) + " lies outside the file");
  }
  const uint8_t* image = data + entry.offset;
  bool ok;
  if (Sniff(image, entry.size) == Format::Png) {
    ok = DecodeStb(image, entry.size, out, error);
    // The directory's sizes serve only to choose an image, so the limit is applied to the size the
    // PNG really decoded to. DecodeDib checks its own header.
    if (ok && (out->width > kMaxIconSide || out->height > kMaxIconSide)) {
      ok = Fail(error, "icon image larger than an icon");
    }
  } else {
    ok = DecodeDib(image, entry.size, out, error);
  }
  if (!ok) return false;
  // Counts the directory's images, not the one decoded, and is set last so that it replaces any
  // count left by the decoder.
  out->frames = count;
  return true;
}

}  // namespace imgmill
