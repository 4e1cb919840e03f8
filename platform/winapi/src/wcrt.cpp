#include "winapi/wcrt.h"

#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wcrt_format.h"
#include "wcrt_parse.h"

using winapi::detail::FormatNarrow;
using winapi::detail::FormatWide;

// ---- Character classes and case ------------------------------------------

namespace {

// glibc's C.UTF-8 has the Unicode character classes and simple case maps;
// without it only ASCII is mapped.
locale_t UnicodeLocale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

bool IsSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

char16_t towlower(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  locale_t locale = UnicodeLocale();
  if (locale == nullptr || IsSurrogate(c)) return c;
  wint_t mapped = towlower_l(c, locale);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

char16_t towupper(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
  locale_t locale = UnicodeLocale();
  if (locale == nullptr || IsSurrogate(c)) return c;
  wint_t mapped = towupper_l(c, locale);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

int iswspace(char16_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
  if (c < 0x80) return 0;
  // Windows counts the no-break spaces as spaces; glibc does not.
  if (c == 0x00A0 || c == 0x2007 || c == 0x202F) return 1;
  locale_t locale = UnicodeLocale();
  return locale != nullptr && !IsSurrogate(c) && iswspace_l(c, locale) ? 1 : 0;
}

int iswdigit(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19) ? 1 : 0;
}

int iswxdigit(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ? 1 : 0;
}

int iswalpha(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? 1 : 0;
  locale_t locale = UnicodeLocale();
  return locale != nullptr && !IsSurrogate(c) && iswalpha_l(c, locale) ? 1 : 0;
}

int iswalnum(char16_t c) {
  return iswalpha(c) || iswdigit(c) ? 1 : 0;
}

int iswupper(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? 1 : 0;
  locale_t locale = UnicodeLocale();
  return locale != nullptr && !IsSurrogate(c) && iswupper_l(c, locale) ? 1 : 0;
}

int iswlower(char16_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? 1 : 0;
  locale_t locale = UnicodeLocale();
  return locale != nullptr && !IsSurrogate(c) && iswlower_l(c, locale) ? 1 : 0;
}

// ---- kernel32 strings ----------------------------------------------------

int WINAPI lstrlenW(LPCWSTR text) {
  if (text == nullptr) return 0;
  size_t n = wcslen(text);
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (dst == nullptr) return nullptr;
  return wcscpy(dst, src != nullptr ? src : u"");
}

LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int maxChars) {
  if (dst == nullptr || maxChars <= 0) return dst;
  if (src == nullptr) src = u"";
  int i = 0;
  for (; i < maxChars - 1 && src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (dst == nullptr) return nullptr;
  return wcscat(dst, src != nullptr ? src : u"");
}

namespace {

// Orders by the case-folded text; with caseSensitive, a text that differs
// only in case orders lower case first.
int CompareFolded(LPCWSTR a, LPCWSTR b, bool caseSensitive) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  int tie = 0;
  for (size_t i = 0;; ++i) {
    char16_t ca = a[i], cb = b[i];
    char16_t fa = towlower(ca), fb = towlower(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    if (ca == 0) break;
    if (tie == 0 && ca != cb) tie = (ca == fa) ? -1 : 1;
  }
  return caseSensitive ? tie : 0;
}

}  // namespace

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  return CompareFolded(a, b, true);
}

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return CompareFolded(a, b, false);
}

// ---- C runtime strings -----------------------------------------------------

size_t wcslen(const char16_t* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

size_t wcsnlen(const char16_t* s, size_t maxCount) {
  size_t n = 0;
  while (n < maxCount && s[n] != 0) ++n;
  return n;
}

int wcscmp(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

int wcsncmp(const char16_t* a, const char16_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

int _wcsicmp(const char16_t* a, const char16_t* b) {
  return _wcsnicmp(a, b, SIZE_MAX);
}

int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count) {
  if (a == nullptr || b == nullptr) {
    errno = EINVAL;
    return INT_MAX;
  }
  for (size_t i = 0; i < count; ++i) {
    int fa = towlower(a[i]), fb = towlower(b[i]);
    if (fa != fb) return fa - fb;
    if (fa == 0) return 0;
  }
  return 0;
}

char16_t* wcscpy(char16_t* dst, const char16_t* src) {
  size_t i = 0;
  for (; src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

char16_t* wcsncpy(char16_t* dst, const char16_t* src, size_t count) {
  size_t i = 0;
  for (; i < count && src[i] != 0; ++i) dst[i] = src[i];
  for (; i < count; ++i) dst[i] = 0;
  return dst;
}

char16_t* wcscat(char16_t* dst, const char16_t* src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}

char16_t* wcsncat(char16_t* dst, const char16_t* src, size_t count) {
  char16_t* end = dst + wcslen(dst);
  size_t i = 0;
  for (; i < count && src[i] != 0; ++i) end[i] = src[i];
  end[i] = 0;
  return dst;
}

const char16_t* wcschr(const char16_t* s, char16_t c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

char16_t* wcschr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c));
}

const char16_t* wcsrchr(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (*s == 0) return found;
  }
}

char16_t* wcsrchr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c));
}

const char16_t* wcsstr(const char16_t* s, const char16_t* find) {
  if (*find == 0) return s;
  size_t n = wcslen(find);
  for (; *s != 0; ++s) {
    if (*s == *find && wcsncmp(s, find, n) == 0) return s;
  }
  return nullptr;
}

char16_t* wcsstr(char16_t* s, const char16_t* find) {
  return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), find));
}

const char16_t* wcspbrk(const char16_t* s, const char16_t* set) {
  for (; *s != 0; ++s) {
    if (wcschr(set, *s) != nullptr) return s;
  }
  return nullptr;
}

char16_t* wcspbrk(char16_t* s, const char16_t* set) {
  return const_cast<char16_t*>(wcspbrk(static_cast<const char16_t*>(s), set));
}

size_t wcsspn(const char16_t* s, const char16_t* set) {
  size_t n = 0;
  while (s[n] != 0 && wcschr(set, s[n]) != nullptr) ++n;
  return n;
}

size_t wcscspn(const char16_t* s, const char16_t* set) {
  size_t n = 0;
  while (s[n] != 0 && wcschr(set, s[n]) == nullptr) ++n;
  return n;
}

char16_t* _wcslwr(char16_t* s) {
  if (s == nullptr) return nullptr;
  for (char16_t* p = s; *p != 0; ++p) *p = towlower(*p);
  return s;
}

char16_t* _wcsupr(char16_t* s) {
  if (s == nullptr) return nullptr;
  for (char16_t* p = s; *p != 0; ++p) *p = towupper(*p);
  return s;
}

char16_t* _wcsdup(const char16_t* s) {
  if (s == nullptr) return nullptr;
  size_t bytes = (wcslen(s) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(malloc(bytes));
  if (copy != nullptr) memcpy(copy, s, bytes);
  return copy;
}

// ---- Numbers -----------------------------------------------------------------

using winapi::detail::ParseFloat;
using winapi::detail::ParsedInteger;
using winapi::detail::ParseInteger;

namespace {

template <class T>
void SetEnd(char16_t** end, const char16_t* s, const T& parsed) {
  if (end != nullptr) *end = const_cast<char16_t*>(s + parsed.consumed);
}

// Clamps to [-(maxNegative), maxPositive]; sets ERANGE when it had to.
int64_t ClampSigned(const ParsedInteger& v, uint64_t maxPositive, uint64_t maxNegative) {
  if (v.negative) {
    if (v.overflow || v.magnitude > maxNegative) {
      errno = ERANGE;
      return -static_cast<int64_t>(maxNegative - 1) - 1;
    }
    return v.magnitude == 0 ? 0 : -static_cast<int64_t>(v.magnitude - 1) - 1;
  }
  if (v.overflow || v.magnitude > maxPositive) {
    errno = ERANGE;
    return static_cast<int64_t>(maxPositive);
  }
  return static_cast<int64_t>(v.magnitude);
}

// The CRT's unsigned parse: a minus sign negates in the unsigned type; a
// magnitude beyond the type saturates.
uint64_t ClampUnsigned(const ParsedInteger& v, uint64_t max) {
  if (v.overflow || v.magnitude > max) {
    errno = ERANGE;
    return max;
  }
  return v.negative ? (0 - v.magnitude) & max : v.magnitude;
}

}  // namespace

LONG wcstol(const char16_t* s, char16_t** end, int base) {
  ParsedInteger v = ParseInteger(s, SIZE_MAX, base);
  SetEnd(end, s, v);
  return static_cast<LONG>(ClampSigned(v, INT32_MAX, uint64_t{1} << 31));
}

ULONG wcstoul(const char16_t* s, char16_t** end, int base) {
  ParsedInteger v = ParseInteger(s, SIZE_MAX, base);
  SetEnd(end, s, v);
  return static_cast<ULONG>(ClampUnsigned(v, UINT32_MAX));
}

INT64 _wcstoi64(const char16_t* s, char16_t** end, int base) {
  ParsedInteger v = ParseInteger(s, SIZE_MAX, base);
  SetEnd(end, s, v);
  return ClampSigned(v, INT64_MAX, uint64_t{1} << 63);
}

UINT64 _wcstoui64(const char16_t* s, char16_t** end, int base) {
  ParsedInteger v = ParseInteger(s, SIZE_MAX, base);
  SetEnd(end, s, v);
  return ClampUnsigned(v, UINT64_MAX);
}

double wcstod(const char16_t* s, char16_t** end) {
  auto v = ParseFloat(s, SIZE_MAX);
  SetEnd(end, s, v);
  return v.value;
}

int _wtoi(const char16_t* s) {
  return s == nullptr ? 0 : static_cast<int>(wcstol(s, nullptr, 10));
}

LONG _wtol(const char16_t* s) {
  return s == nullptr ? 0 : wcstol(s, nullptr, 10);
}

INT64 _wtoi64(const char16_t* s) {
  return s == nullptr ? 0 : _wcstoi64(s, nullptr, 10);
}

double _wtof(const char16_t* s) {
  return s == nullptr ? 0.0 : wcstod(s, nullptr);
}

namespace {

errno_t IntegerToText(uint64_t magnitude, bool negative, char16_t* buffer, size_t size, int radix) {
  if (buffer == nullptr || size == 0) return EINVAL;
  buffer[0] = 0;
  if (radix < 2 || radix > 36) return EINVAL;
  char16_t digits[72];
  size_t n = 0;
  do {
    unsigned d = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
    digits[n++] = static_cast<char16_t>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  if (negative) digits[n++] = '-';
  if (n + 1 > size) return ERANGE;
  for (size_t i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = 0;
  return 0;
}

// Radix 10 prints a sign; other radixes print the two's complement bits of
// the value's own width.
errno_t SignedToText(int64_t value, uint64_t widthMask, char16_t* buffer, size_t size, int radix) {
  if (radix == 10 && value < 0) {
    return IntegerToText(0 - static_cast<uint64_t>(value), true, buffer, size, radix);
  }
  return IntegerToText(static_cast<uint64_t>(value) & widthMask, false, buffer, size, radix);
}

}  // namespace

errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix) {
  return SignedToText(value, UINT32_MAX, buffer, size, radix);
}

errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix) {
  return IntegerToText(value, false, buffer, size, radix);
}

errno_t _i64tow_s(INT64 value, char16_t* buffer, size_t size, int radix) {
  return SignedToText(value, UINT64_MAX, buffer, size, radix);
}

errno_t _ui64tow_s(UINT64 value, char16_t* buffer, size_t size, int radix) {
  return IntegerToText(value, false, buffer, size, radix);
}

char16_t* _itow(int value, char16_t* buffer, int radix) {
  (void)_itow_s(value, buffer, 33, radix);
  return buffer;
}

char16_t* _ltow(LONG value, char16_t* buffer, int radix) {
  (void)_itow_s(value, buffer, 33, radix);
  return buffer;
}

char16_t* _ultow(ULONG value, char16_t* buffer, int radix) {
  (void)_ultow_s(value, buffer, 33, radix);
  return buffer;
}

char16_t* _i64tow(INT64 value, char16_t* buffer, int radix) {
  (void)_i64tow_s(value, buffer, 65, radix);
  return buffer;
}

char16_t* _ui64tow(UINT64 value, char16_t* buffer, int radix) {
  (void)_ui64tow_s(value, buffer, 65, radix);
  return buffer;
}

// ---- Checked copies ------------------------------------------------------------

errno_t wcscpy_s(char16_t* dst, size_t size, const char16_t* src) {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t n = wcsnlen(src, size);
  if (n >= size) {
    dst[0] = 0;
    return ERANGE;
  }
  memmove(dst, src, n * sizeof(char16_t));
  dst[n] = 0;
  return 0;
}

errno_t wcsncpy_s(char16_t* dst, size_t size, const char16_t* src, size_t count) {
  if (dst == nullptr && size == 0 && count == 0) return 0;
  if (dst == nullptr || size == 0) return EINVAL;
  if (count == 0) {
    dst[0] = 0;
    return 0;
  }
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  if (count == _TRUNCATE) {
    size_t n = wcsnlen(src, size);
    bool cut = n >= size;
    if (cut) n = size - 1;
    memmove(dst, src, n * sizeof(char16_t));
    dst[n] = 0;
    return cut ? STRUNCATE : 0;
  }
  size_t n = wcsnlen(src, count < size ? count : size);
  if (n >= size) {
    dst[0] = 0;
    return ERANGE;
  }
  memmove(dst, src, n * sizeof(char16_t));
  dst[n] = 0;
  return 0;
}

errno_t wcscat_s(char16_t* dst, size_t size, const char16_t* src) {
  return wcsncat_s(dst, size, src, SIZE_MAX - 1);
}

errno_t wcsncat_s(char16_t* dst, size_t size, const char16_t* src, size_t count) {
  if (dst == nullptr || size == 0) return EINVAL;
  size_t used = wcsnlen(dst, size);
  if (used >= size) {
    dst[0] = 0;
    return EINVAL;
  }
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t room = size - used;
  if (count == _TRUNCATE) {
    size_t n = wcsnlen(src, room);
    bool cut = n >= room;
    if (cut) n = room - 1;
    memmove(dst + used, src, n * sizeof(char16_t));
    dst[used + n] = 0;
    return cut ? STRUNCATE : 0;
  }
  size_t n = wcsnlen(src, count < room ? count : room);
  if (n >= room) {
    dst[0] = 0;
    return ERANGE;
  }
  memmove(dst + used, src, n * sizeof(char16_t));
  dst[used + n] = 0;
  return 0;
}

// ---- printf family -----------------------------------------------------------------

namespace {

template <class C>
int ClampLength(const std::basic_string<C>& s) {
  return s.size() > INT_MAX ? -1 : static_cast<int>(s.size());
}

template <class C>
bool FormatAny(std::basic_string<C>& out, const C* format, va_list args) {
  if constexpr (sizeof(C) == 1) {
    return FormatNarrow(out, format, args);
  } else {
    return FormatWide(out, format, args);
  }
}

// _vsnprintf rules: shorter than count is terminated; exactly count is not;
// longer is cut to count and answers -1.
template <class C>
int VsnPrintf(C* buffer, size_t count, const C* format, va_list args) {
  std::basic_string<C> out;
  if (!FormatAny(out, format, args)) {
    errno = EINVAL;
    return -1;
  }
  if (buffer == nullptr) {
    if (count == 0) return ClampLength(out);
    errno = EINVAL;
    return -1;
  }
  if (out.size() < count) {
    memcpy(buffer, out.data(), out.size() * sizeof(C));
    buffer[out.size()] = 0;
    return ClampLength(out);
  }
  memcpy(buffer, out.data(), count * sizeof(C));
  return out.size() == count ? ClampLength(out) : -1;
}

// vsprintf_s rules: always terminated; what does not fit empties the buffer.
template <class C>
int VsPrintfS(C* buffer, size_t size, const C* format, va_list args) {
  if (buffer == nullptr || size == 0) {
    errno = EINVAL;
    return -1;
  }
  std::basic_string<C> out;
  if (!FormatAny(out, format, args)) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  if (out.size() >= size) {
    buffer[0] = 0;
    errno = ERANGE;
    return -1;
  }
  memcpy(buffer, out.data(), out.size() * sizeof(C));
  buffer[out.size()] = 0;
  return ClampLength(out);
}

template <class C>
int VsnPrintfS(C* buffer, size_t size, size_t count, const C* format, va_list args) {
  if (buffer == nullptr || size == 0) {
    errno = EINVAL;
    return -1;
  }
  std::basic_string<C> out;
  if (!FormatAny(out, format, args)) {
    buffer[0] = 0;
    errno = EINVAL;
    return -1;
  }
  if (count == _TRUNCATE) {
    size_t n = out.size() < size ? out.size() : size - 1;
    memcpy(buffer, out.data(), n * sizeof(C));
    buffer[n] = 0;
    return n == out.size() ? ClampLength(out) : -1;
  }
  size_t n = out.size() < count ? out.size() : count;
  if (n >= size) {
    buffer[0] = 0;
    errno = ERANGE;
    return -1;
  }
  memcpy(buffer, out.data(), n * sizeof(C));
  buffer[n] = 0;
  return n == out.size() ? ClampLength(out) : -1;
}

// ISO vswprintf: terminated when size > 0, -1 when cut.
template <class C>
int VsPrintfIso(C* buffer, size_t size, const C* format, va_list args) {
  std::basic_string<C> out;
  if (!FormatAny(out, format, args) || buffer == nullptr || size == 0) {
    errno = EINVAL;
    return -1;
  }
  size_t n = out.size() < size ? out.size() : size - 1;
  memcpy(buffer, out.data(), n * sizeof(C));
  buffer[n] = 0;
  return n == out.size() ? ClampLength(out) : -1;
}

template <class C>
int VscPrintf(const C* format, va_list args) {
  std::basic_string<C> out;
  if (!FormatAny(out, format, args)) {
    errno = EINVAL;
    return -1;
  }
  return ClampLength(out);
}

}  // namespace

int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  // user32 formats into at most 1024 characters, the terminator included.
  constexpr size_t kLimit = 1024;
  if (buffer == nullptr) return 0;
  std::u16string out;
  if (!FormatWide(out, format, args)) {
    buffer[0] = 0;
    return 0;
  }
  size_t n = out.size() < kLimit ? out.size() : kLimit - 1;
  memcpy(buffer, out.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(buffer, format, args);
  va_end(args);
  return n;
}

#define PANDREL_VARIADIC(call, last) \
  va_list args;                      \
  va_start(args, last);              \
  int n = call;                      \
  va_end(args);                      \
  return n

int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
  return VsnPrintf(buffer, count, format, args);
}

int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, ...) {
  PANDREL_VARIADIC(VsnPrintf(buffer, count, format, args), format);
}

int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args) {
  return VsPrintfS(buffer, size, format, args);
}

int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...) {
  PANDREL_VARIADIC(VsPrintfS(buffer, size, format, args), format);
}

int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format,
                  va_list args) {
  return VsnPrintfS(buffer, size, count, format, args);
}

int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...) {
  PANDREL_VARIADIC(VsnPrintfS(buffer, size, count, format, args), format);
}

int vswprintf(char16_t* buffer, size_t size, const char16_t* format, va_list args) {
  return VsPrintfIso(buffer, size, format, args);
}

int swprintf(char16_t* buffer, size_t size, const char16_t* format, ...) {
  PANDREL_VARIADIC(VsPrintfIso(buffer, size, format, args), format);
}

int _vscwprintf(const char16_t* format, va_list args) {
  return VscPrintf(format, args);
}

int _scwprintf(const char16_t* format, ...) {
  PANDREL_VARIADIC(VscPrintf(format, args), format);
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  return VsnPrintf(buffer, count, format, args);
}

int _snprintf(char* buffer, size_t count, const char* format, ...) {
  PANDREL_VARIADIC(VsnPrintf(buffer, count, format, args), format);
}

int vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
  return VsPrintfS(buffer, size, format, args);
}

int sprintf_s(char* buffer, size_t size, const char* format, ...) {
  PANDREL_VARIADIC(VsPrintfS(buffer, size, format, args), format);
}

int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args) {
  return VsnPrintfS(buffer, size, count, format, args);
}

int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...) {
  PANDREL_VARIADIC(VsnPrintfS(buffer, size, count, format, args), format);
}

int _vscprintf(const char* format, va_list args) {
  return VscPrintf(format, args);
}

int _scprintf(const char* format, ...) {
  PANDREL_VARIADIC(VscPrintf(format, args), format);
}

#undef PANDREL_VARIADIC
