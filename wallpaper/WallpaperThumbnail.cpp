#include "wallpaper/WallpaperThumbnail.h"

#include "core/Log.h"
#include "imgmill/ximage.h"
#include "pixmill/pixmill.h"
#include "wallpaper/WallpaperFiles.h"

namespace {

constexpr BYTE kJpegQuality = 85;

}  // namespace

RECT ThumbnailCrop(LONG width, LONG height, LONG thumbWidth, LONG thumbHeight) {
  RECT crop{0, 0, width, height};
  if (width <= 0 || height <= 0 || thumbWidth <= 0 || thumbHeight <= 0) return crop;
  const float thumbRatio = static_cast<float>(thumbWidth) / static_cast<float>(thumbHeight);
  const float pictureRatio = static_cast<float>(width) / static_cast<float>(height);
  if (thumbRatio < pictureRatio) {
    const LONG cropWidth = static_cast<LONG>(static_cast<int64_t>(height) * thumbWidth / thumbHeight);
    crop.left = (width - cropWidth) / 2;
    crop.right = crop.left + cropWidth;
  } else if (thumbRatio > pictureRatio) {
    const LONG cropHeight = static_cast<LONG>(static_cast<int64_t>(width) * thumbHeight / thumbWidth);
    crop.top = (height - cropHeight) / 2;
    crop.bottom = crop.top + cropHeight;
  }
  return crop;
}

std::u16string ThumbnailPathOf(const std::u16string& picture) {
  const size_t slash = picture.rfind(u'\\');
  const size_t dot = picture.rfind(u'.');
  const bool hasExtension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  return (hasExtension ? picture.substr(0, dot) : picture) + u"%Thumb%.jpg";
}

std::u16string MakeThumbnail(const std::u16string& picture, LONG thumbWidth, LONG thumbHeight) {
  if (!IsPictureFile(picture) || IsThumbnailName(picture)) return {};
  HCANVAS canvas = CreateCanvas(thumbWidth, thumbHeight, nullptr);
  if (!canvas) return {};
  (void)SetCanvasFilter(canvas, PMF_ALPHA);

  SIZE size{};
  if (HTEXTURE texture = CxImage::LoadTexture(picture.c_str()); texture && GetTextureSize(texture, &size)) {
    // The whole picture scaled so that its crop covers the thumbnail, the
    // rest clipped: drawing a part alone would copy that part first.
    const RECT crop = ThumbnailCrop(size.cx, size.cy, thumbWidth, thumbHeight);
    const double scaleX = static_cast<double>(thumbWidth) / static_cast<double>(crop.right - crop.left);
    const double scaleY = static_cast<double>(thumbHeight) / static_cast<double>(crop.bottom - crop.top);
    const RECT placed{static_cast<LONG>(-crop.left * scaleX), static_cast<LONG>(-crop.top * scaleY),
                      static_cast<LONG>((size.cx - crop.left) * scaleX), static_cast<LONG>((size.cy - crop.top) * scaleY)};
    TEXTUREMODE mode{};
    mode.mode = PMTM_STRETCH;
    (void)SetTextureMode(texture, &mode);
    (void)DrawTexture(canvas, &placed, texture, PMDT_SMOOTH);
    (void)DeleteTexture(texture);
  } else {
    if (texture) (void)DeleteTexture(texture);
    LogWrite(u"WallpaperThumbnail.cpp", __LINE__, u"MakeThumbnail", 3, u"WallpaperHistory",
             u"%s does not decode; its thumbnail stays blank", picture.c_str());
  }

  const std::u16string path = ThumbnailPathOf(picture);
  HTEXTURE drawn = CanvasToTexture(canvas);
  CxImage thumbnail;
  const bool taken = drawn && thumbnail.CreateFromTexture(drawn);
  if (drawn) (void)DeleteTexture(drawn);
  if (!taken) return {};
  thumbnail.SetJpegQuality(kJpegQuality);
  if (!thumbnail.Save(path.c_str(), CXIMAGE_FORMAT_JPG)) return {};
  return path;
}
