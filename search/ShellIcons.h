// The shell icons of local search results: chosen by the path's type alone
// (file attributes), so the file need not exist.
#pragma once

#include "uikit/LXObjects.h"
#include "winapi/types.h"

// The icon of a file of the path's type (16 pixels when small, else 32); the
// caller destroys it. Null when the shell has none.
HICON GetShellIcon(LPCWSTR path, bool small);
// A 16 x 16 image of the path's small icon, with a reference for the caller;
// false (nothing stored) for an empty path, without an icon or an image.
bool ShellIconToTexture(LPCWSTR path, ILXImage** image);
