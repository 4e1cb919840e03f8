// FileName: the characters a file name or a fence title may not hold:
// \ / : * ? " < > | and %.
#pragma once

#include <string>

namespace FileName {

inline constexpr char16_t kIllegalChars[] = u"\\/:*?\"<>|%";

bool IsIllegalChar(char16_t c);
// Trims blanks around the text and removes every illegal character, carriage
// return and line feed.
std::u16string RemoveIllegalChars(const std::u16string& text);

}  // namespace FileName
