// Pictures decoded at a fraction of their size: JPEG files by the JPEG
// library itself, which scales in the transform, PNG files a row at a time
// into blocks averaged as they come. A thumbnail of a screen-sized picture
// never needs the picture's pixels.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <algorithm>

// The platform's types name INT32 already: jmorecfg.h skips its own.
#define XMD_H
#include <jpeglib.h>
#include <png.h>

#include "Codecs.h"
#include "imgmill/ximage.h"

namespace imgmill {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings (a corrupt restart marker, extra bytes) decode on, as stb does.
void OnMessage(j_common_ptr, int) {}

// The reduction of a side: rounded up, so that the last block may be short.
uint32_t Reduced(uint32_t side, unsigned denominator) { return (side + denominator - 1) / denominator; }

// The largest of 1/8, 1/4, 1/2 that keeps both sides at least the asked
// ones; 1 when none does.
unsigned ReductionFor(JDIMENSION width, JDIMENSION height, int minWidth, int minHeight) {
  for (unsigned denominator : {8u, 4u, 2u}) {
    const JDIMENSION w = Reduced(width, denominator);
    const JDIMENSION h = Reduced(height, denominator);
    if (static_cast<int64_t>(w) >= minWidth && static_cast<int64_t>(h) >= minHeight) return denominator;
  }
  return 1;
}

// Kept apart from the caller's objects: nothing with a destructor lives
// between setjmp and a longjmp out of the library.
bool DecompressJpeg(const uint8_t* data, size_t size, int minWidth, int minHeight, Decoded* out, bool* unsupported,
                char* message) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  ErrorManager errors;
  std::memset(&errors, 0, sizeof errors);
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.emit_message = OnMessage;
  uint8_t* volatile block = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    FreeBlock(block);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  (void)jpeg_read_header(&info, TRUE);
  if (!WithinLimits(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    std::snprintf(message, JMSG_LENGTH_MAX, "declared size %u x %u is beyond the limits", info.image_width,
                  info.image_height);
    return false;
  }
  // Four-channel files (CMYK) go to the whole-picture decoder.
  if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
      info.jpeg_color_space != JCS_RGB) {
    jpeg_destroy_decompress(&info);
    *unsupported = true;
    return false;
  }
  info.scale_num = 1;
  info.scale_denom = ReductionFor(info.image_width, info.image_height, minWidth, minHeight);
  info.out_color_space = JCS_EXT_RGBA;
  (void)jpeg_start_decompress(&info);
  const size_t stride = static_cast<size_t>(info.output_width) * 4;
  block = static_cast<uint8_t*>(AllocBlock(stride * info.output_height));
  if (!block) {
    jpeg_destroy_decompress(&info);
    std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = block + stride * info.output_scanline;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
  }
  // A file that ends early keeps the rows it had; the rest stay grey, as
  // the whole-picture decoder leaves them.
  for (JDIMENSION y = info.output_scanline; y < info.output_height; ++y) {
    std::memset(block + stride * y, 0x80, stride);
    for (size_t x = 3; x < stride; x += 4) block[stride * y + x] = 0xFF;
  }
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
  out->rgba.reset(block);
  out->frames = 1;
  return true;
}


struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadPng(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "the file ends early");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

void OnPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), JMSG_LENGTH_MAX, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// One output row from the sums of a band of rows: alpha-weighted, so that
// transparent pixels lend no colour.
void EmitRow(const uint64_t* sums, uint32_t width, uint32_t count, uint8_t* out) {
  for (uint32_t x = 0; x < width; ++x, sums += 5, out += 4) {
    const uint64_t pixels = sums[4];
    const uint64_t alpha = sums[3];
    if (pixels == 0 || alpha == 0) {
      std::memset(out, 0, 4);
      continue;
    }
    out[0] = static_cast<uint8_t>((sums[0] + alpha / 2) / alpha);
    out[1] = static_cast<uint8_t>((sums[1] + alpha / 2) / alpha);
    out[2] = static_cast<uint8_t>((sums[2] + alpha / 2) / alpha);
    out[3] = static_cast<uint8_t>((alpha + pixels / 2) / pixels);
  }
  (void)count;
}

// As DecompressJpeg: nothing with a destructor between setjmp and the
// library's longjmp. Interlaced files go to the whole-picture decoder.
bool DecompressPng(const uint8_t* data, size_t size, int minWidth, int minHeight, Decoded* out, bool* unsupported,
                   char* message) {
  PngSource source{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, OnPngWarning);
  if (!png) {
    std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  uint8_t* volatile block = nullptr;
  uint8_t* volatile row = nullptr;
  uint64_t* volatile sums = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    FreeBlock(block);
    FreeBlock(row);
    FreeBlock(sums);
    if (!info) std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
    return false;
  }
  png_set_read_fn(png, &source, ReadPng);
  png_set_user_limits(png, CXIMAGE_MAX_SIDE, CXIMAGE_MAX_SIDE);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!WithinLimits(width, height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::snprintf(message, JMSG_LENGTH_MAX, "declared size %u x %u is beyond the limits", width, height);
    return false;
  }
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    *unsupported = true;
    return false;
  }
  // Every file as eight-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");

  const unsigned denominator = ReductionFor(width, height, minWidth, minHeight);
  const uint32_t outWidth = Reduced(width, denominator);
  const uint32_t outHeight = Reduced(height, denominator);
  block = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(outWidth) * outHeight * 4));
  row = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(width) * 4));
  sums = static_cast<uint64_t*>(AllocBlock(static_cast<size_t>(outWidth) * 5 * sizeof(uint64_t)));
  if (!block || !row || !sums) png_error(png, "out of memory");
  for (uint32_t band = 0; band < outHeight; ++band) {
    std::memset(sums, 0, static_cast<size_t>(outWidth) * 5 * sizeof(uint64_t));
    const uint32_t first = band * denominator;
    const uint32_t count = std::min<uint32_t>(denominator, height - first);
    for (uint32_t r = 0; r < count; ++r) {
      png_read_row(png, row, nullptr);
      const uint8_t* p = row;
      for (uint32_t x = 0; x < width; ++x, p += 4) {
        uint64_t* s = sums + static_cast<size_t>(x / denominator) * 5;
        const uint64_t a = p[3];
        s[0] += p[0] * a;
        s[1] += p[1] * a;
        s[2] += p[2] * a;
        s[3] += a;
        s[4] += 1;
      }
    }
    EmitRow(sums, outWidth, count, block + static_cast<size_t>(band) * outWidth * 4);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  FreeBlock(row);
  FreeBlock(sums);
  out->width = static_cast<int>(outWidth);
  out->height = static_cast<int>(outHeight);
  out->rgba.reset(block);
  out->frames = 1;
  return true;
}

}  // namespace

bool DecodeReduced(Format format, const uint8_t* data, size_t size, int minWidth, int minHeight, Decoded* out,
                   std::string* error) {
  if (format != Format::Jpeg && format != Format::Png) return DecodeStb(data, size, out, error);
  if (!ValidateStructure(format, data, size, error)) return false;
  bool unsupported = false;
  char message[JMSG_LENGTH_MAX] = {};
  const bool decoded = format == Format::Jpeg
                           ? DecompressJpeg(data, size, minWidth, minHeight, out, &unsupported, message)
                           : DecompressPng(data, size, minWidth, minHeight, out, &unsupported, message);
  if (decoded) return true;
  if (unsupported) return DecodeStb(data, size, out, error);
  *error = std::string("corrupt picture: ") + message;
  return false;
}

}  // namespace imgmill
