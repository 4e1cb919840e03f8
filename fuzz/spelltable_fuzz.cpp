// The spell table file: any bytes as the table. A table that parses answers
// every character and word lookup within the text it was given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "SpellTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto table = sharedkit::detail::SpellTable::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                                          &error);
  if (!table) {
    if (error.empty()) std::abort();
    return 0;
  }
  // The input's own units as text: the lookups meet what the table holds.
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  if (text.size() > 64) text.resize(64);
  for (char16_t unit : text) (void)table->CharReading(unit);
  for (size_t start = 0; start < text.size(); ++start) {
    std::vector<const std::string*> syllables;
    const size_t length = table->LongestWord(std::u16string_view(text).substr(start), &syllables);
    if (length > text.size() - start || (length != 0 && length < 2)) std::abort();
    if (length != 0 && syllables.size() != length) std::abort();
    for (const std::string* syllable : syllables) {
      if (!syllable) std::abort();
    }
  }
  return 0;
}
