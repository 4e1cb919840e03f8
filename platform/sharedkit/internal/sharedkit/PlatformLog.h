// Platform-internal: a log line from the platform's own code, through the one
// log sink (ZRLog_DoZRLogVW). Levels as the system uses them: 1 a fault the
// platform recovered from, 2 a milestone, 3 detail.
#pragma once

#include "winapi/types.h"

namespace sharedkit::internal {

// The wide printf of the log ("%s" a wide text). Safe from any thread.
void LogPlatform(int level, LPCWSTR tag, LPCWSTR format, ...);

}  // namespace sharedkit::internal
