// The spell table read from the file that tools/SpellTableGen.cpp writes (its
// layout is described there). Immutable once parsed.
//
// The word list is read in place: the table keeps the file's bytes (a
// mapping of the file, or a copy of given bytes) and a sparse index of every
// kBlock-th word, so the list costs no heap beyond that index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sharedkit::detail {

class SpellTable {
 public:
  // Bytes the table reads in place; kept alive as long as the table.
  class Bytes {
   public:
    virtual ~Bytes() = default;
    virtual std::string_view View() const = 0;
  };

  // Null, with the reason in *error, when the bytes are not a whole table.
  // The first copies the bytes; the second reads them where they are.
  static std::unique_ptr<SpellTable> Parse(std::string_view bytes, std::string* error);
  static std::unique_ptr<SpellTable> Parse(std::unique_ptr<const Bytes> bytes, std::string* error);

  // The reading of one character, or null.
  const std::string* CharReading(char16_t c) const;
  // The longest dictionary word at the start of text (two characters or
  // more): its length, with its syllables in *syllables; 0 when none.
  size_t LongestWord(std::u16string_view text, std::vector<const std::string*>* syllables) const;

  size_t WordCount() const { return m_wordCount; }
  size_t CharCount() const { return m_charCount; }

 private:
  static constexpr uint16_t kNone = 0xFFFF;
  static constexpr uint32_t kBlock = 32;

  std::unique_ptr<const Bytes> m_bytes;
  std::vector<std::string> m_syllables;
  std::vector<uint16_t> m_charSyllable;  // by code unit, kNone when absent
  size_t m_charCount = 0;
  size_t m_wordCount = 0;
  // The words: records of a length n, n code units and n syllables, sorted by
  // their first two code units, longest first. m_blockKeys[b] is the first
  // two code units of word b * kBlock, m_blockOffsets[b] its record's offset
  // in the bytes; m_wordsEnd is where the list ends.
  std::vector<uint32_t> m_blockKeys;
  std::vector<uint32_t> m_blockOffsets;
  size_t m_wordsEnd = 0;
};

}  // namespace sharedkit::detail
