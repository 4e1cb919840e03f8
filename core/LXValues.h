// Three small conversions every control uses: a text as a BSTR, a Windows
// colour as the framework's ARGB, and whether a key is down.
#pragma once

#include <cstdint>

#include "sharedkit/ZRBSTR.h"
#include "winapi/types.h"

// A new BSTR holding the text (null for null).
CZRBSTR BstrCopy(LPCWSTR text);

// 0x00BBGGRR -> 0xFFRRGGBB: opaque, red and blue in ARGB order (the
// COLORREF's top byte is ignored).
constexpr uint32_t ColorRefToArgb(COLORREF color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

namespace Util {

// The high-order bit of GetKeyState: the key (VK_CONTROL, VK_SHIFT, ...) is
// down while the current message is handled.
bool IsKeyDown(int virtualKey);

}  // namespace Util
