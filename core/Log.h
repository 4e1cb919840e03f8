// The library's one log writer: fills the platform log's record and hands it,
// with a tag and a wide printf format, to the platform log. No file, filter or
// buffer of its own, no formatting and no allocation here; safe from any
// thread (all state is on the stack).
//
// Levels in use: 2 for milestones, start-up and failures of the main roads,
// 3 for detail. From level 4 up the record also carries the performance
// counter. Timing milestones use tags beginning "PerfStand.".
//
//   LogWrite(u"file", __LINE__, u"func", 2, u"PerfStand.SwitchScreen", u"from %d to %d", from, to);
#pragma once

#include <cstdarg>

#include "sharedkit/ZRLog.h"
#include "winapi/types.h"

void LogWriteV(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR format, va_list args);
void LogWrite(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR format, ...);
// The same front end under its other name; both behave identically.
void LogFormat(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR format, ...);
// One prepared text, logged through the format "%s".
void LogWriteText(LPCWSTR file, int line, LPCWSTR func, int level, LPCWSTR tag, LPCWSTR text);

// Fills a record as the writer does: the caller's texts, line and level, the
// thread id, the tick count, the calendar time, the performance counter from
// level 4 up (else 0), the reserved words 0.
void LogFillRecord(tagLogObj& record, LPCWSTR file, int line, LPCWSTR func, int level);
