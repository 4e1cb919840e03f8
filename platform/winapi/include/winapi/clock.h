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
// A time zone: UTC = local + Bias (minutes). The other fields are kept.
struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;
// A UTC time as local time in the zone; a null zone is the current one
// (sim::clock::SetTimeZoneBias, else the process's own at that instant).
// Only Bias of a given zone is applied. FALSE (ERROR_INVALID_PARAMETER) for
// a time SystemTimeToFileTime would refuse.
BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                            SYSTEMTIME* local);
// On the virtual clock Sleep does not block: it moves the clock forward by
// the time asked for (running no timers) and yields to other threads.
void WINAPI Sleep(DWORD milliseconds);

// The C time functions the system uses, on the same clock (seconds since 1970, UTC).
__time64_t _time64(__time64_t* out);
}
