// The calling thread's last-error code, as Win32 functions report it.
#pragma once

#include "winapi/types.h"

extern "C++" {
// Each thread has its own value; a new thread starts at ERROR_SUCCESS.
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD errorCode);
}
