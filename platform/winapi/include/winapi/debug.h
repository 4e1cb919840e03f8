// The debugger calls: a text to the debugger output (here the process's
// error stream), whether a debugger is attached (never), and a break (which
// only counts: there is no debugger to stop).
#pragma once

#include "winapi/types.h"

void WINAPI OutputDebugStringW(LPCWSTR text);
void WINAPI OutputDebugStringA(LPCSTR text);
BOOL WINAPI IsDebuggerPresent();
void WINAPI DebugBreak();
