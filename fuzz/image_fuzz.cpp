// Pictures: any bytes decoded as whatever format they claim, then as each
// format in turn, every icon image, a resample, and the framework's reading
// of the size from the header.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "FuzzRoot.h"
#include "Resources.h"
#include "imgmill/ximage.h"
#include "pixmill/pixmill.h"

namespace {

constexpr long kMaxFrames = 4;
// Resampling a picture of many megapixels takes long and finds nothing a
// small one does not; the decoders see every size.
constexpr DWORD kMaxExercised = 512 * 512;

void Exercise(CxImage& image) {
  if (!image.IsValid() || image.GetWidth() * image.GetHeight() > kMaxExercised) return;
  (void)image.GetPixelColor(0, 0);
  (void)image.GetPixelColor(static_cast<long>(image.GetWidth()) - 1, static_cast<long>(image.GetHeight()) - 1);
  CxImage small;
  (void)image.Resample(7, 5, 0, &small);
  (void)image.Resample(3, 9, 2, &small);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const auto length = static_cast<DWORD>(size);
  {
    CxImage image;
    if (image.Decode(data, length, CXIMAGE_FORMAT_UNKNOWN)) Exercise(image);
    if (image.GetType() == CXIMAGE_FORMAT_ICO) {
      for (long frame = 0; frame < image.GetNumFrames() && frame < kMaxFrames; ++frame) {
        CxImage icon;
        icon.SetFrame(frame);
        if (icon.Decode(data, length, CXIMAGE_FORMAT_ICO)) Exercise(icon);
      }
    }
  }
  for (DWORD type = CXIMAGE_FORMAT_BMP; type < CMAX_IMAGE_FORMATS; ++type) {
    CxImage image;
    (void)image.Decode(data, length, type);
  }
  // JPEG and PNG files again through the reduced decoders of thumbnails,
  // which read a file.
  const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
  if (jpeg || png) {
    static const std::filesystem::path file = pandrel::fuzz::HostPath(u"C:\\fuzz\\picture");
    if (pandrel::fuzz::WriteFile(file, data, size)) {
      for (const auto& [w, h] : {std::pair{64, 48}, std::pair{1, 1}}) {
        if (HTEXTURE texture = CxImage::LoadTexture(u"C:\\fuzz\\picture", w, h)) (void)DeleteTexture(texture);
      }
    }
  }
  if (auto picture = uikit::PictureSizeOfBytes(data, size)) {
    volatile LONG area = picture->cx ^ picture->cy;
    (void)area;
  }
  return 0;
}
