// Checks on what the wallpaper tool downloads: whether a downloaded file is
// whole, and whether a path handed over by a web reply may be put behind an
// image host's address.
#pragma once

#include <string>

#include "core/OXHttpBinding.h"

// True when the reply's "content-length" (blanks around it, an optional "+",
// decimal or "0x" hexadecimal digits; any other text and values beyond 32
// bits read as 0) equals the file's size. A missing header or a file that
// cannot be opened gives false and keeps the file; a size that differs gives
// false and deletes the file.
bool IsDownloadComplete(OXHttp::HttpRequest request, const std::u16string& path);

// The bounds of the wallpaper tool's downloads: a thumbnail, and a wallpaper
// (its catalogue and reply files take the HTTP library's defaults).
constexpr OXHttp::HttpLimits kThumbLimits{2u << 20, 60000, 0};
constexpr OXHttp::HttpLimits kWallpaperLimits{32u << 20, 300000, 0};

// A path below a host: it starts with "/" and holds no "@", "\", "//", "..",
// ":" (so no scheme or port) and no control character. Anything else would
// let the reply name another host.
bool IsSafeHostPath(const std::u16string& path);
