// Whether an icon painter falls back to its default picture.
#pragma once

#include "sharedkit/ZRString.h"

// True when file is empty or names no file (GetFileAttributesW fails with
// anything but access denied), unless path already is the default picture:
// a resource reference is no file, and setting it again would drop the
// composed picture at every paint.
bool NeedsDefaultPicture(const CZRStringW& path, const CZRStringW& file, const CZRStringW& fallback);
