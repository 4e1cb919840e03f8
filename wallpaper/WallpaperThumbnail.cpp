/*
 * Turns a picture file into a small JPEG stored next to it. MakeThumbnail filters the path,
 * decodes the picture into a texture, asks ThumbnailCrop which part to draw, and carries the
 * finished canvas through a second texture into a CxImage for saving. An empty path is its only
 * sign of failure to the caller.
 */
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
  // Guards the divisions below; a size without area gets the full rectangle back.
  if (width <= 0 || height <= 0 || thumbWidth <= 0 || thumbHeight <= 0) return crop;
  const float thumbRatio = static_cast<float>(thumbWidth) / static_cast<float>(thumbHeight);
  const float pictureRatio = static_cast<float>(width) / static_cast<float>(height);
  if (thumbRatio < pictureRatio) {
    // The 64-bit product cannot overflow a 32-bit LONG. For 1920 x 1080 and a 150 x 112 thumbnail,
    // 1080 * 150 / 112 gives 1446 columns, so left is 237 and right 1683.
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
  // A dot counts only after the last backslash, so C:\a.b\pic keeps its folder name intact and
  // becomes C:\a.b\pic%Thumb%.jpg.
  const bool hasExtension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  return (hasExtension ? picture.substr(0, dot) : picture) + u"%Thumb%.jpg";
}

std::u16string MakeThumbnail(const std::u16string& picture, LONG thumbWidth, LONG thumbHeight) {
  // Rejecting thumbnail names keeps a scan of the folder from making thumbnails of thumbnails.
  if (!IsPictureFile(picture) || IsThumbnailName(picture)) return {};
  HCANVAS canvas = CreateCanvas(thumbWidth, thumbHeight, nullptr);
  if (!canvas) return {};
  (void)SetCanvasFilter(canvas, PMF_ALPHA);

  SIZE size{};
  // Decoded no larger than the thumbnail needs, so that a screen-sized
  // picture never comes whole beside the ones the desktop shows; at twice
  // its sides at least, so that the smooth scaling still has pixels to
  // average and the cut falls within half a thumbnail pixel.
  HTEXTURE texture = CxImage::LoadTexture(picture.c_str(), thumbWidth * 2, thumbHeight * 2);
  if (texture && GetTextureSize(texture, &size)) {
    // The crop is computed from the decoded texture's size, not the file's, because the source
    // rectangle is in texture pixels.
    const RECT crop = ThumbnailCrop(size.cx, size.cy, thumbWidth, thumbHeight);
    const RECT whole{0, 0, thumbWidth, thumbHeight};
    (void)DrawTextureEx(canvas, &whole, texture, &crop, PMDT_SMOOTH, 255);
    (void)DeleteTexture(texture);
  } else {
    // The texture can exist here when only its size query failed.
    if (texture) (void)DeleteTexture(texture);
    LogWrite(u"WallpaperThumbnail.cpp", __LINE__, u"MakeThumbnail", 3, u"WallpaperHistory",
             u"%s does not decode; its thumbnail stays blank", picture.c_str());
  }

  const std::u16string path = ThumbnailPathOf(picture);
  HTEXTURE drawn = CanvasToTexture(canvas);
  CxImage thumbnail;
  const bool taken = drawn && thumbnail.CreateFromTexture(drawn);
  // Deleted before the check, so a failed conversion releases it too.
  if (drawn) (void)DeleteTexture(drawn);
  if (!taken) return {};
  thumbnail.SetJpegQuality(kJpegQuality);
  if (!thumbnail.Save(path.c_str(), CXIMAGE_FORMAT_JPG)) return {};
  return path;
}
