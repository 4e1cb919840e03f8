// Icons that carry their pixels, for the modules that make and draw them:
// the shell's icons (SHGetFileInfoW, the system image lists) and GDI's
// CreateIconIndirect, GetIconInfo and DrawIconEx in pixmill. They share the
// handle table of LoadImageW, CopyIcon and DestroyIcon.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "winapi/types.h"

namespace winapi::internal {

// width x height pixels, 0xAARRGGBB with straight (not premultiplied) alpha,
// rows top down, as the colour bitmap of a Windows icon holds them.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// A new icon handle over the pixels; null (ERROR_INVALID_PARAMETER) when
// the sizes are not 1..256 or do not match the pixel count. The caller
// destroys it with DestroyIcon.
HICON CreatePixelIcon(IconPixels pixels);

// The pixels of a live icon; nothing for an unknown handle or an icon whose
// pixels are not held here (one that LoadImageW read from a file).
std::optional<IconPixels> PixelsOfIcon(HICON icon);

}  // namespace winapi::internal
