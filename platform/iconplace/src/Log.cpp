#include "Log.h"

#include "sharedkit/PlatformLog.h"
#include "winapi/text.h"

namespace iconplace {

void LogLine(std::string_view text) {
  std::u16string wide = winapi::internal::FromUtf8(text);
  sharedkit::internal::LogPlatform(1, u"iconplace", u"%s", wide.c_str());
}

}  // namespace iconplace
