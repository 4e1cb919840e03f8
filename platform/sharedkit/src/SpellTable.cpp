#include "SpellTable.h"

#include <algorithm>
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
  bool Skip(size_t n) {
    if (n > m_bytes.size() - m_pos) return false;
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
  // A first pass checks the order and counts, so that every array is made
  // at its size once.
  size_t units = 0;
  size_t prefixes = 0;
  {
    Cursor scan = cursor;
    uint32_t lastKey = 0;
    uint8_t lastLength = 0;
    for (uint32_t i = 0; i < wordCount; ++i) {
      uint8_t length = 0;
      uint16_t first = 0, second = 0;
      if (!scan.U8(&length) || length < 2 || static_cast<size_t>(length) * 4 > scan.Left()) {
        return fail("cut word list");
      }
      (void)scan.U16(&first);
      (void)scan.U16(&second);
      (void)scan.Skip(static_cast<size_t>(length) * 4 - 4);
      const uint32_t key = PrefixKey(first, second);
      if (i > 0 && (key < lastKey || (key == lastKey && length > lastLength))) return fail("words out of order");
      if (i == 0 || key != lastKey) ++prefixes;
      lastKey = key;
      lastLength = length;
      units += length;
    }
    if (scan.Left() != 0) return fail("bytes after the word list");
  }
  table->m_wordSyllables.reserve(units);
  table->m_wordTails.reserve(units - 2 * static_cast<size_t>(wordCount));
  table->m_wordStart.reserve(static_cast<size_t>(wordCount) + 1);
  table->m_prefixKeys.reserve(prefixes);
  table->m_prefixFirst.reserve(prefixes + 1);
  for (uint32_t i = 0; i < wordCount; ++i) {
    uint8_t length = 0;
    uint16_t first = 0, second = 0;
    (void)cursor.U8(&length);
    (void)cursor.U16(&first);
    (void)cursor.U16(&second);
    for (uint8_t k = 2; k < length; ++k) {
      uint16_t code = 0;
      (void)cursor.U16(&code);
      table->m_wordTails.push_back(static_cast<char16_t>(code));
    }
    table->m_wordStart.push_back(static_cast<uint32_t>(table->m_wordSyllables.size()));
    for (uint8_t k = 0; k < length; ++k) {
      uint16_t syllable = 0;
      (void)cursor.U16(&syllable);
      if (syllable >= syllableCount) return fail("a word names no syllable");
      table->m_wordSyllables.push_back(syllable);
    }
    const uint32_t key = PrefixKey(first, second);
    if (table->m_prefixKeys.empty() || table->m_prefixKeys.back() != key) {
      table->m_prefixKeys.push_back(key);
      table->m_prefixFirst.push_back(i);
    }
  }
  table->m_wordStart.push_back(static_cast<uint32_t>(table->m_wordSyllables.size()));
  table->m_prefixFirst.push_back(wordCount);
  if (cursor.Left() != 0) return fail("bytes after the word list");
  return table;
}

const std::string* SpellTable::CharReading(char16_t c) const {
  const uint16_t syllable = m_charSyllable[c];
  return syllable == kNone ? nullptr : &m_syllables[syllable];
}

size_t SpellTable::LongestWord(std::u16string_view text, std::vector<const std::string*>* syllables) const {
  if (text.size() < 2) return 0;
  const uint32_t key = PrefixKey(text[0], text[1]);
  const auto found = std::lower_bound(m_prefixKeys.begin(), m_prefixKeys.end(), key);
  if (found == m_prefixKeys.end() || *found != key) return 0;
  const size_t prefix = static_cast<size_t>(found - m_prefixKeys.begin());
  for (uint32_t i = m_prefixFirst[prefix]; i < m_prefixFirst[prefix + 1]; ++i) {
    const uint32_t start = m_wordStart[i];
    const size_t length = m_wordStart[i + 1] - start;
    if (length > text.size()) continue;
    const size_t tail = start - 2 * static_cast<size_t>(i);
    if (length > 2 && std::memcmp(&m_wordTails[tail], text.data() + 2, (length - 2) * sizeof(char16_t)) != 0) {
      continue;
    }
    syllables->clear();
    for (size_t k = 0; k < length; ++k) syllables->push_back(&m_syllables[m_wordSyllables[start + k]]);
    return length;
  }
  return 0;
}

}  // namespace sharedkit::detail
