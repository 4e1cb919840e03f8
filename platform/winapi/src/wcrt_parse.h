// Number parsing shared by wcstol and friends and the scanf family.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winapi::detail {

struct ParsedInteger {
  uint64_t magnitude = 0;  // saturated at UINT64_MAX when overflow
  bool negative = false;
  bool overflow = false;
  size_t consumed = 0;  // 0 when no digits were found
};

// Parses at most maxLength characters after leading white space, as strtoul
// does (sign, "0x" for base 16 or 0, "0" for octal with base 0). An invalid
// base parses nothing and sets errno EINVAL.
ParsedInteger ParseInteger(const char16_t* s, size_t maxLength, int base);

struct ParsedFloat {
  double value = 0;
  size_t consumed = 0;
};

// As strtod in the "C" locale, over at most maxLength characters after
// leading white space.
ParsedFloat ParseFloat(const char16_t* s, size_t maxLength);

}  // namespace winapi::detail
