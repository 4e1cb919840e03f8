// Test control of windows.
#pragma once

#include "winapi/types.h"

namespace sim::winapi {

// Makes the window answer GetWindowThreadProcessId with another process's
// id (0 puts back this process's), so that checks of a window's owner can
// be tested; false for a handle that is not a window.
bool SetWindowProcessId(HWND hwnd, DWORD processId);

}  // namespace sim::winapi
