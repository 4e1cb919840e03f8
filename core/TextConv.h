// Conversions between the library's three encodings: UTF-16 inside, UTF-8
// for JSON, URLs, HTTP and the narrow data-folder paths, code page 936 (GBK)
// for file names handed to json-c. None throws; an empty result stands for
// nothing or failure.
#pragma once

#include <cstdint>
#include <string>

#include "winapi/types.h"

// Null or unconvertible input gives an empty string.
std::u16string Utf8ToWide(const char* text);
std::string WideToUtf8(LPCWSTR text);
// The system's ANSI code page (code page 0), not UTF-8.
std::u16string AnsiToWide(const char* text);
// Code page 936 (GBK); empty for an empty string and when the text has no
// GBK form.
std::string WideToAnsi936(const std::u16string& text);

inline std::u16string Utf8ToWide(const std::string& text) { return Utf8ToWide(text.c_str()); }
inline std::string WideToUtf8(const std::u16string& text) { return WideToUtf8(text.c_str()); }

// Decimal digits, no sign, no leading zeros ("0" for 0).
std::string ULongToString(uint32_t value);

// A whole text as an unsigned 32-bit number: blanks around it, one optional
// "+", decimal digits or "0x"/"0X" and hexadecimal digits. 0 for a null or
// empty text, any other character, a sign other than "+" and a value that
// does not fit in 32 bits.
uint32_t ParseUInt32Strict(const char* text);
