// stb's implementations live here, static to this file, so that no other
// library in the process meets their symbols. Only the decoders we need are
// built, from memory only, with our size limit.
#include "Codecs.h"

#include <climits>
#include <cstring>

#include "imgmill/ximage.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS CXIMAGE_MAX_SIDE
#define STBI_MALLOC(size) imgmill::AllocBlock(size)
#define STBI_REALLOC(block, size) imgmill::ReallocBlock(block, size)
#define STBI_FREE(block) imgmill::FreeBlock(block)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
// The resizer checks the sum of its filter weights with assert() before it
// normalizes them; for some sizes (9 pixels to 7 with the triangle filter)
// the sum falls just outside its bounds, and a debug build would abort on a
// good picture. Its checks stay out, as in a release build.
#define STBIR_ASSERT(x) ((void)sizeof(x))

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace imgmill {

bool WithinLimits(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= CXIMAGE_MAX_SIDE && height <= CXIMAGE_MAX_SIDE &&
         width * height <= CXIMAGE_MAX_PIXELS;
}

Format Sniff(const uint8_t* d, size_t n) {
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return Format::Png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Format::Jpeg;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return Format::Gif;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return Format::Bmp;
  // Icon and cursor directories: reserved 0, type 1 or 2, at least one image.
  if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && (d[4] | d[5]) != 0) {
    return Format::Ico;
  }
  return Format::Unknown;
}

const char* FormatName(Format format) {
  switch (format) {
    case Format::Bmp:
      return "BMP";
    case Format::Gif:
      return "GIF";
    case Format::Jpeg:
      return "JPEG";
    case Format::Png:
      return "PNG";
    case Format::Ico:
      return "ICO";
    case Format::Unknown:
      break;
  }
  return "unknown";
}

bool DecodeStb(const uint8_t* data, size_t size, Decoded* out, std::string* error) {
  if (size > 0x7FFFFFFF) {
    *error = "file too large";
    return false;
  }
  if (!ValidateStructure(Sniff(data, size), data, size, error)) return false;
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // The header first: a declared size beyond the limits is refused before
  // anything is allocated for it.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    *error = std::string("unreadable header: ") + stbi_failure_reason();
    return false;
  }
  // A top-down BMP declares its height negative, and the header reader
  // passes it on as it stands.
  if (h < 0 && h != INT_MIN) h = -h;
  if (!WithinLimits(w, h)) {
    *error = "declared size " + std::to_string(w) + " x " + std::to_string(h) + " is beyond the limits";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) {
    *error = std::string("corrupt picture: ") + stbi_failure_reason();
    return false;
  }
  if (!WithinLimits(w, h)) {
    stbi_image_free(pixels);
    *error = "decoded size is beyond the limits";
    return false;
  }
  out->width = w;
  out->height = h;
  // stb's block is one of AllocBlock's (STBI_MALLOC above).
  out->rgba.reset(pixels);
  out->frames = 1;
  return true;
}

namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>* out) {
  out->clear();
  return stbi_write_png_to_func(AppendBytes, out, width, height, channels, pixels, width * channels) != 0 &&
         !out->empty();
}

bool EncodeJpeg(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>* out) {
  out->clear();
  return stbi_write_jpg_to_func(AppendBytes, out, width, height, 3, rgb, quality) != 0 && !out->empty();
}

bool EncodeBmp(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>* out) {
  out->clear();
  return stbi_write_bmp_to_func(AppendBytes, out, width, height, channels, pixels) != 0 && !out->empty();
}

bool ResizeRgba(const uint8_t* in, int width, int height, uint8_t* out, int newWidth, int newHeight, Filter filter) {
  stbir_filter f = filter == Filter::Triangle ? STBIR_FILTER_TRIANGLE : STBIR_FILTER_CATMULLROM;
  // Alpha channel 3, straight: stb weights the colours by alpha itself.
  return stbir_resize_uint8_generic(in, width, height, width * 4, out, newWidth, newHeight, newWidth * 4, 4, 3, 0,
                                    STBIR_EDGE_CLAMP, f, STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

}  // namespace imgmill
