// The picture formats: detection, decoding to straight RGBA rows, and the
// encoders, over stb (PNG, JPEG, BMP, GIF) and our own icon reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Blocks.h"

namespace imgmill {

enum class Format { Unknown, Bmp, Gif, Jpeg, Png, Ico };

// By the first bytes; Unknown when none matches.
Format Sniff(const uint8_t* data, size_t size);
const char* FormatName(Format format);

struct Decoded {
  int width = 0;
  int height = 0;
  // Straight alpha, top row first: width * height * 4 bytes in a block of
  // Blocks.h, the decoder's own, handed over without a copy.
  std::unique_ptr<uint8_t[], BlockFree> rgba;
  int frames = 1;  // images in the file (icons)
};

// Refuses truncated or malformed JPEG, GIF and BMP files that stb would
// decode anyway (or overrun on), and PNG files whose chunks claim more bytes
// than there are; true for the other formats.
bool ValidateStructure(Format format, const uint8_t* data, size_t size, std::string* error);

// Refuses pictures beyond the size limits before allocating them, and
// checks the structure first. On failure, *error says why.
bool DecodeStb(const uint8_t* data, size_t size, Decoded* out, std::string* error);
// A JPEG or PNG file decoded at 1/8, 1/4 or 1/2 of its size, the smallest
// that keeps both sides at least minWidth x minHeight (whole when none does),
// each block of PNG pixels averaged by alpha so that transparent pixels lend
// no colour; checked as DecodeStb checks. Interlaced PNG, four-channel JPEG
// and the other formats go to DecodeStb whole.
bool DecodeReduced(Format format, const uint8_t* data, size_t size, int minWidth, int minHeight, Decoded* out,
                   std::string* error);
// frame -1: the largest, deepest image.
bool DecodeIco(const uint8_t* data, size_t size, long frame, Decoded* out, std::string* error);

// rgba straight, top row first; channels 3 (RGB) or 4 (RGBA).
bool EncodePng(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>* out);
bool EncodeJpeg(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>* out);
bool EncodeBmp(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>* out);

enum class Filter { Triangle, CatmullRom };
// Straight RGBA to straight RGBA of another size; alpha-weighted so that
// transparent pixels do not bleed their colour.
bool ResizeRgba(const uint8_t* in, int width, int height, uint8_t* out, int newWidth, int newHeight, Filter filter);

bool WithinLimits(int64_t width, int64_t height);

}  // namespace imgmill
