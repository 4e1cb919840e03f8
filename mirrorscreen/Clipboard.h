// Clipboard: the mirror lists' copy and cut of files: CF_HDROP and
// "Preferred DropEffect" (1 copy, 2 move), as the file manager reads them.
//
// UI thread.
#pragma once

#include <string>

#include "winapi/window.h"

namespace Clipboard {

inline constexpr char kPreferredDropEffect[] = "Preferred DropEffect";

// list: the full paths, each followed by a zero character. False for an
// empty list (the clipboard untouched); else true, whether or not the
// clipboard could be written.
bool SetFiles(const std::u16string& list, bool copy, HWND owner);
// Writes both blocks; 0 when the clipboard cannot be opened or a block not
// made (the clipboard unchanged), else the result of closing it.
BOOL SetPreferredDropEffect(const void* listBytes, size_t byteCount, bool copy, HWND owner);

}  // namespace Clipboard
