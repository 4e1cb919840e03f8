// The framework's log lines (tag "uikit"): 1 a fault recovered from, 2 a
// milestone, 3 detail. The format is the wide printf of the log ("%s" takes
// a wide text).
#pragma once

#include <string>
#include <string_view>

#include "sharedkit/PlatformLog.h"
#include "winapi/types.h"

#define UIKIT_LOG(level, format, ...) \
  ::sharedkit::internal::LogPlatform(level, u"uikit", format __VA_OPT__(, ) __VA_ARGS__)

namespace uikit {

// A text for a "%s" of the log, never null.
inline LPCWSTR LogText(const std::u16string& text) { return text.c_str(); }

}  // namespace uikit
