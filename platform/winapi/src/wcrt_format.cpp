#include "wcrt_format.h"

#include <locale.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "utf8.h"

namespace winapi::detail {
namespace {

// Widths and precisions beyond this are treated as this: a format is not a
// way to make the process allocate without bound.
constexpr int kMaxField = 1 << 20;

enum class IntSize { kInt, kChar, kShort, kLong64, kPointer };
enum class TextWidth { kDefault, kNarrow, kWide };

locale_t CLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

template <class F>
void AppendAscii(std::basic_string<F>& out, std::string_view text) {
  for (char c : text) out.push_back(static_cast<F>(static_cast<unsigned char>(c)));
}

template <class F>
void AppendWideText(std::basic_string<F>& out, std::u16string_view text) {
  if constexpr (std::is_same_v<F, char16_t>) {
    out.append(text);
  } else {
    EncodeUtf8(text, out);
  }
}

template <class F>
void AppendNarrowText(std::basic_string<F>& out, std::string_view text) {
  if constexpr (std::is_same_v<F, char>) {
    out.append(text);
  } else {
    DecodeUtf8(text, out);
  }
}

// Cuts UTF-8 at most at limit bytes without splitting a character.
void CutUtf8(std::string& text, size_t limit) {
  if (text.size() <= limit) return;
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
};

// Pads a finished field to the width. zeroAfter is where zeros go when the
// field is zero-padded (after a sign or "0x").
template <class F>
void EmitField(std::basic_string<F>& out, const Spec& spec, const std::basic_string<F>& body,
               size_t zeroAfter, bool zeroPad) {
  size_t width = static_cast<size_t>(spec.width);
  if (body.size() >= width) {
    out.append(body);
    return;
  }
  size_t pad = width - body.size();
  if (spec.left) {
    out.append(body);
    out.append(pad, static_cast<F>(' '));
  } else if (zeroPad) {
    out.append(body, 0, zeroAfter);
    out.append(pad, static_cast<F>('0'));
    out.append(body, zeroAfter, std::basic_string<F>::npos);
  } else {
    out.append(pad, static_cast<F>(' '));
    out.append(body);
  }
}

std::string Digits(uint64_t value, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buffer[72];
  size_t n = 0;
  do {
    buffer[n++] = set[value % base];
    value /= base;
  } while (value != 0);
  std::string digits(n, '0');
  for (size_t i = 0; i < n; ++i) digits[i] = buffer[n - 1 - i];
  return digits;
}

template <class F>
void EmitInteger(std::basic_string<F>& out, const Spec& spec, uint64_t magnitude, bool negative,
                 bool isSigned, F conv) {
  unsigned base = 10;
  if (conv == 'o') base = 8;
  if (conv == 'x' || conv == 'X') base = 16;
  std::string digits = Digits(magnitude, base, conv == 'X');
  if (spec.precision >= 0) {
    if (spec.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < static_cast<size_t>(spec.precision)) {
      digits.insert(0, static_cast<size_t>(spec.precision) - digits.size(), '0');
    }
  }
  std::string prefix;
  if (isSigned) {
    if (negative) {
      prefix = "-";
    } else if (spec.plus) {
      prefix = "+";
    } else if (spec.space) {
      prefix = " ";
    }
  }
  if (spec.alt) {
    if (base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    if (base == 16 && magnitude != 0) prefix += conv == 'X' ? "0X" : "0x";
  }
  std::basic_string<F> body;
  AppendAscii(body, prefix);
  AppendAscii(body, digits);
  EmitField(out, spec, body, prefix.size(), spec.zero && !spec.left && spec.precision < 0);
}

template <class F>
bool Format(std::basic_string<F>& out, const F* format, va_list argsIn) {
  if (format == nullptr) return false;
  va_list ap;
  va_copy(ap, argsIn);
  const F* p = format;
  while (*p != 0) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    const F* start = p++;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    Spec spec;
    for (bool more = true; more;) {
      switch (*p) {
        case '-': spec.left = true; break;
        case '+': spec.plus = true; break;
        case ' ': spec.space = true; break;
        case '#': spec.alt = true; break;
        case '0': spec.zero = true; break;
        default: more = false; continue;
      }
      ++p;
    }
    if (*p == '*') {
      int w = va_arg(ap, int);
      if (w < 0) {
        spec.left = true;
        w = w == INT32_MIN ? kMaxField : -w;
      }
      spec.width = w > kMaxField ? kMaxField : w;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        spec.width = spec.width * 10 + (*p++ - '0');
        if (spec.width > kMaxField) spec.width = kMaxField;
      }
    }
    if (*p == '.') {
      ++p;
      spec.precision = 0;
      if (*p == '*') {
        int prec = va_arg(ap, int);
        spec.precision = prec < 0 ? -1 : (prec > kMaxField ? kMaxField : prec);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') {
          spec.precision = spec.precision * 10 + (*p++ - '0');
          if (spec.precision > kMaxField) spec.precision = kMaxField;
        }
      }
    }
    IntSize size = IntSize::kInt;
    TextWidth textWidth = TextWidth::kDefault;
    bool longDouble = false;
    switch (*p) {
      case 'h':
        ++p;
        textWidth = TextWidth::kNarrow;
        if (*p == 'h') {
          ++p;
          size = IntSize::kChar;
        } else {
          size = IntSize::kShort;
        }
        break;
      case 'l':
        ++p;
        textWidth = TextWidth::kWide;
        if (*p == 'l') {
          ++p;
          size = IntSize::kLong64;
        }
        break;
      case 'w':
        ++p;
        textWidth = TextWidth::kWide;
        break;
      case 'L':
        ++p;
        longDouble = true;
        size = IntSize::kLong64;
        break;
      case 'j':
        ++p;
        size = IntSize::kLong64;
        break;
      case 'z':
      case 't':
        ++p;
        size = IntSize::kPointer;
        break;
      case 'I':
        ++p;
        if (p[0] == '6' && p[1] == '4') {
          p += 2;
          size = IntSize::kLong64;
        } else if (p[0] == '3' && p[1] == '2') {
          p += 2;
          size = IntSize::kInt;
        } else {
          size = IntSize::kPointer;
        }
        break;
      default:
        break;
    }
    const F conv = *p;
    if (conv == 0) break;
    ++p;

    // Which kind of text or character a "%s"/"%c" takes: the format's own
    // kind unless a size says otherwise; the upper-case letter is the other kind.
    constexpr bool kWideFormat = std::is_same_v<F, char16_t>;
    auto takesWide = [&](bool upper) {
      if (textWidth == TextWidth::kWide) return true;
      if (textWidth == TextWidth::kNarrow) return false;
      return upper ? !kWideFormat : kWideFormat;
    };

    switch (conv) {
      case 'd':
      case 'i': {
        int64_t v = 0;
        switch (size) {
          case IntSize::kChar: v = static_cast<signed char>(va_arg(ap, int)); break;
          case IntSize::kShort: v = static_cast<short>(va_arg(ap, int)); break;
          case IntSize::kInt: v = va_arg(ap, int); break;
          case IntSize::kLong64: v = va_arg(ap, long long); break;
          case IntSize::kPointer: v = va_arg(ap, intptr_t); break;
        }
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        EmitInteger(out, spec, magnitude, v < 0, true, static_cast<F>('d'));
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v = 0;
        switch (size) {
          case IntSize::kChar: v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
          case IntSize::kShort: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
          case IntSize::kInt: v = va_arg(ap, unsigned); break;
          case IntSize::kLong64: v = va_arg(ap, unsigned long long); break;
          case IntSize::kPointer: v = va_arg(ap, uintptr_t); break;
        }
        EmitInteger(out, spec, v, false, false, conv);
        break;
      }
      case 'p': {
        auto v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
        std::string digits = Digits(v, 16, true);
        digits.insert(0, sizeof(void*) * 2 - digits.size(), '0');
        std::basic_string<F> body;
        if (spec.alt) AppendAscii(body, "0X");
        AppendAscii(body, digits);
        Spec padOnly = spec;
        EmitField(out, padOnly, body, 0, false);
        break;
      }
      case 'c':
      case 'C': {
        int v = va_arg(ap, int);
        std::basic_string<F> body;
        if (takesWide(conv == 'C')) {
          char16_t c = static_cast<char16_t>(v);
          AppendWideText(body, std::u16string_view(&c, 1));
        } else {
          auto c = static_cast<unsigned char>(v);
          if constexpr (kWideFormat) {
            body.push_back(c < 0x80 ? static_cast<F>(c) : static_cast<F>(0xFFFD));
          } else {
            body.push_back(static_cast<F>(c));
          }
        }
        EmitField(out, spec, body, 0, spec.zero && !spec.left);
        break;
      }
      case 's':
      case 'S': {
        std::basic_string<F> body;
        if (takesWide(conv == 'S')) {
          const char16_t* text = va_arg(ap, const char16_t*);
          std::u16string_view view = u"(null)";
          if (text != nullptr) {
            size_t n = 0;
            // With a precision the text need not be terminated.
            while ((spec.precision < 0 || n < static_cast<size_t>(spec.precision)) && text[n] != 0) {
              ++n;
            }
            view = std::u16string_view(text, n);
          } else if (spec.precision >= 0 && view.size() > static_cast<size_t>(spec.precision)) {
            view = view.substr(0, static_cast<size_t>(spec.precision));
          }
          if constexpr (kWideFormat) {
            body.append(view);
          } else {
            std::string narrow;
            EncodeUtf8(view, narrow);
            if (spec.precision >= 0) CutUtf8(narrow, static_cast<size_t>(spec.precision));
            body = narrow;
          }
        } else {
          const char* text = va_arg(ap, const char*);
          std::string_view view = "(null)";
          if (text != nullptr) {
            view = spec.precision < 0 ? std::string_view(text)
                                      : std::string_view(text, strnlen(text, static_cast<size_t>(spec.precision)));
          } else if (spec.precision >= 0 && view.size() > static_cast<size_t>(spec.precision)) {
            view = view.substr(0, static_cast<size_t>(spec.precision));
          }
          if constexpr (kWideFormat) {
            DecodeUtf8(view, body);
            if (spec.precision >= 0 && body.size() > static_cast<size_t>(spec.precision)) {
              body.resize(static_cast<size_t>(spec.precision));
            }
          } else {
            body.append(view);
          }
        }
        EmitField(out, spec, body, 0, spec.zero && !spec.left);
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
        std::string narrowSpec = "%";
        if (spec.left) narrowSpec += '-';
        if (spec.plus) narrowSpec += '+';
        if (spec.space) narrowSpec += ' ';
        if (spec.alt) narrowSpec += '#';
        if (spec.zero) narrowSpec += '0';
        narrowSpec += "*";
        if (spec.precision >= 0) narrowSpec += ".*";
        if (longDouble) narrowSpec += 'L';
        narrowSpec += static_cast<char>(conv);
        long double ld = 0;
        double d = 0;
        if (longDouble) {
          ld = va_arg(ap, long double);
        } else {
          d = va_arg(ap, double);
        }
        // The decimal point is always '.', whatever locale the process set.
        locale_t previous = uselocale(CLocale());
        auto print = [&](char* buffer, size_t n) {
          if (spec.precision >= 0) {
            return longDouble ? snprintf(buffer, n, narrowSpec.c_str(), spec.width, spec.precision, ld)
                              : snprintf(buffer, n, narrowSpec.c_str(), spec.width, spec.precision, d);
          }
          return longDouble ? snprintf(buffer, n, narrowSpec.c_str(), spec.width, ld)
                            : snprintf(buffer, n, narrowSpec.c_str(), spec.width, d);
        };
        int n = print(nullptr, 0);
        std::string text;
        if (n > 0) {
          text.resize(static_cast<size_t>(n) + 1);
          print(text.data(), text.size());
          text.resize(static_cast<size_t>(n));
        }
        uselocale(previous);
        AppendAscii(out, text);
        break;
      }
      case 'n':
        // Refused, as by default on Windows: writing through a format is a
        // classic hole. The argument is consumed to keep the others in place.
        (void)va_arg(ap, void*);
        break;
      default:
        // Not a conversion: copied as it stands.
        out.append(start, p);
        break;
    }
  }
  va_end(ap);
  return true;
}

}  // namespace

bool FormatWide(std::u16string& out, const char16_t* format, va_list args) {
  return Format(out, format, args);
}

bool FormatNarrow(std::string& out, const char* format, va_list args) {
  return Format(out, format, args);
}

}  // namespace winapi::detail
