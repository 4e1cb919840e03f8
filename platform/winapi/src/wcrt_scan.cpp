// swscanf and swscanf_s with the Windows CRT's sizes (see winapi/wcrt.h).
#include <cstdint>
#include <cstdio>
#include <string>

#include "utf8.h"
#include "wcrt_parse.h"
#include "winapi/wcrt.h"

using winapi::detail::ParsedInteger;
using winapi::detail::ParseFloat;
using winapi::detail::ParseInteger;

namespace {

enum class IntSize { kInt, kChar, kShort, kLong64, kPointer };

// Whether c is in the scan set between the brackets [first, last).
bool InScanSet(const char16_t* first, const char16_t* last, char16_t c) {
  bool negate = first < last && *first == '^';
  if (negate) ++first;
  bool found = false;
  for (const char16_t* q = first; q < last; ++q) {
    if (q + 2 < last && q[1] == '-') {
      if (c >= q[0] && c <= q[2]) found = true;
      q += 2;
    } else if (*q == c) {
      found = true;
    }
  }
  return found != negate;
}

void StoreInteger(va_list& ap, IntSize size, uint64_t bits) {
  switch (size) {
    case IntSize::kChar: *va_arg(ap, uint8_t*) = static_cast<uint8_t>(bits); break;
    case IntSize::kShort: *va_arg(ap, uint16_t*) = static_cast<uint16_t>(bits); break;
    case IntSize::kInt: *va_arg(ap, uint32_t*) = static_cast<uint32_t>(bits); break;
    case IntSize::kLong64: *va_arg(ap, uint64_t*) = bits; break;
    case IntSize::kPointer: *va_arg(ap, uintptr_t*) = static_cast<uintptr_t>(bits); break;
  }
}

int Scan(const char16_t* input, const char16_t* format, va_list argsIn, bool secure) {
  if (input == nullptr || format == nullptr) return EOF;
  va_list ap;
  va_copy(ap, argsIn);
  const char16_t* in = input;
  int stored = 0;
  bool converted = false;  // any conversion attempted on available input
  bool inputEnded = false;
  const char16_t* f = format;
  while (*f != 0) {
    if (iswspace(*f)) {
      while (iswspace(*f)) ++f;
      while (*in != 0 && iswspace(*in)) ++in;
      continue;
    }
    if (*f != '%') {
      if (*in == 0) {
        inputEnded = true;
        break;
      }
      if (*in != *f) break;
      ++in;
      ++f;
      continue;
    }
    ++f;
    if (*f == '%') {
      while (*in != 0 && iswspace(*in)) ++in;
      if (*in != '%') {
        inputEnded = *in == 0;
        break;
      }
      ++in;
      ++f;
      continue;
    }
    bool suppress = false;
    if (*f == '*') {
      suppress = true;
      ++f;
    }
    size_t width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + static_cast<size_t>(*f++ - '0');
    IntSize size = IntSize::kInt;
    bool wide = true;  // the text kind of %s %c %[ in a wide format
    bool longFloat = false;
    bool longDouble = false;
    switch (*f) {
      case 'h':
        ++f;
        wide = false;
        size = IntSize::kShort;
        if (*f == 'h') {
          ++f;
          size = IntSize::kChar;
        }
        break;
      case 'l':
        ++f;
        longFloat = true;
        if (*f == 'l') {
          ++f;
          size = IntSize::kLong64;
        }
        break;
      case 'w':
        ++f;
        break;
      case 'L':
        ++f;
        longDouble = true;
        size = IntSize::kLong64;
        break;
      case 'j':
        ++f;
        size = IntSize::kLong64;
        break;
      case 'z':
      case 't':
        ++f;
        size = IntSize::kPointer;
        break;
      case 'I':
        ++f;
        if (f[0] == '6' && f[1] == '4') {
          f += 2;
          size = IntSize::kLong64;
        } else if (f[0] == '3' && f[1] == '2') {
          f += 2;
        } else {
          size = IntSize::kPointer;
        }
        break;
      default:
        break;
    }
    char16_t conv = *f;
    if (conv == 0) break;
    ++f;
    if (conv == 'S' || conv == 'C') {
      wide = false;
      conv = conv == 'S' ? u's' : u'c';
    }

    if (conv == 'n') {
      if (!suppress) *va_arg(ap, int*) = static_cast<int>(in - input);
      continue;
    }
    if (conv != 'c' && conv != '[') {
      while (*in != 0 && iswspace(*in)) ++in;
    }
    if (*in == 0) {
      inputEnded = true;
      break;
    }
    converted = true;

    bool failed = false;
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        int base = conv == 'i' ? 0 : conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
        ParsedInteger v = ParseInteger(in, width == 0 ? SIZE_MAX : width, base);
        if (v.consumed == 0) {
          failed = true;
          break;
        }
        in += v.consumed;
        if (!suppress) {
          uint64_t bits = v.negative ? 0 - v.magnitude : v.magnitude;
          StoreInteger(ap, size, bits);
          ++stored;
        }
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        auto v = ParseFloat(in, width == 0 ? SIZE_MAX : width);
        if (v.consumed == 0) {
          failed = true;
          break;
        }
        in += v.consumed;
        if (!suppress) {
          if (longDouble) {
            *va_arg(ap, long double*) = v.value;
          } else if (longFloat) {
            *va_arg(ap, double*) = v.value;
          } else {
            *va_arg(ap, float*) = static_cast<float>(v.value);
          }
          ++stored;
        }
        break;
      }
      case 'c':
      case 's':
      case '[': {
        const char16_t* setFirst = nullptr;
        const char16_t* setLast = nullptr;
        if (conv == '[') {
          setFirst = f;
          // A ']' right after '[' or "[^" belongs to the set.
          if (*f == '^') ++f;
          if (*f == ']') ++f;
          while (*f != 0 && *f != ']') ++f;
          setLast = f;
          if (*f == ']') ++f;
        }
        size_t limit = width != 0 ? width : (conv == 'c' ? 1 : SIZE_MAX);
        size_t n = 0;
        if (conv == 'c') {
          while (n < limit && in[n] != 0) ++n;
          if (n < limit) failed = true;
        } else if (conv == 's') {
          while (n < limit && in[n] != 0 && !iswspace(in[n])) ++n;
        } else {
          while (n < limit && in[n] != 0 && InScanSet(setFirst, setLast, in[n])) ++n;
          if (n == 0) failed = true;
        }
        if (failed) break;
        if (!suppress) {
          void* target = va_arg(ap, void*);
          size_t capacity = secure ? va_arg(ap, unsigned) : SIZE_MAX;
          std::u16string_view text(in, n);
          bool terminate = conv != 'c';
          if (wide) {
            if (text.size() + (terminate ? 1 : 0) > capacity) {
              if (capacity > 0) static_cast<char16_t*>(target)[0] = 0;
              failed = true;
              break;
            }
            auto* out = static_cast<char16_t*>(target);
            text.copy(out, text.size());
            if (terminate) out[text.size()] = 0;
          } else {
            std::string narrow;
            winapi::detail::EncodeUtf8(text, narrow);
            if (narrow.size() + (terminate ? 1 : 0) > capacity) {
              if (capacity > 0) static_cast<char*>(target)[0] = 0;
              failed = true;
              break;
            }
            auto* out = static_cast<char*>(target);
            narrow.copy(out, narrow.size());
            if (terminate) out[narrow.size()] = 0;
          }
          ++stored;
        }
        in += n;
        break;
      }
      default:
        failed = true;
        break;
    }
    if (failed) break;
  }
  va_end(ap);
  if (stored == 0 && !converted && inputEnded) return EOF;
  return stored;
}

}  // namespace

int vswscanf(const char16_t* input, const char16_t* format, va_list args) {
  return Scan(input, format, args, false);
}

int swscanf(const char16_t* input, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = Scan(input, format, args, false);
  va_end(args);
  return n;
}

int vswscanf_s(const char16_t* input, const char16_t* format, va_list args) {
  return Scan(input, format, args, true);
}

int swscanf_s(const char16_t* input, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = Scan(input, format, args, true);
  va_end(args);
  return n;
}
