// The freedesktop icon theme the shell's icons come from while one is in use
// (sim::shellicons::UseIconTheme): a file's type by its name through the
// shared MIME database (GIO), the theme's PNG pictures by icon name and size
// (its index.theme, then the themes it inherits). Safe from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/icons.h"

namespace winapi::detail {

// Uses the theme in the folder (its index.theme); false, with a log line and
// no theme in use, when it cannot be read.
bool UseIconTheme(const std::filesystem::path& folder);
void ForgetIconTheme();
bool IconThemeInUse();

// The theme's picture of the first of the names it has at size x size pixels:
// its own picture of that size, else its nearest larger (or largest) one
// scaled. Nothing without a theme or when it has none of the names.
std::optional<winapi::internal::IconPixels> ThemeIconPicture(const std::vector<std::string>& names, int size);

// The icon names of a file name's type, most specific first: its MIME type's
// icon, the type's generic icon, the plain file's (application-x-generic).
std::vector<std::string> IconNamesOfFile(std::u16string_view name);

}  // namespace winapi::detail
