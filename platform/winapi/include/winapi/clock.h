// The one clock of the process: tick count, message time, performance counter
// and calendar time all read it. The host runs the real clock; tests switch to
// a virtual one (sim/winapi/clock_sim.h) that moves only when told to.
#pragma once

#include "winapi/types.h"

extern "C++" {
DWORD WINAPI GetTickCount();
ULONGLONG WINAPI GetTickCount64();
// 10,000,000 counts a second on either clock.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void WINAPI GetSystemTime(SYSTEMTIME* st);
void WINAPI GetLocalTime(SYSTEMTIME* st);
void WINAPI GetSystemTimeAsFileTime(FILETIME* ft);
BOOL WINAPI FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
// On the virtual clock Sleep does not block: it moves the clock forward by
// the time asked for (running no timers) and yields to other threads.
void WINAPI Sleep(DWORD milliseconds);

// The C time functions the system uses, on the same clock (seconds since 1970, UTC).
__time64_t _time64(__time64_t* out);
}
