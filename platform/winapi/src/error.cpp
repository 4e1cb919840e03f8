#include "winapi/error.h"

#include <cstdarg>
#include <cstdio>

#include "error_log.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD WINAPI GetLastError() {
  return t_lastError;
}

void WINAPI SetLastError(DWORD errorCode) {
  t_lastError = errorCode;
}

namespace winapi::detail {

void LogFault(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // One write per line so that lines of several threads do not interleave.
  fprintf(stderr, "winapi: %s\n", line);
}

}  // namespace winapi::detail
