// The module's log lines: what failed, where, with which value.
#pragma once

namespace pixmill {

// printf-style narrow text (UTF-8), tagged "pixmill". Level 1 a fault the
// module recovered from, 2 a milestone, 3 detail.
void LogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace pixmill
