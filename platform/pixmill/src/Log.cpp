#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "sharedkit/PlatformLog.h"
#include "winapi/text.h"

namespace pixmill {

void LogLine(int level, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::u16string wide = winapi::internal::FromUtf8(buffer);
  sharedkit::internal::LogPlatform(level, u"pixmill", u"%s", wide.c_str());
}

}  // namespace pixmill
