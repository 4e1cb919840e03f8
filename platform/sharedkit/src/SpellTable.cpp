#include "SpellTable.h"

#include <cstring>

namespace sharedkit::detail {

namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}
  bool U8(uint8_t* v) {
    if (m_pos + 1 > m_bytes.size()) return false;
    *v = static_cast<uint8_t>(m_bytes[m_pos++]);
    return true;
  }
  bool U16(uint16_t* v) {
    if (m_pos + 2 > m_bytes.size()) return false;
    *v = static_cast<uint16_t>(static_cast<uint8_t>(m_bytes[m_pos]) | (static_cast<uint8_t>(m_bytes[m_pos + 1]) << 8));
    m_pos += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    uint16_t lo = 0, hi = 0;
    if (!U16(&lo) || !U16(&hi)) return false;
    *v = lo | (static_cast<uint32_t>(hi) << 16);
    return true;
  }
  bool Text(size_t n, std::string* out) {
    if (n > m_bytes.size() - m_pos) return false;
    out->assign(m_bytes.substr(m_pos, n));
    m_pos += n;
    return true;
  }
  size_t Left() const { return m_bytes.size() - m_pos; }

 private:
  std::string_view m_bytes;
  size_t m_pos = 0;
};

uint32_t PrefixKey(char16_t a, char16_t b) { return (static_cast<uint32_t>(a) << 16) | b; }

}  // namespace

std::unique_ptr<SpellTable> SpellTable::Parse(std::string_view bytes, std::string* error) {
  auto fail = [&](const char* why) {
    *error = why;
    return nullptr;
  };
  if (bytes.size() < 8 || bytes.substr(0, 4) != "PSPL") return fail("no table header");
  Cursor cursor(bytes.substr(4));
  uint32_t version = 0;
  if (!cursor.U32(&version) || version != 1) return fail("unknown table version");

  auto table = std::unique_ptr<SpellTable>(new SpellTable());
  uint32_t syllableCount = 0;
  if (!cursor.U32(&syllableCount) || syllableCount > cursor.Left() || syllableCount >= kNone) {
    return fail("bad syllable count");
  }
  table->m_syllables.resize(syllableCount);
  for (auto& syllable : table->m_syllables) {
    uint8_t length = 0;
    if (!cursor.U8(&length) || length == 0 || !cursor.Text(length, &syllable)) return fail("cut syllable list");
    for (char c : syllable) {
      if (c < 'a' || c > 'z') return fail("a syllable that is not lower-case letters");
    }
  }

  uint32_t charCount = 0;
  if (!cursor.U32(&charCount) || charCount > cursor.Left() / 4) return fail("bad character count");
  table->m_charSyllable.assign(0x10000, kNone);
  for (uint32_t i = 0; i < charCount; ++i) {
    uint16_t code = 0, syllable = 0;
    if (!cursor.U16(&code) || !cursor.U16(&syllable)) return fail("cut character list");
    if (syllable >= syllableCount) return fail("a character names no syllable");
    table->m_charSyllable[code] = syllable;
  }
  table->m_charCount = charCount;

  uint32_t wordCount = 0;
  if (!cursor.U32(&wordCount) || wordCount > cursor.Left() / 9) return fail("bad word count");
  table->m_words.reserve(wordCount);
  for (uint32_t i = 0; i < wordCount; ++i) {
    uint8_t length = 0;
    if (!cursor.U8(&length) || length < 2 || static_cast<size_t>(length) * 4 > cursor.Left()) {
      return fail("cut word list");
    }
    const uint32_t offset = static_cast<uint32_t>(table->m_codes.size());
    for (uint8_t k = 0; k < length; ++k) {
      uint16_t code = 0;
      (void)cursor.U16(&code);
      table->m_codes.push_back(static_cast<char16_t>(code));
    }
    for (uint8_t k = 0; k < length; ++k) {
      uint16_t syllable = 0;
      (void)cursor.U16(&syllable);
      if (syllable >= syllableCount) return fail("a word names no syllable");
      table->m_wordSyllables.push_back(syllable);
    }
    const uint32_t key = PrefixKey(table->m_codes[offset], table->m_codes[offset + 1]);
    auto [it, inserted] = table->m_byPrefix.try_emplace(key, static_cast<uint32_t>(table->m_words.size()), 0);
    if (!inserted && it->second.first + it->second.second != table->m_words.size()) {
      return fail("words out of order");
    }
    if (it->second.second > 0 && table->m_words.back().length < length) return fail("words out of order");
    ++it->second.second;
    table->m_words.push_back({offset, length});
  }
  if (cursor.Left() != 0) return fail("bytes after the word list");
  return table;
}

const std::string* SpellTable::CharReading(char16_t c) const {
  const uint16_t syllable = m_charSyllable[c];
  return syllable == kNone ? nullptr : &m_syllables[syllable];
}

size_t SpellTable::LongestWord(std::u16string_view text, std::vector<const std::string*>* syllables) const {
  if (text.size() < 2) return 0;
  auto it = m_byPrefix.find(PrefixKey(text[0], text[1]));
  if (it == m_byPrefix.end()) return 0;
  const auto [first, count] = it->second;
  for (uint32_t i = first; i < first + count; ++i) {
    const Word& word = m_words[i];
    if (word.length > text.size()) continue;
    if (std::memcmp(&m_codes[word.offset], text.data(), word.length * sizeof(char16_t)) != 0) continue;
    syllables->clear();
    for (uint8_t k = 0; k < word.length; ++k) syllables->push_back(&m_syllables[m_wordSyllables[word.offset + k]]);
    return word.length;
  }
  return 0;
}

}  // namespace sharedkit::detail
