// Control of the process clock for tests and the host.
#pragma once

#include <cstdint>

namespace sim::clock {

// Switches to the virtual clock, starting at the given tick count (ms) and
// calendar time (seconds since 1970, UTC). The performance counter runs at
// 10 MHz on the same virtual time.
void UseVirtual(uint64_t startTickMs = 1'000'000, int64_t startEpochSeconds = 1'800'000'000);

// Back to the real clock (the default).
void UseReal();

bool IsVirtual();

// Moves the virtual clock forward. Does not run timers or messages: use
// sim::winapi::AdvanceAndRun for that. Ignored on the real clock.
void Advance(uint64_t ms);

// Sets the virtual tick count, e.g. just below the 32-bit wrap. The calendar
// time does not move. Ignored on the real clock.
void SetTick(uint64_t tickMs);

// Current time in ms on the active clock (the 64-bit tick count).
uint64_t NowMs();

// The current time zone of SystemTimeToTzSpecificLocalTime, as Windows'
// bias (UTC = local + bias, minutes: -480 is UTC+8). ClearTimeZoneBias goes
// back to the process's own zone; sim::winapi::Reset does too.
void SetTimeZoneBias(int32_t minutes);
void ClearTimeZoneBias();

}  // namespace sim::clock
