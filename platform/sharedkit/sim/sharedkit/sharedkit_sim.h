// Control of sharedkit for tests and the host: the string bundle's folder and
// overrides, the log's settings and the records it wrote, the timer service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/types.h"

namespace sim::sharedkit {

// Back to the state of a fresh process: timers and asynchronous callbacks
// dropped (their references released, nothing fires later), string overrides
// and loaded bundles forgotten, the default resource folder, the log's default
// settings and an empty record list. Call it before sim::winapi::Reset.
void Reset();

// ---- HTTP downloads

// CZRHttpDownload objects alive.
int LiveHttpDownloads();

// ---- string bundle

// The resource folder, a Windows path ("C:\Orvix\1.0.0\res\" by default);
// bundles are read again from the new folder on their next use.
void SetResourceFolder(std::u16string_view windowsPath);
std::u16string ResourceFolder();

// Makes bundleKey ("platform:SOME_URL") answer text, whatever the files say.
void SetString(std::u16string_view bundleKey, std::u16string_view text);
void ClearStringOverrides();

// ---- log

struct LogRecord {
  int level = 0;
  int line = 0;
  DWORD threadId = 0;
  DWORD tickCount = 0;
  int64_t time = 0;
  int64_t perfCounter = 0;
  std::u16string sourceFile;
  std::u16string function;
  std::u16string tag;
  std::u16string text;
  std::string formatted;  // the line as written to the file, UTF-8, no line break
};

// The records written in this process since the last ClearLog or Reset, oldest
// first; the list keeps the last kLogRecordCapacity.
inline constexpr size_t kLogRecordCapacity = 4096;
std::vector<LogRecord> LoggedRecords();
void ClearLog();

// Records above this level are dropped (default 4).
void SetLogLevel(int maxLevel);
int LogLevel();
// The log file, a Windows path under the platform root
// ("C:\Orvix\logs\pandrel.log" by default); empty: no file.
void SetLogFile(std::u16string_view windowsPath);
std::u16string LogFile();
// Also write every line to stderr (default off).
void SetLogToStderr(bool on);

// ---- timers

// Registrations of ZRTimer waiting to fire (timers and asynchronous callbacks).
size_t PendingTimerCount();
size_t PendingAsyncCount();

// ---- spell codes

// Drops the spell table read so far; the next spell code reads it again
// (from the bin folder of the root in force then).
void ForgetSpellTable();

}  // namespace sim::sharedkit
