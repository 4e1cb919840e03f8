// Requests to the host process through its quit window, the window titled
// "Orvix_QuitProcess_Window_" followed by the process id.
#pragma once

#include <string>

#include "winapi/types.h"

constexpr UINT kQuitProcessMessage = 0x0400 + 100;  // WM_USER + 100, 1124

std::u16string MakeQuitProcessWindowName();
// The quit window of this process, null when there is none. A window of that
// title that belongs to another process is not ours: it is ignored.
HWND FindQuitProcessWindow();
// Posts 1124 (1, code); FALSE when there is no quit window.
BOOL PostRestartToHost(LPARAM code);
// Posts 1124 (0, 0); FALSE when there is no quit window.
BOOL PostQuitToHost();
