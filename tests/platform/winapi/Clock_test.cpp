#include "winapi/clock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>

#include "winapi/clock_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/error.h"
#include "winapi/thread.h"

#include <thread>

namespace {

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { sim::clock::UseVirtual(1'000'000, 1'800'000'000); }
  void TearDown() override { sim::clock::UseReal(); }
};

uint64_t FileTimeValue(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

TEST_F(VirtualClock, AdvanceMovesEveryReading) {
  ASSERT_TRUE(sim::clock::IsVirtual());
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(10'000'000, frequency.QuadPart);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  EXPECT_EQ(1'000'000u, GetTickCount());
  EXPECT_EQ(1'000'000u, GetTickCount64());
  EXPECT_EQ(1'800'000'000, _time64(nullptr));
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  EXPECT_EQ(134444736000000000ull, FileTimeValue(ft));

  sim::clock::Advance(1'250);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_EQ(1'001'250u, GetTickCount());
  EXPECT_EQ(1'001'250u, sim::clock::NowMs());
  EXPECT_EQ(1'250 * 10'000, after.QuadPart - before.QuadPart);
  __time64_t seconds = 0;
  EXPECT_EQ(1'800'000'001, _time64(&seconds));
  EXPECT_EQ(1'800'000'001, seconds);
  GetSystemTimeAsFileTime(&ft);
  EXPECT_EQ(134444736000000000ull + 1'250 * 10'000, FileTimeValue(ft));
}

TEST_F(VirtualClock, TickCountWrapsAt32Bits) {
  sim::clock::SetTick(0xFFFFFFFFull - 100);
  EXPECT_EQ(0xFFFFFF9Bu, GetTickCount());
  sim::clock::Advance(200);
  EXPECT_EQ(99u, GetTickCount());
  EXPECT_EQ(0x100000063ull, GetTickCount64());
  // Setting the tick count leaves the calendar alone.
  EXPECT_EQ(1'800'000'000, _time64(nullptr));
}

TEST_F(VirtualClock, SleepOfTheUiThreadAdvancesWithoutBlocking) {
  sim::winapi::SetUiThread();
  Sleep(60'000);
  EXPECT_EQ(1'060'000u, GetTickCount());
  EXPECT_EQ(1'800'000'060, _time64(nullptr));
  sim::winapi::Reset();
}

TEST_F(VirtualClock, SleepOfAWorkerThreadLeavesTheClockAlone) {
  sim::winapi::SetUiThread();
  std::thread worker([] { Sleep(5); });
  worker.join();
  EXPECT_EQ(1'000'000u, GetTickCount());
  sim::winapi::Reset();
}

TEST_F(VirtualClock, CalendarTime) {
  sim::clock::Advance(123);
  SYSTEMTIME st{};
  GetSystemTime(&st);
  EXPECT_EQ(2027, st.wYear);
  EXPECT_EQ(1, st.wMonth);
  EXPECT_EQ(15, st.wDay);
  EXPECT_EQ(5, st.wDayOfWeek);  // a Friday
  EXPECT_EQ(8, st.wHour);
  EXPECT_EQ(0, st.wMinute);
  EXPECT_EQ(0, st.wSecond);
  EXPECT_EQ(123, st.wMilliseconds);

  // Local time is the process time zone's view of the same instant.
  time_t t = 1'800'000'000;
  tm local{};
  localtime_r(&t, &local);
  GetLocalTime(&st);
  EXPECT_EQ(local.tm_year + 1900, st.wYear);
  EXPECT_EQ(local.tm_mon + 1, st.wMonth);
  EXPECT_EQ(local.tm_mday, st.wDay);
  EXPECT_EQ(local.tm_hour, st.wHour);
  EXPECT_EQ(local.tm_min, st.wMinute);
  EXPECT_EQ(123, st.wMilliseconds);
}

TEST(FileTimes, ConversionsBothWays) {
  struct Row {
    int line;
    SYSTEMTIME st;
    uint64_t value;
  };
  const Row rows[] = {
      {__LINE__, {1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {__LINE__, {1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {__LINE__, {2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},
      {__LINE__, {9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000ull},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&row.st, &ft));
    EXPECT_EQ(row.value, FileTimeValue(ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(row.st.wYear, back.wYear);
    EXPECT_EQ(row.st.wMonth, back.wMonth);
    EXPECT_EQ(row.st.wDayOfWeek, back.wDayOfWeek);
    EXPECT_EQ(row.st.wDay, back.wDay);
    EXPECT_EQ(row.st.wHour, back.wHour);
    EXPECT_EQ(row.st.wMinute, back.wMinute);
    EXPECT_EQ(row.st.wSecond, back.wSecond);
    EXPECT_EQ(row.st.wMilliseconds, back.wMilliseconds);
  }

  const SYSTEMTIME invalid[] = {
      {2001, 2, 0, 29, 0, 0, 0, 0},  // not a leap year
      {2000, 13, 0, 1, 0, 0, 0, 0},  {1600, 12, 0, 31, 0, 0, 0, 0},
      {2000, 1, 0, 0, 0, 0, 0, 0},   {2000, 1, 0, 1, 24, 0, 0, 0},
      {2000, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const auto& st : invalid) {
    SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay);
    FILETIME ft{};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  }
  FILETIME tooLarge{0, 0x80000000u};
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST(RealClock, ReadsTheHostClocks) {
  ASSERT_FALSE(sim::clock::IsVirtual());
  ULONGLONG a = GetTickCount64();
  LARGE_INTEGER q1{}, q2{};
  QueryPerformanceCounter(&q1);
  QueryPerformanceCounter(&q2);
  EXPECT_GE(q2.QuadPart, q1.QuadPart);
  EXPECT_GE(GetTickCount64(), a);
  // Advance does nothing on the real clock.
  sim::clock::Advance(10'000'000);
  EXPECT_LT(GetTickCount64() - a, 5'000'000u);
  __time64_t now = _time64(nullptr);
  EXPECT_NEAR(static_cast<double>(time(nullptr)), static_cast<double>(now), 2.0);
}

}  // namespace
