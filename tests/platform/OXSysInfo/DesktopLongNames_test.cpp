// The desktop reader and the change watcher keep one rule for an item whose
// name or path the reader's MAX_PATH fields cannot hold: both leave it out,
// with a log line naming it, whether it was there before the start or came
// after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "OXSysInfo/SHChangeWatcher.h"
#include "OXSysInfo/getdesktopinfo.h"
#include "OXSysInfo/oxsysinfo_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kUser[] = u"C:\\Users\\user\\Desktop";

// Records the names the watcher reports, from its own thread.
class Recorder : public SHChangeWatcher {
 public:
  ~Recorder() override { StopMoniter(); }
  void OnFileCreated(SHChangeItem*& item) override { Add(u"created " + item->name); }
  void OnFileDeleted(SHChangeItem*& item) override { Add(u"deleted " + item->name); }
  void OnFileRenamed(SHChangeItem*& item) override { Add(u"renamed " + item->name + u" to " + item->newName); }
  void OnItemChanged(SHChangeItem** item) override { Add(u"changed " + (*item)->name); }

  // Waits (real time, bounded) until the watcher has reported `event`.
  bool WaitFor(const std::u16string& event) {
    std::unique_lock lock(m_mutex);
    return m_seen.wait_for(lock, std::chrono::seconds(5), [&] {
      for (const auto& e : m_events) {
        if (e == event) return true;
      }
      return false;
    });
  }
  std::vector<std::u16string> Events() {
    std::lock_guard guard(m_mutex);
    return m_events;
  }

 private:
  void Add(std::u16string event) {
    std::lock_guard guard(m_mutex);
    m_events.push_back(std::move(event));
    m_seen.notify_all();
  }
  std::mutex m_mutex;
  std::condition_variable m_seen;
  std::vector<std::u16string> m_events;
};

class DesktopLongNamesTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::oxsysinfo::ResetDesktopInfo();
    fs::create_directories(HostPath(kUser));
    sim::sharedkit::ClearLog();
  }
  void TearDown() override {
    sim::oxsysinfo::ResetDesktopInfo();
    PlatformFixture::TearDown();
  }
  // Names past MAX_PATH have no Windows path to map: made on the host side.
  fs::path Host(const std::u16string& name) { return HostPath(kUser) / fs::path(name); }
  void Put(const std::u16string& name) { std::ofstream(Host(name)) << "x"; }
  static std::vector<std::u16string> ReadNames() {
    getdesktopinfo info;
    DesktopInfoEntry* entries = nullptr;
    DWORD count = 0;
    EXPECT_TRUE(info.GetItemInfo(&entries, &count, 0));
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) {
      if (entries[i].type != 1) names.push_back(entries[i].name);
    }
    info.ReleaseItemInfo(entries);
    return names;
  }
  static bool LeftOutLogged(const std::u16string& name) {
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.text.find(u"left out") != std::u16string::npos && record.text.find(name) != std::u16string::npos) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(DesktopLongNamesTest, ANameTooLongForTheReaderIsLeftOutBeforeTheStartAndAfterIt) {
  // 255 characters: a name the file system holds, a path past MAX_PATH.
  const std::u16string before = std::u16string(251, u'b') + u".txt";
  const std::u16string after = std::u16string(251, u'a') + u".txt";
  const std::u16string afterShortcut = std::u16string(251, u's') + u".lnk";
  ASSERT_EQ(before.size(), 255u);
  ASSERT_GE(std::u16string(kUser).size() + 1 + before.size(), static_cast<size_t>(MAX_PATH));
  // 237 characters: the longest name whose path still fits.
  const std::u16string fits = std::u16string(233, u'f') + u".txt";
  ASSERT_EQ(std::u16string(kUser).size() + 1 + fits.size(), static_cast<size_t>(MAX_PATH - 1));
  Put(before);
  Put(fits);

  // The first read.
  EXPECT_EQ(ReadNames(), (std::vector<std::u16string>{fits}));
  EXPECT_TRUE(LeftOutLogged(before));

  // The watcher, for names that come after the start.
  Recorder watcher;
  ASSERT_TRUE(watcher.StartMoniter());
  sim::sharedkit::ClearLog();
  Put(after);
  Put(afterShortcut);
  ASSERT_TRUE(fs::exists(Host(after)));
  Put(u"marker.txt");
  ASSERT_TRUE(watcher.WaitFor(u"created marker.txt"));
  // Renamed into the rule and out of it: it enters, then leaves the desktop.
  fs::rename(Host(before), Host(u"short.txt"));
  ASSERT_TRUE(watcher.WaitFor(u"created short.txt"));
  fs::rename(Host(u"short.txt"), Host(before));
  ASSERT_TRUE(watcher.WaitFor(u"deleted short.txt"));
  fs::remove(Host(after));
  Put(u"end.txt");
  ASSERT_TRUE(watcher.WaitFor(u"created end.txt"));
  watcher.StopMoniter();

  for (const std::u16string& event : watcher.Events()) {
    EXPECT_EQ(event.find(u"aaaa"), std::u16string::npos) << "the long names are never reported";
    EXPECT_EQ(event.find(u"bbbb"), std::u16string::npos);
    EXPECT_EQ(event.find(u"ssss"), std::u16string::npos);
  }
  EXPECT_TRUE(LeftOutLogged(after));
  EXPECT_TRUE(LeftOutLogged(afterShortcut));

  // The next start reads what the watcher showed: the same names, no more.
  const std::vector<std::u16string> next = ReadNames();
  EXPECT_EQ(std::count(next.begin(), next.end(), fits), 1);
  EXPECT_EQ(std::count(next.begin(), next.end(), std::u16string(u"marker.txt")), 1);
  EXPECT_EQ(next.size(), 3u) << "fits, marker and end only";
}

}  // namespace
