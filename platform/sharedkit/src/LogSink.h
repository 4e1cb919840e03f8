// The process's one log sink behind ZRLog_DoZRLogVW.
#pragma once

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "sharedkit/ZRLog.h"
#include "sharedkit/sharedkit_sim.h"

namespace sharedkit::detail {

class LogSink {
 public:
  static LogSink& Instance();

  static constexpr int kDefaultLevel = 4;
  static constexpr const char16_t* kDefaultFile = u"C:\\Orvix\\logs\\pandrel.log";

  bool Accepts(int level) const { return level <= m_maxLevel.load(std::memory_order_relaxed); }
  // Writes one formatted record (formatting is the caller's, outside the lock).
  void Write(sim::sharedkit::LogRecord record);

  std::vector<sim::sharedkit::LogRecord> Records();
  void ClearRecords();
  void SetLevel(int maxLevel) { m_maxLevel.store(maxLevel, std::memory_order_relaxed); }
  int Level() const { return m_maxLevel.load(std::memory_order_relaxed); }
  void SetFile(std::u16string windowsPath);
  std::u16string File();
  void SetToStderr(bool on) { m_toStderr.store(on, std::memory_order_relaxed); }
  // Default settings, no records, the file closed.
  void Reset();

 private:
  LogSink() = default;
  void WriteFileLocked(const std::string& line);
  void CloseFileLocked();

  std::atomic<int> m_maxLevel{kDefaultLevel};
  std::atomic<bool> m_toStderr{false};
  std::mutex m_mutex;
  std::u16string m_file{kDefaultFile};
  // A kept record: its names (few, repeated by every record) point into
  // m_names, and its line is formatted again when the records are read.
  struct Kept {
    int level = 0;
    int line = 0;
    DWORD threadId = 0;
    DWORD tickCount = 0;
    int64_t time = 0;
    int64_t perfCounter = 0;
    const std::u16string* sourceFile = nullptr;
    const std::u16string* function = nullptr;
    const std::u16string* tag = nullptr;
    std::u16string text;
  };
  const std::u16string* NameLocked(std::u16string name);
  void KeepLocked(sim::sharedkit::LogRecord record);

  std::deque<Kept> m_records;
  std::unordered_set<std::u16string> m_names;
  std::FILE* m_stream = nullptr;
  std::filesystem::path m_streamPath;
  bool m_reportedOpenFailure = false;
};

}  // namespace sharedkit::detail
