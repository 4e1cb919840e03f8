// Text conversions between UTF-16 and code page 936 (GBK), the narrow code
// page of the platform's Chinese systems.
#pragma once

#include <string>

#include "sharedkit/ZRString.h"
#include "winapi/types.h"

namespace Util::Convert {

// The text in code page 936; a character it cannot hold becomes '?'. A null
// text gives an empty one.
std::string UnicodeToGBK(LPCWSTR text);
// The text of code page 936 bytes (up to the first zero); a byte that starts
// no character becomes '?'. A null text gives an empty one.
CZRStringW GBKToUnicode(const char* gbk);

}  // namespace Util::Convert
