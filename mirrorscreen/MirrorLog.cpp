/*
 * Passes its variable arguments on to LogWriteV as a va_list.
 */
#include "mirrorscreen/MirrorLog.h"

#include <cstdarg>

#include "core/Log.h"

void MirrorLog(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  LogWriteV(u"file", 0, u"func", 2, u"Final.MirrorScreen", format, args);
  va_end(args);
}
