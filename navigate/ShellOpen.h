// Handing files, shortcuts and programs to the shell, with the fallbacks the
// desktop relies on: the shell first, then the file as a shortcut, then the
// Open With dialog. UI thread only.
#pragma once

#include <cstdint>

#include "winapi/types.h"

// 0 Windows 95, -1 other 9x, 1 Windows 2000, 3 XP, 2 NT 5.2, 4 Vista, 10
// any other NT version (7 and later among them).
int32_t GetWindowsVersion();

// verb, parameters and folder may be null. False only when every step failed.
bool ShellOpenFile(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder);

// The system's one way to launch a local program, document or shortcut,
// under the wait cursor. Arguments beginning with a double quote are
// dropped. On Windows 2000 and XP a shortcut to an Office icon holder starts
// the Office program itself.
bool LaunchLocalApp(LPCWSTR verb, LPCWSTR path, LPCWSTR arguments, LPCWSTR folder);
