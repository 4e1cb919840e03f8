// The library's one percent-encoder: A-Z, a-z, 0-9 and ~ ! * ( ) ' stay as
// they are, every other byte (also '-', '_', '.', the blank and every byte
// from 0x80 up) becomes '%' and two upper-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

#include "winapi/types.h"

std::string UrlEncode(std::string_view bytes);
// The unreserved characters of a URI (A-Z, a-z, 0-9, '-', '.', '_', '~')
// stay; every other byte is encoded as above.
std::string UrlEncodeUnreserved(std::string_view bytes);
// The text's UTF-8 bytes encoded; empty for a null or unconvertible text.
std::u16string UrlEncodeW(LPCWSTR text);
inline std::u16string UrlEncodeW(const std::u16string& text) { return UrlEncodeW(text.c_str()); }
