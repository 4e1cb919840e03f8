// The platform log: one record structure filled by the caller, handed with a
// tag and a wide printf format to ZRLog_DoZRLogVW, which formats it and writes
// one line per record.
//
// tagLogObj is the platform's 64-byte record of the 32-bit build. This build
// is 64-bit: the integer fields keep their order, widths and offsets (checked
// below); the two text pointers are pointer-sized, so they start at 56 instead
// of 52 and the record is 80 bytes. Nothing stores the record or sends it
// anywhere, so only the field order matters to callers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "winapi/types.h"

struct tagLogObj {
  int32_t reserved0;    // not written by callers
  int32_t level;        // lower is more important; see ZRLog_DoZRLogVW
  int32_t line;         // the caller's source line
  int32_t reserved12;   // 0
  uint32_t threadId;    // GetCurrentThreadId()
  uint32_t tickCount;   // GetTickCount()
  int32_t reserved24;   // 0
  int32_t padding28;    // not written
  int64_t time;         // _time64() of the call, seconds since 1970
  int64_t perfCounter;  // QueryPerformanceCounter() from level 4 up, else 0
  int32_t reserved48;   // 0
  LPCWSTR sourceFile;   // the caller's texts, valid for the call only
  LPCWSTR function;
  int32_t reserved60;  // 0
};

static_assert(offsetof(tagLogObj, level) == 4);
static_assert(offsetof(tagLogObj, line) == 8);
static_assert(offsetof(tagLogObj, reserved12) == 12);
static_assert(offsetof(tagLogObj, threadId) == 16);
static_assert(offsetof(tagLogObj, tickCount) == 20);
static_assert(offsetof(tagLogObj, reserved24) == 24);
static_assert(offsetof(tagLogObj, time) == 32);
static_assert(offsetof(tagLogObj, perfCounter) == 40);
static_assert(offsetof(tagLogObj, reserved48) == 48);
static_assert(sizeof(void*) != 4 || sizeof(tagLogObj) == 64, "the 32-bit record is 64 bytes");
static_assert(sizeof(void*) != 8 || (offsetof(tagLogObj, sourceFile) == 56 && sizeof(tagLogObj) == 80),
              "the 64-bit record: pointers at 56 and 64, 80 bytes");

// Formats the record's text with the Windows wide printf ("%s" a wide text)
// and writes it: to the log file (C:\Orvix\logs\pandrel.log by default), to
// the in-process record list the tests read, and optionally to stderr.
// Records whose level is above the configured level are dropped before any
// formatting (by default levels up to 4 are kept). A null record, tag or
// format is tolerated: the record then takes level 2 and this call's thread
// and times, the tag is empty, the text is empty. Safe from any thread; never
// throws.
void ZRLog_DoZRLogVW(const tagLogObj* record, LPCWSTR tag, LPCWSTR format, va_list args);

// Whether a record of this level would be written: a caller that would write
// many records of a detail level asks once instead of filling each record.
bool ZRLog_Accepts(int level);
