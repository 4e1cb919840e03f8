// Platform-internal: the pictures of icon (.ico), bitmap (.bmp) and PNG files,
// for the shell's icons (a shortcut's icon location, the icon theme) and the
// taskbar's notification icons.
#pragma once

#include <optional>
#include <string_view>

#include "winapi/icons.h"

namespace winapi::internal {

// The largest sides a decoded picture may have.
inline constexpr int kMaxIconFileSide = 1024;

// The picture of the file's bytes: an icon file's largest image, of 24 or 32
// bits per pixel (its mask makes pixels clear when the image has no alpha)
// or a PNG; an uncompressed bitmap of 24 or 32 bits, rows in either order;
// or a PNG file (the icon theme's pictures). Nothing
// for any other format, a truncated or inconsistent file, or a side of 0 or
// above kMaxIconFileSide.
std::optional<IconPixels> DecodeIconFile(std::string_view bytes);

// The picture scaled to size x size pixels (each target pixel the average of
// the source pixels it covers, weighted by their alpha).
IconPixels ScaleIconPixels(const IconPixels& source, int size);

}  // namespace winapi::internal
