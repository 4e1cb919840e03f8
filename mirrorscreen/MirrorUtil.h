// Path and item helpers of the mirror screen.
#pragma once

#include <string>

#include "winapi/types.h"

namespace Util {

// The user's desktop folder with "\" appended; "" when the shell has none.
std::u16string GetDesktopFolderPath();
// The extension with its dot; "" when there is none.
std::u16string GetFileExtension(const std::u16string& path);
// The text after the last "." ("" without a dot); *base gets the text before
// it (the whole name without a dot).
std::u16string SplitExtension(const std::u16string& name, std::u16string* base = nullptr);
// A new empty folder (type 3) or file; false when it exists already or
// cannot be made.
[[nodiscard]] bool CreateEmptyItem(const std::u16string& path, UINT32 type);
// The path of a new shortcut to target in folder, from shell32.dll's
// SHGetNewLinkInfoW (looked up on every call); "" when that fails.
std::u16string GetNewLinkName(const std::u16string& target, const std::u16string& folder);

}  // namespace Util
