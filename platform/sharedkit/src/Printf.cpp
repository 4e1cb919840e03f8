#include "Printf.h"

#include "winapi/wcrt.h"

namespace sharedkit::detail {

std::u16string FormatWideV(LPCWSTR format, va_list args, bool* ok) {
  if (ok) *ok = false;
  if (!format) return {};
  va_list sizing;
  va_copy(sizing, args);
  const int length = _vscwprintf(format, sizing);
  va_end(sizing);
  if (length < 0) return {};
  std::u16string out(static_cast<size_t>(length), u'\0');
  va_list writing;
  va_copy(writing, args);
  // length + 1: the terminator goes into the string's own terminator slot.
  const int written = _vsnwprintf(out.data(), out.size() + 1, format, writing);
  va_end(writing);
  if (written < 0) return {};
  out.resize(static_cast<size_t>(written));
  if (ok) *ok = true;
  return out;
}

}  // namespace sharedkit::detail
