// The wide C runtime for WCHAR (char16_t) texts, under the Windows names.
//
// These are overloads beside the C library's wchar_t functions: wchar_t is
// 32 bits on Linux and never holds the system's texts. Integer widths follow
// Windows: LONG and ULONG are 32 bits, so wcstol/wcstoul saturate at the
// 32-bit limits and "%ld"/"%lu" in a format read 32-bit arguments.
//
// Formats follow the Windows CRT, not ISO C:
//   wide functions    "%s" wide text, "%S" and "%hs" narrow UTF-8, "%ls" "%ws" wide,
//                     "%c" a WCHAR, "%C" and "%hc" a narrow char
//   narrow functions  "%s" narrow UTF-8, "%S" "%ls" "%ws" wide, "%C" "%lc" a WCHAR
//   both              "%d %i %u %x %X %o" 32 bits, "h" 16, "hh" 8, "l" and "I32"
//                     32, "ll" "I64" "j" 64, "I" "z" "t" pointer-sized; "%p" as
//                     upper-case hex of pointer width; "%e %E %f %F %g %G %a %A"
//                     ("L" reads a long double); flags "-+ #0", width and
//                     precision with "*"; "%%". A null text prints "(null)".
//                     "%n" is refused (its argument is consumed, nothing is
//                     written), as the Windows CRT does by default.
#pragma once

#include <cstdarg>
#include <cstddef>
// The C library's declarations come first: the std:: using-declarations in
// these headers must see only the wchar_t functions, not the overloads below.
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "winapi/types.h"

typedef int errno_t;

#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif
// Windows CRT's errno for a truncated "_s" copy; Linux has no such value.
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

extern "C++" {

// kernel32 string functions. A null text counts as empty. lstrcmpW and
// lstrcmpiW order by the case-folded text, then (lstrcmpW only) lower case
// before upper case, and return -1, 0 or 1; they do not apply a language's
// collation table.
int WINAPI lstrlenW(LPCWSTR text);
LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
// Copies at most maxChars - 1 characters and always terminates (maxChars > 0).
LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int maxChars);
LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);

size_t wcslen(const char16_t* s);
size_t wcsnlen(const char16_t* s, size_t maxCount);
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, size_t count);
// Compare after folding both sides to lower case, as the CRT does.
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count);
char16_t* wcscpy(char16_t* dst, const char16_t* src);
// Pads with zeros up to count; no terminator when src has count or more characters.
char16_t* wcsncpy(char16_t* dst, const char16_t* src, size_t count);
char16_t* wcscat(char16_t* dst, const char16_t* src);
char16_t* wcsncat(char16_t* dst, const char16_t* src, size_t count);
const char16_t* wcschr(const char16_t* s, char16_t c);
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* s, const char16_t* find);
char16_t* wcsstr(char16_t* s, const char16_t* find);
const char16_t* wcspbrk(const char16_t* s, const char16_t* set);
char16_t* wcspbrk(char16_t* s, const char16_t* set);
size_t wcsspn(const char16_t* s, const char16_t* set);
size_t wcscspn(const char16_t* s, const char16_t* set);
// In place; return s.
char16_t* _wcslwr(char16_t* s);
char16_t* _wcsupr(char16_t* s);
// A copy from malloc; release it with free().
char16_t* _wcsdup(const char16_t* s);

// Number parsing as the Windows CRT: leading white space, an optional sign,
// base 0 recognises "0x" and a leading "0". Out of range saturates (errno ERANGE).
LONG wcstol(const char16_t* s, char16_t** end, int base);
ULONG wcstoul(const char16_t* s, char16_t** end, int base);
INT64 _wcstoi64(const char16_t* s, char16_t** end, int base);
UINT64 _wcstoui64(const char16_t* s, char16_t** end, int base);
double wcstod(const char16_t* s, char16_t** end);
int _wtoi(const char16_t* s);
LONG _wtol(const char16_t* s);
INT64 _wtoi64(const char16_t* s);
double _wtof(const char16_t* s);

// Integer to text; radix 2..36, lower-case digits, "-" only for radix 10.
errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix);
errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix);
errno_t _i64tow_s(INT64 value, char16_t* buffer, size_t size, int radix);
errno_t _ui64tow_s(UINT64 value, char16_t* buffer, size_t size, int radix);
// The unchecked forms assume a buffer of at least 33 (65 for 64-bit) characters.
char16_t* _itow(int value, char16_t* buffer, int radix);
char16_t* _ltow(LONG value, char16_t* buffer, int radix);
char16_t* _ultow(ULONG value, char16_t* buffer, int radix);
char16_t* _i64tow(INT64 value, char16_t* buffer, int radix);
char16_t* _ui64tow(UINT64 value, char16_t* buffer, int radix);

// The checked copies. On any error the destination (when usable) is emptied:
// EINVAL for a null pointer, a zero size or (wcscat_s) an unterminated
// destination, ERANGE when the result does not fit. wcsncpy_s with count
// _TRUNCATE copies what fits and returns STRUNCATE when it had to cut.
errno_t wcscpy_s(char16_t* dst, size_t size, const char16_t* src);
errno_t wcsncpy_s(char16_t* dst, size_t size, const char16_t* src, size_t count);
errno_t wcscat_s(char16_t* dst, size_t size, const char16_t* src);
errno_t wcsncat_s(char16_t* dst, size_t size, const char16_t* src, size_t count);
template <size_t N>
errno_t wcscpy_s(char16_t (&dst)[N], const char16_t* src) {
  return wcscpy_s(dst, N, src);
}
template <size_t N>
errno_t wcsncpy_s(char16_t (&dst)[N], const char16_t* src, size_t count) {
  return wcsncpy_s(dst, N, src, count);
}
template <size_t N>
errno_t wcscat_s(char16_t (&dst)[N], const char16_t* src) {
  return wcscat_s(dst, N, src);
}

// Character classes and case for WCHAR: Unicode simple case mapping;
// iswspace is true for the ASCII white space and the Unicode spaces (U+3000
// included), iswdigit for '0'-'9' and the full-width digits.
char16_t towlower(char16_t c);
char16_t towupper(char16_t c);
int iswspace(char16_t c);
int iswdigit(char16_t c);
int iswalpha(char16_t c);
int iswalnum(char16_t c);
int iswxdigit(char16_t c);
int iswupper(char16_t c);
int iswlower(char16_t c);

// user32's printf: at most 1024 characters including the terminator; longer
// output is cut and terminated. Returns the characters stored. (The
// floating-point conversions work here too, though Windows' wsprintf has none.)
int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...);

// Returns the length when it is below count (terminated); exactly count:
// count characters, no terminator, returns count; longer: count characters,
// no terminator, returns -1. A null buffer with count 0 returns the length.
int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, ...);

// Always terminated. When the output does not fit, the buffer is emptied and
// -1 returned; a null buffer or zero size returns -1 (errno EINVAL).
int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args);
int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...);
template <size_t N>
int swprintf_s(char16_t (&buffer)[N], const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(buffer, N, format, args);
  va_end(args);
  return n;
}

// At most count characters (or, with count _TRUNCATE, as many as fit in
// size - 1), always terminated. Cut output returns -1; when count is not
// _TRUNCATE and the output does not fit in size, the buffer is emptied.
int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format,
                  va_list args);
int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...);

// ISO form: at most size characters including the terminator, terminated
// when size > 0; -1 when the output was cut.
int vswprintf(char16_t* buffer, size_t size, const char16_t* format, va_list args);
int swprintf(char16_t* buffer, size_t size, const char16_t* format, ...);

// Length of the output, without the terminator.
int _vscwprintf(const char16_t* format, va_list args);
int _scwprintf(const char16_t* format, ...);

// The narrow forms, same rules, narrow texts UTF-8.
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _snprintf(char* buffer, size_t count, const char* format, ...);
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
int sprintf_s(char* buffer, size_t size, const char* format, ...);
template <size_t N>
int sprintf_s(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsprintf_s(buffer, N, format, args);
  va_end(args);
  return n;
}
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args);
int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...);
int _vscprintf(const char* format, va_list args);
int _scprintf(const char* format, ...);

// Wide scanf with the Windows widths ("%lu" stores 32 bits, "%I64d" 64):
// "%d %i %u %x %X %o %c %s %[...] %n %%", "%e %f %g" (float, "l" double),
// "*" to skip, a field width, sizes as printf. Wide formats store "%s",
// "%c" and "%[" as WCHAR texts ("%hs", "%S" narrow UTF-8). Returns the
// fields stored, or EOF (-1) when the input ends before the first one.
// swscanf_s takes a buffer size (unsigned, in characters) after each
// "%s", "%c" and "%[" argument and fails the field when it does not fit.
int vswscanf(const char16_t* input, const char16_t* format, va_list args);
int swscanf(const char16_t* input, const char16_t* format, ...);
int vswscanf_s(const char16_t* input, const char16_t* format, va_list args);
int swscanf_s(const char16_t* input, const char16_t* format, ...);

}  // extern "C++"
