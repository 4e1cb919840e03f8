#include "winapi/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <string>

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
    if (strict) return Outcome::kInvalidInput;
    out.push_back(u'?');
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return Outcome::kOk;
}

// UTF-16 to a code page; each UTF-16 unit it cannot hold becomes the default
// character (an unpaired or unmappable surrogate pair gives two).
Outcome EncodeCodePage(UINT codePage, const char16_t* data, size_t length,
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
    out.append(defaultChar);
    usedDefault = true;
    size_t skip = inLeft < sizeof(char16_t) ? inLeft : sizeof(char16_t);
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return Outcome::kOk;
}

// Hands a result to the caller by the Windows rules.
template <class C>
int Deliver(const std::basic_string<C>& result, C* output, int outputLength) {
  if (result.size() > INT_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int needed = static_cast<int>(result.size());
  if (outputLength == 0) return needed;
  if (needed > outputLength) {
    memcpy(output, result.data(), static_cast<size_t>(outputLength) * sizeof(C));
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
  if (multiByte == nullptr || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0 ||
      (wideLength > 0 && wide == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  codePage = Resolve(codePage);
  const size_t length = multiByteLength == -1 ? strlen(multiByte) + 1
                                              : static_cast<size_t>(multiByteLength);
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
    switch (DecodeCodePage(codePage, multiByte, length, strict, result)) {
      case Outcome::kOk: break;
      case Outcome::kInvalidInput: SetLastError(ERROR_NO_UNICODE_TRANSLATION); return 0;
      case Outcome::kUnknownCodePage: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
  }
  return Deliver(result, wide, wideLength);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                               LPSTR multiByte, int multiByteLength, LPCCH defaultChar,
                               LPBOOL usedDefaultChar) {
  if (wide == nullptr || wideLength == 0 || wideLength < -1 || multiByteLength < 0 ||
      (multiByteLength > 0 && multiByte == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  codePage = Resolve(codePage);
  size_t length = 0;
  if (wideLength == -1) {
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
    return Deliver(result, multiByte, multiByteLength);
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
  switch (EncodeCodePage(codePage, wide, length, fallback, usedDefault, result)) {
    case Outcome::kOk: break;
    case Outcome::kInvalidInput:
    case Outcome::kUnknownCodePage: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return Deliver(result, multiByte, multiByteLength);
}
