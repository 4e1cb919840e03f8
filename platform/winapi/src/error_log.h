// Diagnostics of the platform layer: one line on stderr per fault that the
// layer caught (a bad handle, misuse of a lock, an exception stopped at a
// thread boundary), so that a test or the host log shows what went wrong.
#pragma once

namespace winapi::detail {

// printf-style, narrow UTF-8. Prefixed with "winapi: " and ended with a newline.
void LogFault(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace winapi::detail
