// Checks of a file's structure before stb decodes it. stb fills what is
// missing from a truncated BMP or GIF with zeros and reports success, its
// JPEG reader (2.27) writes past its Huffman tables when a table declares
// more than 256 codes, and its PNG reader grows its buffer to whatever length
// a chunk declares before it reads the chunk (gigabytes for a file of a few
// hundred bytes); these checks refuse such files first.
#include <cstring>
#include <string>

#include "Codecs.h"

namespace imgmill {
namespace {

bool Fail(std::string* error, const char* text) {
  *error = text;
  return false;
}

uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (p[2] << 8) | p[3];
}

// Every chunk before the end chunk lies inside the file with its checksum.
// A file cut between two chunks is left for stb to refuse.
bool ValidatePng(const uint8_t* d, size_t n, std::string* error) {
  size_t p = 8;  // after the signature
  while (p + 8 <= n) {
    if (std::memcmp(d + p + 4, "IEND", 4) == 0) return true;
    const uint64_t length = Be32(d + p);
    if (length + 12 > n - p) return Fail(error, "PNG chunk runs past the end");
    p += 12 + static_cast<size_t>(length);
  }
  return true;
}

// A scan may only use Huffman tables defined before it: stb keeps its
// tables in memory it never clears, and a table the file does not define
// would be read as whatever that memory held.
bool ScanTablesDefined(const uint8_t* d, size_t p, size_t length, bool progressive, const bool defined[2][4],
                       std::string* error) {
  if (length < 3) return Fail(error, "JPEG scan header cut short");
  const size_t components = d[p + 2];
  if (length < 2 + 1 + 2 * components + 3) return Fail(error, "JPEG scan header cut short");
  // A progressive scan of the first coefficient needs DC tables only, any
  // other progressive scan AC tables only; a sequential scan needs both.
  const uint8_t start = d[p + 3 + 2 * components];
  const bool needsDc = !progressive || start == 0;
  const bool needsAc = !progressive || start != 0;
  for (size_t i = 0; i < components; ++i) {
    const uint8_t tables = d[p + 4 + 2 * i];
    if ((needsDc && (tables >> 4 > 3 || !defined[0][tables >> 4])) ||
        (needsAc && ((tables & 15) > 3 || !defined[1][tables & 15]))) {
      return Fail(error, "JPEG scan uses a Huffman table the file does not define");
    }
  }
  return true;
}

bool ValidateJpeg(const uint8_t* d, size_t n, std::string* error) {
  size_t p = 2;  // after SOI
  bool progressive = false;
  bool defined[2][4] = {};  // [DC, AC][table]
  for (;;) {
    if (p >= n) return Fail(error, "JPEG ends before its end marker");
    if (d[p] != 0xFF) return Fail(error, "JPEG segment without a marker");
    while (p < n && d[p] == 0xFF) ++p;  // fill bytes
    if (p >= n) return Fail(error, "JPEG ends in a marker");
    const uint8_t marker = d[p++];
    if (marker == 0xD9) return true;  // EOI
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (p + 2 > n) return Fail(error, "JPEG ends in a segment length");
    const size_t length = (static_cast<size_t>(d[p]) << 8) | d[p + 1];
    if (length < 2) return Fail(error, "JPEG segment of a bad length");
    if (p + length > n) return Fail(error, "JPEG segment runs past the end");
    if (marker == 0xC4) {
      size_t q = p + 2;
      const size_t end = p + length;
      while (q < end) {
        if (q + 17 > end) return Fail(error, "JPEG Huffman table cut short");
        size_t codes = 0;
        for (int i = 1; i <= 16; ++i) codes += d[q + i];
        if (codes > 256) return Fail(error, "JPEG Huffman table of more than 256 codes");
        const uint8_t kind = d[q] >> 4;
        const uint8_t table = d[q] & 15;
        if (kind < 2 && table < 4) defined[kind][table] = true;
        q += 17 + codes;
        if (q > end) return Fail(error, "JPEG Huffman table cut short");
      }
    }
    if (marker == 0xC2) progressive = true;
    if (marker == 0xDA && !ScanTablesDefined(d, p, length, progressive, defined, error)) return false;
    p += length;
    if (marker == 0xDA) {
      // Entropy-coded data up to the next marker (FF 00 is a stuffed FF,
      // FF D0..D7 a restart).
      while (p + 1 < n && !(d[p] == 0xFF && d[p + 1] != 0x00 && (d[p + 1] < 0xD0 || d[p + 1] > 0xD7))) ++p;
      if (p + 1 >= n) return Fail(error, "JPEG ends in its image data");
    }
  }
}

bool SkipSubBlocks(const uint8_t* d, size_t n, size_t* p) {
  for (;;) {
    if (*p >= n) return false;
    const size_t length = d[(*p)++];
    if (length == 0) return true;
    *p += length;
    if (*p > n) return false;
  }
}

bool ValidateGif(const uint8_t* d, size_t n, std::string* error) {
  if (n < 13) return Fail(error, "GIF shorter than its header");
  size_t p = 13;
  if (d[10] & 0x80) p += 3u * (2u << (d[10] & 7));
  for (;;) {
    if (p >= n) return Fail(error, "GIF ends before its first image");
    const uint8_t block = d[p++];
    if (block == 0x21) {
      if (p >= n) return Fail(error, "GIF ends in an extension");
      ++p;  // label
      if (!SkipSubBlocks(d, n, &p)) return Fail(error, "GIF extension cut short");
    } else if (block == 0x2C) {
      if (p + 9 > n) return Fail(error, "GIF image descriptor cut short");
      const uint8_t flags = d[p + 8];
      p += 9;
      if (flags & 0x80) p += 3u * (2u << (flags & 7));
      if (p >= n) return Fail(error, "GIF ends before its image data");
      const uint8_t codeSize = d[p++];
      if (codeSize < 1 || codeSize > 11) return Fail(error, "GIF image of a bad code size");
      if (!SkipSubBlocks(d, n, &p)) return Fail(error, "GIF image data cut short");
      return true;
    } else {
      return Fail(error, block == 0x3B ? "GIF without an image" : "GIF block of an unknown kind");
    }
  }
}

bool ValidateBmp(const uint8_t* d, size_t n, std::string* error) {
  if (n < 26) return Fail(error, "BMP shorter than its headers");
  const uint32_t offset = Le32(d + 10);
  const uint32_t headerSize = Le32(d + 14);
  int64_t width, height;
  uint32_t bpp, compression = 0;
  if (headerSize == 12) {
    width = Le16(d + 18);
    height = static_cast<int16_t>(Le16(d + 20));
    bpp = Le16(d + 24);
  } else {
    if (n < 14 + 40) return Fail(error, "BMP shorter than its headers");
    width = static_cast<int32_t>(Le32(d + 18));
    height = static_cast<int32_t>(Le32(d + 22));
    bpp = Le16(d + 28);
    compression = Le32(d + 30);
  }
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || bpp == 0 || bpp > 32) return Fail(error, "BMP of a bad size or depth");
  // Uncompressed and bit-field pixels are all stb reads, and their size is
  // known from the header. stb refuses the other kinds, except a value of
  // 2^31 or more, which it reads as a signed number and takes for
  // uncompressed pixels that are not there.
  if (compression != 0 && compression != 3 && compression != 6) {
    return Fail(error, "BMP of a compression that is not read");
  }
  const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  if (offset > n || stride * static_cast<uint64_t>(height) > n - offset) {
    return Fail(error, "BMP pixels cut short");
  }
  return true;
}

}  // namespace

bool ValidateStructure(Format format, const uint8_t* data, size_t size, std::string* error) {
  switch (format) {
    case Format::Jpeg:
      return ValidateJpeg(data, size, error);
    case Format::Gif:
      return ValidateGif(data, size, error);
    case Format::Bmp:
      return ValidateBmp(data, size, error);
    case Format::Png:
      return ValidatePng(data, size, error);
    default:
      return true;
  }
}

}  // namespace imgmill
