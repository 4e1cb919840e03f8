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

uint16_t U16At(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

class CopiedBytes : public SpellTable::Bytes {
 public:
  explicit CopiedBytes(std::string_view bytes) : m_bytes(bytes) {}
  std::string_view View() const override { return m_bytes; }

 private:
  std::string m_bytes;
};

}  // namespace

std::unique_ptr<SpellTable> SpellTable::Parse(std::string_view bytes, std::string* error) {
  return Parse(std::make_unique<CopiedBytes>(bytes), error);
}

std::unique_ptr<SpellTable> SpellTable::Parse(std::unique_ptr<const Bytes> owned, std::string* error) {
  auto fail = [&](const char* why) {
    *error = why;
    return nullptr;
  };
  if (!owned) return fail("no table bytes");
  const std::string_view bytes = owned->View();
  if (bytes.size() < 8 || bytes.substr(0, 4) != "PSPL") return fail("no table header");
  if (bytes.size() > UINT32_MAX) return fail("table too large");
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
  // One pass checks every record and notes every kBlock-th; the lookups read
  // the records where they lie.
  table->m_blockKeys.reserve(wordCount / kBlock + 1);
  table->m_blockOffsets.reserve(wordCount / kBlock + 1);
  uint32_t lastKey = 0;
  uint8_t lastLength = 0;
  for (uint32_t i = 0; i < wordCount; ++i) {
    const size_t offset = bytes.size() - cursor.Left();
    uint8_t length = 0;
    uint16_t first = 0, second = 0;
    if (!cursor.U8(&length) || length < 2 || static_cast<size_t>(length) * 4 > cursor.Left()) {
      return fail("cut word list");
    }
    (void)cursor.U16(&first);
    (void)cursor.U16(&second);
    (void)cursor.Skip(static_cast<size_t>(length) * 2 - 4);
    for (uint8_t k = 0; k < length; ++k) {
      uint16_t syllable = 0;
      (void)cursor.U16(&syllable);
      if (syllable >= syllableCount) return fail("a word names no syllable");
    }
    const uint32_t key = PrefixKey(first, second);
    if (i > 0 && (key < lastKey || (key == lastKey && length > lastLength))) return fail("words out of order");
    if (i % kBlock == 0) {
      table->m_blockKeys.push_back(key);
      table->m_blockOffsets.push_back(static_cast<uint32_t>(offset));
    }
    lastKey = key;
    lastLength = length;
  }
  if (cursor.Left() != 0) return fail("bytes after the word list");
  table->m_wordCount = wordCount;
  table->m_wordsEnd = bytes.size();
  table->m_bytes = std::move(owned);
  return table;
}

const std::string* SpellTable::CharReading(char16_t c) const {
  const uint16_t syllable = m_charSyllable[c];
  return syllable == kNone ? nullptr : &m_syllables[syllable];
}

size_t SpellTable::LongestWord(std::u16string_view text, std::vector<const std::string*>* syllables) const {
  if (text.size() < 2 || m_blockKeys.empty()) return 0;
  const uint32_t key = PrefixKey(text[0], text[1]);
  // The first word of the key lies after the start of the last block that
  // begins below the key.
  const auto found = std::lower_bound(m_blockKeys.begin(), m_blockKeys.end(), key);
  const size_t block = found == m_blockKeys.begin() ? 0 : static_cast<size_t>(found - m_blockKeys.begin()) - 1;
  const std::string_view bytes = m_bytes->View();
  size_t at = m_blockOffsets[block];
  while (at < m_wordsEnd) {
    const size_t length = static_cast<uint8_t>(bytes[at]);
    const size_t codes = at + 1;
    const uint32_t wordKey = PrefixKey(U16At(bytes, codes), U16At(bytes, codes + 2));
    if (wordKey > key) break;
    const size_t next = at + 1 + 4 * length;
    if (wordKey == key && length <= text.size()) {
      size_t k = 2;
      while (k < length && U16At(bytes, codes + 2 * k) == text[k]) ++k;
      if (k == length) {
        syllables->clear();
        const size_t readings = codes + 2 * length;
        for (k = 0; k < length; ++k) syllables->push_back(&m_syllables[U16At(bytes, readings + 2 * k)]);
        return length;
      }
    }
    at = next;
  }
  return 0;
}

}  // namespace sharedkit::detail
