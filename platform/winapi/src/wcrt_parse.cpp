#include "wcrt_parse.h"

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "winapi/wcrt.h"

namespace winapi::detail {
namespace {

int DigitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

size_t SkipSpace(const char16_t* s) {
  size_t i = 0;
  while (s[i] != 0 && iswspace(s[i])) ++i;
  return i;
}

}  // namespace

ParsedInteger ParseInteger(const char16_t* s, size_t maxLength, int base) {
  ParsedInteger result;
  if (s == nullptr) return result;
  if (base != 0 && (base < 2 || base > 36)) {
    errno = EINVAL;
    return result;
  }
  const size_t lead = SkipSpace(s);
  const char16_t* p = s + lead;
  size_t i = 0;
  auto at = [&](size_t k) -> char16_t { return k < maxLength ? p[k] : char16_t{0}; };
  if (at(i) == '+' || at(i) == '-') {
    result.negative = at(i) == '-';
    ++i;
  }
  if ((base == 0 || base == 16) && at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') &&
      DigitValue(at(i + 2)) < 16) {
    i += 2;
    base = 16;
  } else if (base == 0) {
    base = at(i) == '0' ? 8 : 10;
  }
  const size_t firstDigit = i;
  const auto ubase = static_cast<uint64_t>(base);
  for (int d; (d = DigitValue(at(i))) < base; ++i) {
    if (!result.overflow) {
      if (result.magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / ubase) {
        result.overflow = true;
        result.magnitude = UINT64_MAX;
      } else {
        result.magnitude = result.magnitude * ubase + static_cast<uint64_t>(d);
      }
    }
  }
  if (i == firstDigit) return ParsedInteger{};
  result.consumed = lead + i;
  return result;
}

ParsedFloat ParseFloat(const char16_t* s, size_t maxLength) {
  ParsedFloat result;
  if (s == nullptr) return result;
  const size_t lead = SkipSpace(s);
  const char16_t* p = s + lead;
  // strtod reads ASCII only; a number never needs more than this.
  constexpr size_t kMaxChars = 1024;
  std::string narrow;
  for (size_t i = 0; i < maxLength && i < kMaxChars && p[i] != 0 && p[i] < 0x80; ++i) {
    narrow.push_back(static_cast<char>(p[i]));
  }
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  result.value = cLocale != nullptr ? strtod_l(narrow.c_str(), &end, cLocale)
                                    : strtod(narrow.c_str(), &end);
  size_t used = static_cast<size_t>(end - narrow.c_str());
  result.consumed = used == 0 ? 0 : lead + used;
  return result;
}

}  // namespace winapi::detail
