/*
 * Turns raw file sizes and FILETIME halves into display text, taking the numbers from integer
 * arithmetic or the Windows time calls and filling them into the named placeholders of a
 * CFmtString.
 */
#include "search/LocalSearchFormat.h"

#include "sharedkit/ZRFmtString.h"
#include "winapi/clock.h"

CZRStringW FormatFileSize(uint64_t size) {
  const uint64_t bytes = size % 1024;
  const uint64_t kilo = (size / 1024) % 1024;
  const uint64_t mega = size / 1048576;
  // Rounds a started KiB up without carrying into mega: 5,000,000 bytes are 4 MiB, 786 KiB and 832
  // bytes, so shown is 787 and the text is "4,787 KB".
  const uint64_t shown = kilo + (bytes > 0 ? 1 : 0);
  CFmtString text;
  if (mega > 0) {
    text.PropertyDWord(u"GSIZE", static_cast<DWORD>(mega), u"%lu");
    text.PropertyDWord(u"MSIZE", static_cast<DWORD>(shown), u"%03d");
    return text.DoFormat(u"$GSIZE$,$MSIZE$ KB");
  }
  if (kilo > 0) {
    text.PropertyDWord(u"MSIZE", static_cast<DWORD>(shown), u"%lu");
    return text.DoFormat(u"$MSIZE$ KB");
  }
  // Reached by sizes below 1024 bytes.
  return bytes > 0 ? CZRStringW(u"1 KB") : CZRStringW(u"0 KB");
}

CZRStringW FormatFileTime(uint32_t high, uint32_t low) {
  FILETIME ft{};
  ft.dwLowDateTime = low;
  ft.dwHighDateTime = high;
  SYSTEMTIME universal{}, local{};
  if (!FileTimeToSystemTime(&ft, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return CZRStringW();
  }
  CFmtString text;
  text.PropertyDWord(u"YEAR", local.wYear, u"%04d");
  text.PropertyDWord(u"MONTH", local.wMonth, u"%02d");
  text.PropertyDWord(u"DAY", local.wDay, u"%02d");
  text.PropertyDWord(u"HOUR", local.wHour, u"%02d");
  text.PropertyDWord(u"MINUTE", local.wMinute, u"%02d");
  return text.DoFormat(u"$YEAR$/$MONTH$/$DAY$  $HOUR$:$MINUTE$");
}
