#include "sharedkit/ZRLog.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sharedkit/sharedkit_sim.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"
#include "winapi/thread.h"

namespace fs = std::filesystem;

namespace {

// What the system's writer does: fill the record, hand over the arguments.
void Write(int level, int line, LPCWSTR tag, LPCWSTR format, ...) {
  tagLogObj record{};
  record.level = level;
  record.line = line;
  record.sourceFile = u"file";
  record.function = u"func";
  record.threadId = GetCurrentThreadId();
  record.tickCount = GetTickCount();
  record.time = _time64(nullptr);
  if (level >= 4) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    record.perfCounter = counter.QuadPart;
  }
  va_list args;
  va_start(args, format);
  ZRLog_DoZRLogVW(&record, tag, format, args);
  va_end(args);
}

void WriteRaw(const tagLogObj* record, LPCWSTR tag, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  ZRLog_DoZRLogVW(record, tag, format, args);
  va_end(args);
}

class ZRLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pandrel-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    sim::winapi::SetRoot(m_root);
    sim::clock::UseVirtual(1'000'000, 1'800'000'000);
    sim::sharedkit::Reset();
  }
  void TearDown() override {
    sim::sharedkit::Reset();
    sim::winapi::Reset();
    sim::clock::UseReal();
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  std::vector<std::string> FileLines(
      std::u16string_view windowsPath = u"C:\\Orvix\\logs\\pandrel.log") {
    std::ifstream in(sim::winapi::HostPath(windowsPath));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path m_root;
};

TEST_F(ZRLogTest, FormatsWithTheWideWindowsPrintfAndWritesOneLine) {
  Write(2, 120, u"CBatchInfoFetcher", u"fetched %d apps for %s (%lu bytes)", 3, u"重庆银行", 4096u);
  auto records = sim::sharedkit::LoggedRecords();
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.line, 120);
  EXPECT_EQ(r.tag, u"CBatchInfoFetcher");
  EXPECT_EQ(r.sourceFile, u"file");
  EXPECT_EQ(r.function, u"func");
  EXPECT_EQ(r.text, u"fetched 3 apps for 重庆银行 (4096 bytes)");
  EXPECT_EQ(r.threadId, GetCurrentThreadId());
  EXPECT_EQ(r.tickCount, 1'000'000u);
  EXPECT_EQ(r.time, 1'800'000'000);
  EXPECT_EQ(r.perfCounter, 0);
  // time, ticks, thread, level, tag, file:line func, text
  const std::string expected =
      "2027-01-15 08:00:00 1000000 [" + std::to_string(GetCurrentThreadId()) +
      "] L2 CBatchInfoFetcher file:120 func | fetched 3 apps for 重庆银行 (4096 bytes)";
  EXPECT_EQ(r.formatted, expected);

  auto lines = FileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], expected);
}

TEST_F(ZRLogTest, LevelFilterDropsRecordsAboveTheConfiguredLevel) {
  const struct {
    int line;
    int maxLevel;  // -1: the default
    std::vector<int> kept;
  } cases[] = {
      {__LINE__, -1, {-1, 0, 1, 2, 3, 4}},
      {__LINE__, 3, {-1, 0, 1, 2, 3}},
      {__LINE__, 0, {-1, 0}},
      {__LINE__, 9, {-1, 0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    sim::sharedkit::Reset();
    std::error_code ec;
    fs::remove(sim::winapi::HostPath(u"C:\\Orvix\\logs\\pandrel.log"), ec);
    if (c.maxLevel >= 0) sim::sharedkit::SetLogLevel(c.maxLevel);
    for (int level = -1; level <= 5; ++level) Write(level, level, u"tag", u"level %d", level);
    std::vector<int> kept;
    for (const auto& r : sim::sharedkit::LoggedRecords()) kept.push_back(r.level);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(FileLines().size(), c.kept.size());
  }
}

TEST_F(ZRLogTest, PerformanceCounterIsKeptFromLevelFour) {
  sim::clock::Advance(25);
  Write(3, 1, u"PerfStand.AppScreen", u"detail");
  Write(4, 2, u"PerfStand.AppScreen", u"milestone");
  auto records = sim::sharedkit::LoggedRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].perfCounter, 0);
  EXPECT_EQ(records[0].formatted.find("perf="), std::string::npos);
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  EXPECT_NE(records[1].perfCounter, 0);
  EXPECT_EQ(records[1].perfCounter, now.QuadPart);
  EXPECT_NE(records[1].formatted.find("perf=" + std::to_string(now.QuadPart)), std::string::npos);
}

TEST_F(ZRLogTest, NullRecordTagOrFormatNeverCrash) {
  Write(2, 1, nullptr, u"no tag");
  Write(2, 2, u"tag", nullptr);
  WriteRaw(nullptr, u"tag", u"no record %d", 7);
  tagLogObj noTexts{};
  noTexts.level = 3;
  WriteRaw(&noTexts, u"tag", u"%s", static_cast<LPCWSTR>(nullptr));
  auto records = sim::sharedkit::LoggedRecords();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].tag, u"");
  EXPECT_EQ(records[0].text, u"no tag");
  EXPECT_EQ(records[1].text, u"");
  EXPECT_EQ(records[2].level, 2);
  EXPECT_EQ(records[2].threadId, GetCurrentThreadId());
  EXPECT_EQ(records[2].text, u"no record 7");
  EXPECT_EQ(records[3].sourceFile, u"");
  EXPECT_EQ(records[3].text, u"(null)");
}

TEST_F(ZRLogTest, LineBreaksInTheTextStayOnOneLine) {
  Write(2, 1, u"tag", u"first\nsecond\r\nthird");
  EXPECT_EQ(sim::sharedkit::LoggedRecords().at(0).text, u"first\nsecond\r\nthird");
  auto lines = FileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("first\\nsecond\\r\\nthird"), std::string::npos);
}

TEST_F(ZRLogTest, LogFileCanBeMovedOrSwitchedOff) {
  sim::sharedkit::SetLogFile(u"C:\\elsewhere\\x.log");
  EXPECT_EQ(sim::sharedkit::LogFile(), u"C:\\elsewhere\\x.log");
  Write(2, 1, u"tag", u"moved");
  EXPECT_EQ(FileLines(u"C:\\elsewhere\\x.log").size(), 1u);
  EXPECT_TRUE(FileLines().empty());

  sim::sharedkit::SetLogFile(u"");
  Write(2, 1, u"tag", u"memory only");
  EXPECT_EQ(FileLines(u"C:\\elsewhere\\x.log").size(), 1u);
  EXPECT_EQ(sim::sharedkit::LoggedRecords().size(), 2u);
}

TEST_F(ZRLogTest, FileFollowsANewPlatformRoot) {
  Write(2, 1, u"tag", u"first root");
  char pattern[] = "/tmp/pandrel-log2-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path second = pattern;
  sim::winapi::SetRoot(second);
  Write(2, 2, u"tag", u"second root");
  EXPECT_EQ(FileLines().size(), 1u);
  sim::winapi::SetRoot(m_root);
  EXPECT_EQ(FileLines().size(), 1u);
  std::error_code ec;
  fs::remove_all(second, ec);
}

TEST_F(ZRLogTest, RecordListIsBounded) {
  sim::sharedkit::SetLogFile(u"");
  const size_t total = sim::sharedkit::kLogRecordCapacity + 10;
  for (size_t i = 0; i < total; ++i)
    Write(3, static_cast<int>(i), u"tag", u"%u", static_cast<unsigned>(i));
  auto records = sim::sharedkit::LoggedRecords();
  ASSERT_EQ(records.size(), sim::sharedkit::kLogRecordCapacity);
  EXPECT_EQ(records.front().line, 10);
  EXPECT_EQ(records.back().line, static_cast<int>(total - 1));
  sim::sharedkit::ClearLog();
  EXPECT_TRUE(sim::sharedkit::LoggedRecords().empty());
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Records whose tags are all different: the kept records keep their own
// tags and lines while names no record uses any more are let go.
TEST_F(ZRLogTest, RecordsKeepTheirOwnTagsWhenEveryTagIsNew) {
  sim::sharedkit::SetLogFile(u"");
  const size_t total = 4 * sim::sharedkit::kLogRecordCapacity + 3;
  for (size_t i = 0; i < total; ++i) {
    const std::u16string tag = u"tag" + Ascii(std::to_string(i));
    Write(3, static_cast<int>(i), tag.c_str(), u"record %u", static_cast<unsigned>(i));
  }
  const auto records = sim::sharedkit::LoggedRecords();
  ASSERT_EQ(records.size(), sim::sharedkit::kLogRecordCapacity);
  for (const auto& record : records) {
    const std::string number = std::to_string(record.line);
    EXPECT_EQ(record.tag, Ascii("tag" + number));
    EXPECT_EQ(record.sourceFile, u"file");
    EXPECT_EQ(record.function, u"func");
    EXPECT_EQ(record.text, Ascii("record " + number));
    EXPECT_NE(record.formatted.find(" L3 tag" + number + " file:" + number + " func | record " + number),
              std::string::npos)
        << record.formatted;
  }
}

TEST_F(ZRLogTest, ThreadsWriteWholeLines) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kPerThread; ++i)
        Write(3, i, u"worker", u"thread %d record %d %s", t, i, u"padding text");
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(sim::sharedkit::LoggedRecords().size(), size_t(kThreads * kPerThread));
  auto lines = FileLines();
  ASSERT_EQ(lines.size(), size_t(kThreads * kPerThread));
  for (const std::string& line : lines) {
    ASSERT_NE(line.find(" L3 worker file:"), std::string::npos) << line;
    ASSERT_EQ(line.substr(line.size() - 12), "padding text") << line;
  }
}

}  // namespace
