// The size and date texts of the all-results window's cells.
#pragma once

#include <cstdint>

#include "sharedkit/ZRString.h"

// Kilobytes grouped by 1024, not 1000: M = size / 1 MiB and K the KiB left
// (one more when bytes remain): "M,KKK KB" (K at least three digits), else
// "K KB", "1 KB" for a few bytes, "0 KB" for none. 1,048,576 bytes give
// "1,000 KB"; 3 MiB + 1023 KiB + 1 byte give "3,1024 KB".
CZRStringW FormatFileSize(uint64_t size);
// The FILETIME (UTC) in the current time zone: "YYYY/MM/DD  HH:MM" (two
// blanks). Empty when the time cannot be converted.
CZRStringW FormatFileTime(uint32_t high, uint32_t low);
