// The printf engine behind the wide and narrow printf families (Windows CRT
// conversions, see winapi/wcrt.h).
#pragma once

#include <cstdarg>
#include <string>

namespace winapi::detail {

// Formats into out (appended). False for a null format.
bool FormatWide(std::u16string& out, const char16_t* format, va_list args);
bool FormatNarrow(std::string& out, const char* format, va_list args);

}  // namespace winapi::detail
