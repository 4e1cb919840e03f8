/*
 * Cleans text for a file name: spaces and tabs at both ends go first, then illegal characters and
 * line breaks in one pass; text of blanks alone gives an empty string.
 */
#include "mirrorscreen/FileName.h"

#include <string_view>

namespace FileName {

bool IsIllegalChar(char16_t c) { return c != u'\0' && std::u16string_view(kIllegalChars).find(c) != std::u16string_view::npos; }

std::u16string RemoveIllegalChars(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  const std::u16string trimmed = text.substr(first, text.find_last_not_of(u" \t") - first + 1);
  std::u16string out;
  out.reserve(trimmed.size());
  for (char16_t c : trimmed) {
    if (!IsIllegalChar(c) && c != u'\r' && c != u'\n') out.push_back(c);
  }
  return out;
}

}  // namespace FileName
