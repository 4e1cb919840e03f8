#include "winapi/clock.h"
#include "winapi/dispatch.h"
#include "winapi/thread.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "winapi/clock_sim.h"
#include "winapi/error.h"

namespace {

// 100 ns units between 1601-01-01 (FILETIME) and 1970-01-01 (Unix).
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
constexpr int64_t kPerformanceFrequency = 10'000'000;

// The virtual clock is one count of milliseconds since UseVirtual. The tick
// count and the calendar are fixed offsets from it, so SetTick moves the
// tick count without moving the calendar.
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualElapsedMs{0};
std::atomic<uint64_t> g_virtualTickBaseMs{0};
std::atomic<int64_t> g_virtualEpochBaseMs{0};

int64_t Nanoseconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Calendar time in ms since 1970 (UTC) on the active clock.
int64_t EpochMs() {
  if (g_virtual.load(std::memory_order_acquire)) {
    return g_virtualEpochBaseMs.load(std::memory_order_relaxed) +
           static_cast<int64_t>(g_virtualElapsedMs.load(std::memory_order_acquire));
  }
  return Nanoseconds(CLOCK_REALTIME) / 1'000'000;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

bool IsLeap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

void FromEpochMs(int64_t ms, SYSTEMTIME* st) {
  int64_t days = FloorDiv(ms, 86'400'000);
  int64_t msOfDay = ms - days * 86'400'000;
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // 1970-01-01 was a Thursday (4).
  st->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);
  st->wHour = static_cast<WORD>(msOfDay / 3'600'000);
  st->wMinute = static_cast<WORD>(msOfDay / 60'000 % 60);
  st->wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(msOfDay % 1000);
}

}  // namespace

ULONGLONG WINAPI GetTickCount64() {
  if (g_virtual.load(std::memory_order_acquire)) {
    return g_virtualTickBaseMs.load(std::memory_order_relaxed) +
           g_virtualElapsedMs.load(std::memory_order_acquire);
  }
  return static_cast<ULONGLONG>(Nanoseconds(CLOCK_MONOTONIC) / 1'000'000);
}

DWORD WINAPI GetTickCount() {
  // The low 32 bits: wraps after 49.7 days, as on Windows.
  return static_cast<DWORD>(GetTickCount64());
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (counter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (g_virtual.load(std::memory_order_acquire)) {
    counter->QuadPart = static_cast<LONGLONG>(GetTickCount64()) * (kPerformanceFrequency / 1000);
  } else {
    counter->QuadPart = Nanoseconds(CLOCK_MONOTONIC) / (1'000'000'000 / kPerformanceFrequency);
  }
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  frequency->QuadPart = kPerformanceFrequency;
  return TRUE;
}

void WINAPI GetSystemTime(SYSTEMTIME* st) {
  if (st != nullptr) FromEpochMs(EpochMs(), st);
}

void WINAPI GetLocalTime(SYSTEMTIME* st) {
  if (st == nullptr) return;
  int64_t ms = EpochMs();
  time_t seconds = static_cast<time_t>(FloorDiv(ms, 1000));
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    FromEpochMs(ms, st);
    return;
  }
  // The process time zone's offset at that instant, daylight saving included.
  FromEpochMs(ms + static_cast<int64_t>(local.tm_gmtoff) * 1000, st);
}

void WINAPI GetSystemTimeAsFileTime(FILETIME* ft) {
  if (ft == nullptr) return;
  auto value = static_cast<uint64_t>(EpochMs() * 10'000 + kFileTimeUnixEpoch);
  ft->dwLowDateTime = static_cast<DWORD>(value);
  ft->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (ft == nullptr || st == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t value = (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
  if (value >= 0x8000000000000000ULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Whole milliseconds; the sub-millisecond part is dropped as on Windows.
  int64_t ms = FloorDiv(static_cast<int64_t>(value) - kFileTimeUnixEpoch, 10'000);
  FromEpochMs(ms, st);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  if (st == nullptr || ft == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  static constexpr unsigned kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool valid = st->wYear >= 1601 && st->wYear <= 30827 && st->wMonth >= 1 && st->wMonth <= 12 &&
               st->wDay >= 1 && st->wHour <= 23 && st->wMinute <= 59 && st->wSecond <= 59 &&
               st->wMilliseconds <= 999;
  if (valid) {
    unsigned limit = kDaysInMonth[st->wMonth - 1] + (st->wMonth == 2 && IsLeap(st->wYear) ? 1 : 0);
    valid = st->wDay <= limit;
  }
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
  int64_t ms = days * 86'400'000 + st->wHour * 3'600'000LL + st->wMinute * 60'000LL +
               st->wSecond * 1000LL + st->wMilliseconds;
  auto value = static_cast<uint64_t>(ms * 10'000 + kFileTimeUnixEpoch);
  ft->dwLowDateTime = static_cast<DWORD>(value);
  ft->dwHighDateTime = static_cast<DWORD>(value >> 32);
  return TRUE;
}

namespace {

std::atomic<bool> g_zoneSet{false};
std::atomic<int32_t> g_zoneBias{0};

}  // namespace

BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                            SYSTEMTIME* local) {
  FILETIME ft{};
  if (universal == nullptr || local == nullptr || !SystemTimeToFileTime(universal, &ft)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint64_t value = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const int64_t ms = FloorDiv(static_cast<int64_t>(value) - kFileTimeUnixEpoch, 10'000);
  int64_t offsetMs = 0;
  if (zone != nullptr) {
    offsetMs = -static_cast<int64_t>(zone->Bias) * 60'000;
  } else if (g_zoneSet.load(std::memory_order_acquire)) {
    offsetMs = -static_cast<int64_t>(g_zoneBias.load(std::memory_order_relaxed)) * 60'000;
  } else {
    time_t seconds = static_cast<time_t>(FloorDiv(ms, 1000));
    tm at{};
    if (localtime_r(&seconds, &at) != nullptr) offsetMs = static_cast<int64_t>(at.tm_gmtoff) * 1000;
  }
  FromEpochMs(ms + offsetMs, local);
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) {
  if (g_virtual.load(std::memory_order_acquire) && GetCurrentThreadId() == winapi::internal::UiThreadId()) {
    // On the virtual clock a sleep of the UI thread does not block: it moves
    // the clock by the time asked for (timers are not run; that is the
    // dispatcher's business). Worker threads really sleep: their pacing
    // (polling loops) must not push the test's clock forward.
    sim::clock::Advance(milliseconds);
    std::this_thread::yield();
    return;
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

__time64_t _time64(__time64_t* out) {
  __time64_t seconds = FloorDiv(EpochMs(), 1000);
  if (out != nullptr) *out = seconds;
  return seconds;
}

namespace sim::clock {

void UseVirtual(uint64_t startTickMs, int64_t startEpochSeconds) {
  g_virtualElapsedMs.store(0, std::memory_order_relaxed);
  g_virtualTickBaseMs.store(startTickMs, std::memory_order_relaxed);
  g_virtualEpochBaseMs.store(startEpochSeconds * 1000, std::memory_order_relaxed);
  g_virtual.store(true, std::memory_order_release);
}

void UseReal() {
  g_virtual.store(false, std::memory_order_release);
}

bool IsVirtual() {
  return g_virtual.load(std::memory_order_acquire);
}

void Advance(uint64_t ms) {
  if (!IsVirtual()) return;
  g_virtualElapsedMs.fetch_add(ms, std::memory_order_acq_rel);
}

void SetTick(uint64_t tickMs) {
  if (!IsVirtual()) return;
  g_virtualTickBaseMs.store(tickMs - g_virtualElapsedMs.load(std::memory_order_acquire),
                            std::memory_order_release);
}

uint64_t NowMs() {
  return GetTickCount64();
}

void SetTimeZoneBias(int32_t minutes) {
  g_zoneBias.store(minutes, std::memory_order_relaxed);
  g_zoneSet.store(true, std::memory_order_release);
}

void ClearTimeZoneBias() { g_zoneSet.store(false, std::memory_order_release); }

}  // namespace sim::clock
