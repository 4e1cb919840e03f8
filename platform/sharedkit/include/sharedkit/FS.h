// File-system helpers of sharedkit.
#pragma once

#include "sharedkit/ZRString.h"

namespace FS {

// The plain path behind a "file:" URL or a quoted path, else empty.
//   "file:///C:/Orvix/a%20b.png"  ->  "C:\Orvix\a b.png"   (percent escapes as UTF-8)
//   "file://server/share/x.png"   ->  "\\server\share\x.png"
//   "\"C:\Program Files\x.exe\" -a" ->  "C:\Program Files\x.exe"
// A plain path, a URL of another scheme, a quote that is not closed, a bad
// escape or an empty result give an empty string. A URL's query or fragment
// ('?', '#') is not part of the path.
CZRStringW ConvertToPureFile(LPCWSTR text);

}  // namespace FS
