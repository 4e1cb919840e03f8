// The bytes of a small picture file, as a web server sends a picture: tests
// of downloads that must decode as pictures serve these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imgmill/ximage.h"

namespace pandrel::test {

// A 16 x 16 picture in the format; `shade` colours it, so that pictures of
// different shades differ in their bytes.
inline std::string PictureBytes(uint8_t shade = 0, DWORD format = CXIMAGE_FORMAT_PNG) {
  CxImage picture;
  picture.Create(16, 16, 24);
  for (long y = 0; y < 16; ++y) {
    for (long x = 0; x < 16; ++x) picture.SetPixelColor(x, y, RGBQUAD{shade, static_cast<BYTE>(x * 16), 80, 0});
  }
  std::vector<BYTE> bytes;
  picture.Encode(bytes, format);
  return std::string(bytes.begin(), bytes.end());
}

// A picture whose bytes belong to a text (a request's path, say).
inline std::string PictureBytesOf(const std::string& text) {
  uint8_t shade = 0;
  for (char c : text) shade = static_cast<uint8_t>(shade * 31 + static_cast<uint8_t>(c));
  return PictureBytes(shade);
}

}  // namespace pandrel::test
