#include "winapi/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "utf8.h"
#include "winapi/error.h"

namespace {

constexpr UINT kAnsiCodePage = 936;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

UINT Resolve(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
      return kAnsiCodePage;
    default:
      return codePage;
  }
}

// The iconv name of a code page other than UTF-8; empty for those that
// cannot be converters (UTF-16 and UTF-7 are not byte code pages here).
std::string IconvName(UINT codePage) {
  switch (codePage) {
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 20127: return "ANSI_X3.4-1968";
    case 1200:
    case 1201:
    case 12000:
    case 12001:
    case 65000:
      return {};
    default:
      break;
  }
  if (codePage >= 28591 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

// iconv descriptors keep conversion state, so each thread has its own; they
// are closed when the thread ends.
struct Converters {
  iconv_t toWide = kNoConverter;
  iconv_t fromWide = kNoConverter;
};

class ThreadConverters {
 public:
  ThreadConverters() = default;
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;
  ~ThreadConverters() {
    for (auto& [codePage, c] : m_converters) {
      if (c.toWide != kNoConverter) iconv_close(c.toWide);
      if (c.fromWide != kNoConverter) iconv_close(c.fromWide);
    }
  }

  // kNoConverter when iconv does not know the code page.
  iconv_t Get(UINT codePage, bool toWide) {
    auto [it, inserted] = m_converters.try_emplace(codePage);
    if (inserted) {
      std::string name = IconvName(codePage);
      if (!name.empty()) {
        it->second.toWide = iconv_open("UTF-16LE", name.c_str());
        it->second.fromWide = iconv_open(name.c_str(), "UTF-16LE");
      }
    }
    iconv_t cd = toWide ? it->second.toWide : it->second.fromWide;
    if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

 private:
  std::map<UINT, Converters> m_converters;
};

thread_local ThreadConverters t_converters;

enum class Outcome { kOk, kInvalidInput, kUnknownCodePage };

// Bytes that Windows' tables define and iconv's leave out: the unused C1
// bytes of the Windows single-byte code pages stand for the C1 controls, and
// the double-byte code pages give their spare single bytes private-use
// characters. 0 when the byte has no such meaning.
char16_t WindowsOnlyByte(UINT codePage, unsigned char byte) {
  const bool windowsSingleByte = codePage == 874 || (codePage >= 1250 && codePage <= 1258);
  if (windowsSingleByte && byte >= 0x80 && byte <= 0x9F) return byte;
  switch (codePage) {
    case 932:
      if (byte == 0x80) return 0x0080;
      if (byte == 0xA0) return 0xF8F0;
      if (byte >= 0xFD) return static_cast<char16_t>(0xF8F1 + (byte - 0xFD));
      return 0;
    case 936: return byte == 0xFF ? 0xF8F5 : 0;
    case 950: return byte == 0xFF ? 0xF8F8 : 0;
    default: return 0;
  }
}

// The byte WindowsOnlyByte gives `c`, or -1.
int WindowsOnlyChar(UINT codePage, char16_t c) {
  if (c < 0x80) return -1;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    if (WindowsOnlyByte(codePage, static_cast<unsigned char>(b)) == c) return static_cast<int>(b);
  }
  return -1;
}

// The length of the character that starts at `text[i]` in a code page's bytes.
size_t CharLength(UINT codePage, std::string_view text, size_t i) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  size_t length = 1;
  if (codePage == CP_UTF8) {
    length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  } else if (codePage == 54936 && b >= 0x81 && b <= 0xFE) {
    const bool four = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    length = four ? 4 : 2;
  } else if (codePage == 932) {
    length = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
  } else if (codePage == 936 || codePage == 949 || codePage == 950) {
    length = b >= 0x81 && b <= 0xFE ? 2 : 1;
  }
  return std::min(length, text.size() - i);
}

// Bytes of a code page to UTF-16; each byte that starts no valid character
// becomes '?', or fails the whole conversion when strict.
Outcome DecodeCodePage(UINT codePage, const char* data, size_t length, bool strict,
                       std::u16string& out) {
  iconv_t cd = t_converters.Get(codePage, true);
  if (cd == kNoConverter) return Outcome::kUnknownCodePage;
  char* in = const_cast<char*>(data);
  size_t inLeft = length;
  char16_t chunk[512];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(chunk);
    size_t outLeft = sizeof chunk;
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, (sizeof chunk - outLeft) / sizeof(char16_t));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (char16_t c = WindowsOnlyByte(codePage, static_cast<unsigned char>(*in))) {
      out.push_back(c);
    } else if (strict) {
      return Outcome::kInvalidInput;
    } else {
      out.push_back(u'?');
    }
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return Outcome::kOk;
}

// The plain letter Windows' best fit gives a letter with a mark of Latin
// Extended-A ('?': none), and the plain form of a full-width one; every
// single-byte code page holds ASCII. 0 when there is none.
char BestFit(char16_t c) {
  static const char kLatinExtendedA[] =
      "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii??JjKk?LlLlLlL"
      "lLlNnNnNn???OoOo" "Oo??RrRrRrSsSsSs" "??TtTtTtUuUuUuUu" "UuUuWwYy?ZzZz???";
  if (c >= 0x0100 && c <= 0x017F) {
    const char fit = kLatinExtendedA[c - 0x0100];
    return fit == '?' ? 0 : fit;
  }
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char>(c - 0xFF01 + 0x21);
  return 0;
}

// UTF-16 to a code page; each UTF-16 unit it cannot hold becomes its best
// fit when `bestFit`, else the default character (an unpaired or unmappable
// surrogate pair gives two).
Outcome EncodeCodePage(UINT codePage, const char16_t* data, size_t length, bool bestFit,
                       const std::string& defaultChar, bool& usedDefault, std::string& out) {
  iconv_t cd = t_converters.Get(codePage, false);
  if (cd == kNoConverter) return Outcome::kUnknownCodePage;
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(data));
  size_t inLeft = length * sizeof(char16_t);
  char chunk[1024];
  while (inLeft > 0) {
    char* outPtr = chunk;
    size_t outLeft = sizeof chunk;
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, sizeof chunk - outLeft);
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    char16_t c = 0;
    if (inLeft >= sizeof c) std::memcpy(&c, in, sizeof c);
    const int windowsOnly = WindowsOnlyChar(codePage, c);
    const char fit = windowsOnly >= 0 || !bestFit ? 0 : BestFit(c);
    if (windowsOnly >= 0) {
      out.push_back(static_cast<char>(windowsOnly));
    } else if (fit) {
      out.push_back(fit);
    } else {
      out.append(defaultChar);
      usedDefault = true;
    }
    size_t skip = inLeft < sizeof(char16_t) ? inLeft : sizeof(char16_t);
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return Outcome::kOk;
}

// How much of a result fits in `room` units without splitting a character.
size_t WholePrefix(const std::u16string& result, size_t room, UINT /*codePage*/) {
  if (room < result.size() && room > 0 && result[room - 1] >= 0xD800 && result[room - 1] <= 0xDBFF) return room - 1;
  return room;
}

size_t WholePrefix(const std::string& result, size_t room, UINT codePage) {
  size_t i = 0;
  while (i < result.size()) {
    const size_t next = i + CharLength(codePage, result, i);
    if (next > room) break;
    i = next;
  }
  return i;
}

// Hands a result to the caller by the Windows rules; what does not fit is
// written up to its last whole character.
template <class C>
int Deliver(const std::basic_string<C>& result, C* output, int outputLength, UINT codePage) {
  if (result.size() > INT_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int needed = static_cast<int>(result.size());
  if (outputLength == 0) return needed;
  if (needed > outputLength) {
    memcpy(output, result.data(), WholePrefix(result, static_cast<size_t>(outputLength), codePage) * sizeof(C));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(output, result.data(), result.size() * sizeof(C));
  return needed;
}

bool KnownCodePage(UINT codePage) {
  return codePage == CP_UTF8 || t_converters.Get(codePage, true) != kNoConverter;
}

}  // namespace

UINT WINAPI GetACP() {
  return kAnsiCodePage;
}

UINT WINAPI GetOEMCP() {
  return kAnsiCodePage;
}

BOOL WINAPI IsValidCodePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) return FALSE;
  return KnownCodePage(codePage) ? TRUE : FALSE;
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int multiByteLength,
                               LPWSTR wide, int wideLength) {
  // The source and the destination may not be one buffer.
  if (multiByte == nullptr || multiByteLength == 0 || wideLength < 0 || (wideLength > 0 && wide == nullptr) ||
      static_cast<const void*>(multiByte) == static_cast<const void*>(wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  codePage = Resolve(codePage);
  // Any negative length is a terminated text, as on Windows.
  const size_t length = multiByteLength < 0 ? strlen(multiByte) + 1 : static_cast<size_t>(multiByteLength);
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  std::u16string result;
  if (codePage == CP_UTF8) {
    if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    if (!winapi::detail::DecodeUtf8(std::string_view(multiByte, length), result) && strict) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    if ((flags & ~(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) != 0 ||
        ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    switch (DecodeCodePage(codePage, multiByte, length, strict, result)) {
      case Outcome::kOk: break;
      case Outcome::kInvalidInput: SetLastError(ERROR_NO_UNICODE_TRANSLATION); return 0;
      case Outcome::kUnknownCodePage: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
  }
  return Deliver(result, wide, wideLength, codePage);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                               LPSTR multiByte, int multiByteLength, LPCCH defaultChar,
                               LPBOOL usedDefaultChar) {
  if (wide == nullptr || wideLength == 0 || multiByteLength < 0 || (multiByteLength > 0 && multiByte == nullptr) ||
      static_cast<const void*>(multiByte) == static_cast<const void*>(wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  codePage = Resolve(codePage);
  size_t length = 0;
  // Any negative length is a terminated text, as on Windows.
  if (wideLength < 0) {
    while (wide[length] != 0) ++length;
    ++length;
  } else {
    length = static_cast<size_t>(wideLength);
  }
  std::string result;
  if (codePage == CP_UTF8) {
    if (defaultChar != nullptr || usedDefaultChar != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if ((flags & ~WC_ERR_INVALID_CHARS) != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    if (!winapi::detail::EncodeUtf8(std::u16string_view(wide, length), result) &&
        (flags & WC_ERR_INVALID_CHARS) != 0) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    return Deliver(result, multiByte, multiByteLength, codePage);
  }
  const DWORD known = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
  if ((flags & ~(known | WC_ERR_INVALID_CHARS)) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if ((flags & WC_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::string fallback = "?";
  if (defaultChar != nullptr && defaultChar[0] != 0) {
    // A double-byte default character is a lead byte and its trail byte.
    bool doubleByte = static_cast<unsigned char>(defaultChar[0]) >= 0x81 && defaultChar[1] != 0;
    fallback.assign(defaultChar, doubleByte ? 2 : 1);
  }
  bool usedDefault = false;
  // The double-byte code pages hold the full-width and most other forms
  // themselves; best fit here is that of the single-byte ones.
  const bool doubleByte = codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 54936;
  const bool bestFit = (flags & WC_NO_BEST_FIT_CHARS) == 0 && !doubleByte;
  switch (EncodeCodePage(codePage, wide, length, bestFit, fallback, usedDefault, result)) {
    case Outcome::kOk: break;
    case Outcome::kInvalidInput:
    case Outcome::kUnknownCodePage: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  const int written = Deliver(result, multiByte, multiByteLength, codePage);
  // A call that fails for want of room reports no default character used.
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault && (written || !multiByteLength) ? TRUE : FALSE;
  return written;
}
