// The spell table read from the file that tools/SpellTableGen.cpp writes (its
// layout is described there). Immutable once parsed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

  size_t WordCount() const { return m_wordStart.empty() ? 0 : m_wordStart.size() - 1; }
  size_t CharCount() const { return m_charCount; }

 private:
  static constexpr uint16_t kNone = 0xFFFF;

  // Word i's syllables are m_wordSyllables[m_wordStart[i], m_wordStart[i + 1]);
  // its codes after the first two (which its prefix holds) start at
  // m_wordTails[m_wordStart[i] - 2 * i]. Sized exactly: the table is read
  // once and kept for the process's life.
  std::vector<std::string> m_syllables;
  std::vector<uint16_t> m_charSyllable;  // by code unit, kNone when absent
  size_t m_charCount = 0;
  std::vector<uint16_t> m_wordSyllables;
  std::vector<char16_t> m_wordTails;
  std::vector<uint32_t> m_wordStart;
  // First two code units, ascending; the words of m_prefixKeys[k] are
  // [m_prefixFirst[k], m_prefixFirst[k + 1]), longest first.
  std::vector<uint32_t> m_prefixKeys;
  std::vector<uint32_t> m_prefixFirst;
};

}  // namespace sharedkit::detail
