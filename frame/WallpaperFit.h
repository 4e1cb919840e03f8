// The arithmetic of the wallpaper: which kind of media a path is, the slide
// show's interval, the picture's cover-and-crop fit and the centring of a
// Flash movie. Plain functions, tested alone.
#pragma once

#include <cstdint>

#include "winapi/types.h"

enum class WallpaperMediaKind : uint32_t {
  Picture = 0,
  Gif = 1,
  Flash = 2,
};

// By the path's ending, compared in lower case: ".swf" is Flash, else ".gif"
// is a GIF, everything else a picture. Only the ending counts, so a folder
// named "x.swf" holding a JPEG gives a picture. Null is a picture.
WallpaperMediaKind MediaKindOfPath(LPCWSTR path);

// The slide timer's interval: the requested milliseconds, raised to 10000
// when smaller (negative values included).
inline constexpr int kMinSlideIntervalMs = 10000;
constexpr int SlideIntervalOf(int requestedMs) {
  return requestedMs < kMinSlideIntervalMs ? kMinSlideIntervalMs : requestedMs;
}

// Cover with a centre cut: the picture (tw x th) is scaled, keeping its
// proportions, to the smallest size that covers the host (W x H); `kept` is
// the host-sized rectangle of the scaled picture that is shown.
struct CoverFit {
  int scaledWidth = 0;
  int scaledHeight = 0;
  RECT kept{};
};
// An empty host or picture gives a plain stretch: scaled to W x H, all kept.
CoverFit CoverFitOf(int pictureWidth, int pictureHeight, int hostWidth, int hostHeight);

// Where a Flash movie sits in the host: its frame size, or the host's size
// when the movie's width or height is not above 0, centred (truncated
// towards zero).
struct MoviePlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
MoviePlacement PlaceMovie(int movieWidth, int movieHeight, int hostWidth, int hostHeight);
