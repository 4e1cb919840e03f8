#include "frame/WallpaperFit.h"

#include <algorithm>

#include "winapi/wcrt.h"

namespace {

bool EndsWithNoCase(LPCWSTR text, size_t length, LPCWSTR ending) {
  size_t endingLength = wcslen(ending);
  if (length < endingLength) return false;
  return _wcsicmp(text + length - endingLength, ending) == 0;
}

}  // namespace

WallpaperMediaKind MediaKindOfPath(LPCWSTR path) {
  if (!path) return WallpaperMediaKind::Picture;
  size_t length = wcslen(path);
  if (EndsWithNoCase(path, length, u".swf")) return WallpaperMediaKind::Flash;
  if (EndsWithNoCase(path, length, u".gif")) return WallpaperMediaKind::Gif;
  return WallpaperMediaKind::Picture;
}

CoverFit CoverFitOf(int pictureWidth, int pictureHeight, int hostWidth, int hostHeight) {
  CoverFit fit;
  if (hostWidth <= 0 || hostHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
    fit.scaledWidth = std::max(hostWidth, 0);
    fit.scaledHeight = std::max(hostHeight, 0);
    fit.kept = RECT{0, 0, fit.scaledWidth, fit.scaledHeight};
    return fit;
  }
  // Single precision, as the ratios have always been computed.
  const float rx = static_cast<float>(pictureWidth) / static_cast<float>(hostWidth);
  const float ry = static_cast<float>(pictureHeight) / static_cast<float>(hostHeight);
  if (ry >= rx) {
    // Relatively taller: full width, the top and bottom are cut.
    fit.scaledWidth = hostWidth;
    fit.scaledHeight = std::max(static_cast<int>(static_cast<float>(pictureHeight) / rx), hostHeight);
    const int cut = (fit.scaledHeight - hostHeight) / 2;
    fit.kept = RECT{0, cut, hostWidth, cut + hostHeight};
  } else {
    // Relatively wider: full height, the sides are cut.
    fit.scaledHeight = hostHeight;
    fit.scaledWidth = std::max(static_cast<int>(static_cast<float>(pictureWidth) / ry), hostWidth);
    const int cut = (fit.scaledWidth - hostWidth) / 2;
    fit.kept = RECT{cut, 0, cut + hostWidth, hostHeight};
  }
  return fit;
}

MoviePlacement PlaceMovie(int movieWidth, int movieHeight, int hostWidth, int hostHeight) {
  MoviePlacement placement;
  placement.width = movieWidth;
  placement.height = movieHeight;
  if (movieWidth <= 0 || movieHeight <= 0) {
    placement.width = hostWidth;
    placement.height = hostHeight;
  }
  placement.x = (hostWidth - placement.width) / 2;
  placement.y = (hostHeight - placement.height) / 2;
  return placement;
}
