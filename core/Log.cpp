#include "core/Log.h"

#include "winapi/clock.h"
#include "winapi/thread.h"

void LogFillRecord(tagLogObj& record, LPCWSTR file, int line, LPCWSTR func, int level) {
  record.sourceFile = file;
  record.function = func;
  record.line = line;
  record.level = level;
  record.reserved12 = 0;
  record.reserved24 = 0;
  record.reserved48 = 0;
  record.reserved60 = 0;
  record.threadId = GetCurrentThreadId();
  record.tickCount = GetTickCount();
  record.time = _time64(nullptr);
  record.perfCounter = 0;
  if (level >= 4) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    record.perfCounter = counter.QuadPart;
  }
}

void LogWriteV(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR format, va_list args) {
  // The first word and the padding are not the library's to write; zero them
  // all the same rather than hand the log stack garbage.
  tagLogObj record{};
  LogFillRecord(record, file, line, func, level);
  ZRLog_DoZRLogVW(&record, tag, format, args);
}

void LogWrite(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  LogWriteV(file, line, func, level, tag, format, args);
  va_end(args);
}

void LogFormat(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  LogWriteV(file, line, func, level, tag, format, args);
  va_end(args);
}

void LogWriteText(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR text) {
  LogWrite(file, line, func, level, tag, u"%s", text);
}
