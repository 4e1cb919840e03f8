// UTF-8 <-> UTF-16 conversion shared by the text helpers, the code pages and
// the printf family.
#pragma once

#include <string>
#include <string_view>

namespace winapi::detail {

// Appends the UTF-16 form of UTF-8 text. Every maximal ill-formed
// subsequence (a stray byte, a cut or overlong sequence, an encoded
// surrogate) becomes one U+FFFD. False when there was any.
bool DecodeUtf8(std::string_view in, std::u16string& out);

// Appends the UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
// False when there was any.
bool EncodeUtf8(std::u16string_view in, std::string& out);

void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace winapi::detail
