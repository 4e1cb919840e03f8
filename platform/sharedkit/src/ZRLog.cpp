#include <ctime>
#include <system_error>

#include "LogSink.h"
#include "Printf.h"
#include "sharedkit/PlatformLog.h"
#include "winapi/clock.h"
#include "winapi/text.h"
#include "winapi/thread.h"

namespace sharedkit::detail {

namespace {

std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

std::string TimeText(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return "0000-00-00 00:00:00";
  char buffer[32];
  std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

// One line per record: a line break inside the text is written as "\n".
std::string OneLine(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string FormatLine(const sim::sharedkit::LogRecord& r) {
  using winapi::internal::ToUtf8;
  std::string line = TimeText(r.time);
  line += ' ';
  line += std::to_string(r.tickCount);
  line += " [";
  line += std::to_string(r.threadId);
  line += "] L";
  line += std::to_string(r.level);
  line += ' ';
  line += ToUtf8(r.tag);
  line += ' ';
  line += ToUtf8(r.sourceFile);
  line += ':';
  line += std::to_string(r.line);
  line += ' ';
  line += ToUtf8(r.function);
  if (r.perfCounter != 0) {
    line += " perf=";
    line += std::to_string(r.perfCounter);
  }
  line += " | ";
  line += ToUtf8(r.text);
  return OneLine(std::move(line));
}

}  // namespace

LogSink& LogSink::Instance() {
  // Never destroyed: threads may still log while the process exits.
  static LogSink* sink = new LogSink();
  return *sink;
}

void LogSink::Write(sim::sharedkit::LogRecord record) {
  record.formatted = FormatLine(record);
  std::lock_guard lock(m_mutex);
  WriteFileLocked(record.formatted);
  if (m_toStderr.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "%s\n", record.formatted.c_str());
  }
  KeepLocked(std::move(record));
}

const std::u16string* LogSink::NameLocked(std::u16string name) {
  return &*m_names.insert(std::move(name)).first;
}

void LogSink::KeepLocked(sim::sharedkit::LogRecord record) {
  if (m_records.size() >= sim::sharedkit::kLogRecordCapacity) m_records.pop_front();
  // Names no kept record uses any more (a caller that makes its tags) go
  // now and then, so the names stay within a bound.
  if (m_names.size() > 3 * sim::sharedkit::kLogRecordCapacity) {
    std::unordered_set<std::u16string> names;
    for (Kept& kept : m_records) {
      for (const std::u16string** name : {&kept.sourceFile, &kept.function, &kept.tag}) {
        *name = &*names.insert(**name).first;
      }
    }
    m_names.swap(names);
  }
  Kept kept;
  kept.level = record.level;
  kept.line = record.line;
  kept.threadId = record.threadId;
  kept.tickCount = record.tickCount;
  kept.time = record.time;
  kept.perfCounter = record.perfCounter;
  kept.sourceFile = NameLocked(std::move(record.sourceFile));
  kept.function = NameLocked(std::move(record.function));
  kept.tag = NameLocked(std::move(record.tag));
  kept.text = std::move(record.text);
  kept.text.shrink_to_fit();
  m_records.push_back(std::move(kept));
}

void LogSink::WriteFileLocked(const std::string& line) {
  if (m_file.empty()) return;
  std::optional<std::filesystem::path> path = winapi::internal::ToHostPath(m_file);
  if (!path) {
    // No platform root (or a path that maps nowhere): memory and stderr only.
    CloseFileLocked();
    return;
  }
  std::error_code ec;
  // Reopened when the root moved (each test has its own) or the file went.
  if (m_stream && (*path != m_streamPath || !std::filesystem::exists(*path, ec))) CloseFileLocked();
  if (!m_stream) {
    std::filesystem::create_directories(path->parent_path(), ec);
    m_stream = std::fopen(path->c_str(), "ab");
    if (!m_stream) {
      if (!m_reportedOpenFailure) {
        std::fprintf(stderr, "sharedkit: cannot open the log file %s\n", path->c_str());
        m_reportedOpenFailure = true;
      }
      return;
    }
    m_streamPath = *path;
    m_reportedOpenFailure = false;
  }
  std::fwrite(line.data(), 1, line.size(), m_stream);
  std::fputc('\n', m_stream);
  std::fflush(m_stream);
}

void LogSink::CloseFileLocked() {
  if (m_stream) std::fclose(m_stream);
  m_stream = nullptr;
  m_streamPath.clear();
}

std::vector<sim::sharedkit::LogRecord> LogSink::Records() {
  std::lock_guard lock(m_mutex);
  std::vector<sim::sharedkit::LogRecord> records;
  records.reserve(m_records.size());
  for (const Kept& kept : m_records) {
    sim::sharedkit::LogRecord& record = records.emplace_back();
    record.level = kept.level;
    record.line = kept.line;
    record.threadId = kept.threadId;
    record.tickCount = kept.tickCount;
    record.time = kept.time;
    record.perfCounter = kept.perfCounter;
    record.sourceFile = *kept.sourceFile;
    record.function = *kept.function;
    record.tag = *kept.tag;
    record.text = kept.text;
    record.formatted = FormatLine(record);
  }
  return records;
}

void LogSink::ClearRecords() {
  std::lock_guard lock(m_mutex);
  m_records.clear();
  m_names.clear();
}

void LogSink::SetFile(std::u16string windowsPath) {
  std::lock_guard lock(m_mutex);
  m_file = std::move(windowsPath);
  CloseFileLocked();
}

std::u16string LogSink::File() {
  std::lock_guard lock(m_mutex);
  return m_file;
}

void LogSink::Reset() {
  std::lock_guard lock(m_mutex);
  m_maxLevel.store(kDefaultLevel);
  m_toStderr.store(false);
  m_file = kDefaultFile;
  m_records.clear();
  m_names.clear();
  CloseFileLocked();
  m_reportedOpenFailure = false;
}

}  // namespace sharedkit::detail

bool ZRLog_Accepts(int level) { return sharedkit::detail::LogSink::Instance().Accepts(level); }

void ZRLog_DoZRLogVW(const tagLogObj* record, LPCWSTR tag, LPCWSTR format, va_list args) {
  using sharedkit::detail::LogSink;
  try {
    LogSink& sink = LogSink::Instance();
    tagLogObj fallback{};
    if (!record) {
      fallback.level = 2;
      fallback.threadId = GetCurrentThreadId();
      fallback.tickCount = GetTickCount();
      fallback.time = _time64(nullptr);
      record = &fallback;
    }
    if (!sink.Accepts(record->level)) return;
    sim::sharedkit::LogRecord out;
    out.level = record->level;
    out.line = record->line;
    out.threadId = record->threadId;
    out.tickCount = record->tickCount;
    out.time = record->time;
    out.perfCounter = record->perfCounter;
    out.sourceFile = sharedkit::detail::TextOf(record->sourceFile);
    out.function = sharedkit::detail::TextOf(record->function);
    out.tag = sharedkit::detail::TextOf(tag);
    bool formatted = false;
    out.text = sharedkit::detail::FormatWideV(format, args, &formatted);
    // A malformed format keeps its own text, so the record still says something.
    if (!formatted && format) out.text = u"[bad format] " + std::u16string(format);
    sink.Write(std::move(out));
  } catch (...) {
    // The log never fails its caller.
  }
}

namespace sharedkit::internal {

void LogPlatform(int level, LPCWSTR tag, LPCWSTR format, ...) {
  tagLogObj record{};
  record.level = level;
  record.sourceFile = u"platform";
  record.function = u"sharedkit";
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

}  // namespace sharedkit::internal
