#include "OXSysInfo/numcompare.h"

#include <string_view>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int Natural(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Numbers by value: skip leading zeros, then the longer run is larger,
      // then the first differing digit decides.
      const size_t startA = i;
      const size_t startB = j;
      while (i < a.size() && a[i] == u'0') ++i;
      while (j < b.size() && b[j] == u'0') ++j;
      const size_t digitsA = i;
      const size_t digitsB = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      const size_t lengthA = i - digitsA;
      const size_t lengthB = j - digitsB;
      if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
      for (size_t k = 0; k < lengthA; ++k) {
        if (a[digitsA + k] != b[digitsB + k]) return a[digitsA + k] < b[digitsB + k] ? -1 : 1;
      }
      // Equal values: fewer leading zeros first.
      const size_t zerosA = digitsA - startA;
      const size_t zerosB = digitsB - startB;
      if (zerosA != zerosB) return zerosA < zerosB ? -1 : 1;
      continue;
    }
    if (IsDigit(a[i]) != IsDigit(b[j])) return IsDigit(a[i]) ? -1 : 1;
    const char16_t x = Fold(a[i]);
    const char16_t y = Fold(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int CompareStringByNumMeaning(LPCWSTR a, LPCWSTR b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : a == nullptr ? -1 : 1;
  return Natural(a, b);
}

int CompareStringByNumMeaningEx(LPCWSTR a, LPCWSTR b) {
  const int natural = CompareStringByNumMeaning(a, b);
  if (natural != 0 || a == nullptr || b == nullptr) return natural;
  return Sign(std::u16string_view(a).compare(b));
}
