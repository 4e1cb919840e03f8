// The spell table read from the file that tools/SpellTableGen.cpp writes (its
// layout is described there). Immutable once parsed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sharedkit::detail {

class SpellTable {
 public:
  // Null, with the reason in *error, when the bytes are not a whole table.
  static std::unique_ptr<SpellTable> Parse(std::string_view bytes, std::string* error);

  // The reading of one character, or null.
  const std::string* CharReading(char16_t c) const;
  // The longest dictionary word at the start of text (two characters or
  // more): its length, with its syllables in *syllables; 0 when none.
  size_t LongestWord(std::u16string_view text, std::vector<const std::string*>* syllables) const;

  size_t WordCount() const { return m_words.size(); }
  size_t CharCount() const { return m_charCount; }

 private:
  struct Word {
    uint32_t offset;  // into m_codes and m_wordSyllables
    uint8_t length;
  };
  static constexpr uint16_t kNone = 0xFFFF;

  std::vector<std::string> m_syllables;
  std::vector<uint16_t> m_charSyllable;  // by code unit, kNone when absent
  size_t m_charCount = 0;
  std::vector<char16_t> m_codes;
  std::vector<uint16_t> m_wordSyllables;
  std::vector<Word> m_words;
  // First two code units -> [first, first + count) of m_words, longest first.
  std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> m_byPrefix;
};

}  // namespace sharedkit::detail
