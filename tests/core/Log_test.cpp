#include "core/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sharedkit/sharedkit_sim.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/thread.h"

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::clock::UseVirtual(5'000'000, 1'800'000'123);
    sim::sharedkit::ClearLog();
    sim::sharedkit::SetLogLevel(9);
  }
  void TearDown() override {
    sim::sharedkit::Reset();
    sim::clock::UseReal();
  }

  static sim::sharedkit::LogRecord Last() {
    const auto records = sim::sharedkit::LoggedRecords();
    EXPECT_FALSE(records.empty());
    return records.empty() ? sim::sharedkit::LogRecord{} : records.back();
  }
};

TEST_F(LogTest, RecordCarriesTheCallersFieldsAndTheClock) {
  LogWrite(u"file", 321, u"func", 2, u"CBatchInfoFetcher", u"%s fetched %d of %u", u"batch", 3, 7u);
  const auto record = Last();
  EXPECT_EQ(record.sourceFile, u"file");
  EXPECT_EQ(record.function, u"func");
  EXPECT_EQ(record.line, 321);
  EXPECT_EQ(record.level, 2);
  EXPECT_EQ(record.tag, u"CBatchInfoFetcher");
  EXPECT_EQ(record.text, u"batch fetched 3 of 7");
  EXPECT_EQ(record.threadId, GetCurrentThreadId());
  EXPECT_EQ(record.tickCount, 5'000'000u);
  EXPECT_EQ(record.time, 1'800'000'123);
}

TEST_F(LogTest, PerformanceCounterOnlyFromLevelFourUp) {
  for (int level : {2, 3}) {
    SCOPED_TRACE(level);
    LogWrite(u"file", 1, u"func", level, u"PerfStand.SwitchScreen", u"x");
    EXPECT_EQ(Last().perfCounter, 0);
  }
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    LogWrite(u"file", 1, u"func", level, u"PerfStand.SwitchScreen", u"x");
    EXPECT_NE(Last().perfCounter, 0);
  }
}

TEST_F(LogTest, FilledRecordHasItsReservedWordsZero) {
  tagLogObj record;
  std::memset(&record, 0xAB, sizeof(record));
  LogFillRecord(record, u"a.cpp", 9, u"A::B", 4);
  EXPECT_EQ(record.reserved12, 0);
  EXPECT_EQ(record.reserved24, 0);
  EXPECT_EQ(record.reserved48, 0);
  EXPECT_EQ(record.reserved60, 0);
  EXPECT_EQ(record.level, 4);
  EXPECT_EQ(record.line, 9);
  EXPECT_EQ(std::u16string(record.sourceFile), u"a.cpp");
  EXPECT_EQ(std::u16string(record.function), u"A::B");
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  EXPECT_EQ(record.perfCounter, now.QuadPart);
  LogFillRecord(record, u"a.cpp", 9, u"A::B", 3);
  EXPECT_EQ(record.perfCounter, 0);
}

TEST_F(LogTest, LogWriteAndLogFormatWriteIdenticalRecords) {
  LogWrite(u"CSearchLogic.cpp", 88, u"CSearchLogic::SearchApp", 3, u"search", u"%s:%d", u"key", 5);
  LogFormat(u"CSearchLogic.cpp", 88, u"CSearchLogic::SearchApp", 3, u"search", u"%s:%d", u"key", 5);
  const auto records = sim::sharedkit::LoggedRecords();
  ASSERT_EQ(records.size(), 2u);
  const auto& a = records[0];
  const auto& b = records[1];
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.threadId, b.threadId);
  EXPECT_EQ(a.tickCount, b.tickCount);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.perfCounter, b.perfCounter);
  EXPECT_EQ(a.sourceFile, b.sourceFile);
  EXPECT_EQ(a.function, b.function);
  EXPECT_EQ(a.tag, b.tag);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.formatted, b.formatted);
}

TEST_F(LogTest, TextIsLoggedAsItStandsNotAsAFormat) {
  LogWriteText(u"file", 2, u"func", 3, u"appscreen", u"100% done %s %d");
  EXPECT_EQ(Last().text, u"100% done %s %d");
}

}  // namespace
