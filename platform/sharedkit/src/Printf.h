// The Windows wide printf into a std::u16string, for Format and the log.
#pragma once

#include <cstdarg>
#include <string>

#include "winapi/types.h"

namespace sharedkit::detail {

// The formatted text; empty when the format is null or malformed (ok, when
// given, tells the two apart from an empty result).
std::u16string FormatWideV(LPCWSTR format, va_list args, bool* ok = nullptr);

}  // namespace sharedkit::detail
