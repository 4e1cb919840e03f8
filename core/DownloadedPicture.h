// The one check of a downloaded picture before anyone stores or shows it: a
// reply that is no picture (an HTML error page served with 200, a truncated
// file) must not take a picture's place.
//
// UI thread (the decoder is used one thread at a time).
#pragma once

#include <string>

#include "winapi/types.h"

// True when the file decodes as a picture (PNG, JPEG, BMP, GIF or ICO).
// JPEG and PNG files are decoded reduced, so a large wallpaper is never held
// whole for the check. Otherwise the file is deleted, a line naming it is
// logged under the caller's tag, and false.
bool KeepDownloadedPicture(const std::u16string& path, LPCWSTR tag);
