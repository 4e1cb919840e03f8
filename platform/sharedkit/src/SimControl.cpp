#include "LogSink.h"
#include "StringBundle.h"
#include "sharedkit/Resources.h"
#include "sharedkit/Scheduler.h"
#include "sharedkit/sharedkit_sim.h"

namespace sim::sharedkit {

using ::sharedkit::detail::LogSink;
using ::sharedkit::detail::StringBundle;
namespace internal = ::sharedkit::internal;

void Reset() {
  internal::DropRegistrations(internal::Channel::ZRTimer, /*allChannels=*/true);
  StringBundle::Instance().Reset();
  LogSink::Instance().Reset();
}

void SetResourceFolder(std::u16string_view windowsPath) {
  StringBundle::Instance().SetResourceFolder(std::u16string(windowsPath));
}

std::u16string ResourceFolder() { return ::sharedkit::internal::ResourceFolder(); }

void SetString(std::u16string_view bundleKey, std::u16string_view text) {
  StringBundle::Instance().SetOverride(std::u16string(bundleKey), std::u16string(text));
}

void ClearStringOverrides() { StringBundle::Instance().ClearOverrides(); }

std::vector<LogRecord> LoggedRecords() { return LogSink::Instance().Records(); }
void ClearLog() { LogSink::Instance().ClearRecords(); }
void SetLogLevel(int maxLevel) { LogSink::Instance().SetLevel(maxLevel); }
int LogLevel() { return LogSink::Instance().Level(); }
void SetLogFile(std::u16string_view windowsPath) {
  LogSink::Instance().SetFile(std::u16string(windowsPath));
}
std::u16string LogFile() { return LogSink::Instance().File(); }
void SetLogToStderr(bool on) { LogSink::Instance().SetToStderr(on); }

size_t PendingTimerCount() { return internal::PendingCount(internal::Channel::ZRTimer); }
size_t PendingAsyncCount() { return internal::PendingCount(internal::Channel::ZRAsync); }

}  // namespace sim::sharedkit
