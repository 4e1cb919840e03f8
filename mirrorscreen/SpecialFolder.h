// SpecialFolder: the display names of the desktop's special items.
#pragma once

#include <string>

namespace SpecialFolder {
// The shell's display name of a class-id path, else the fixed name of the
// known ones, else empty.
std::u16string GetDisplayName(const std::u16string& path);
}  // namespace SpecialFolder
