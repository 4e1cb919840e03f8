#include "SpellTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sharedkit::detail::SpellTable;

struct TestWord {
  std::u16string codes;
  std::vector<uint16_t> syllables;
};

void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

// A table in the file's layout: syllables "yin", "hang", "ka", "jia";
// one character each; the words as given, in the order given.
std::string TableBytes(const std::vector<TestWord>& words) {
  std::string out = "PSPL";
  PutU32(out, 1);
  const char* syllables[] = {"yin", "hang", "ka", "jia"};
  PutU32(out, 4);
  for (const char* s : syllables) {
    out.push_back(static_cast<char>(std::char_traits<char>::length(s)));
    out += s;
  }
  PutU32(out, 2);
  PutU16(out, u'银');
  PutU16(out, 0);
  PutU16(out, u'行');
  PutU16(out, 1);
  PutU32(out, static_cast<uint32_t>(words.size()));
  for (const TestWord& word : words) {
    out.push_back(static_cast<char>(word.codes.size()));
    for (char16_t c : word.codes) PutU16(out, c);
    for (uint16_t s : word.syllables) PutU16(out, s);
  }
  return out;
}

// Sorted by the first two codes, longest first: what the generator writes.
const std::vector<TestWord> kWords = {
    {u"行家", {1, 3}},
    {u"银行卡", {0, 1, 2}},
    {u"银行", {0, 1}},
};

std::string Joined(const std::vector<const std::string*>& syllables) {
  std::string out;
  for (const std::string* s : syllables) out += (out.empty() ? "" : "'") + *s;
  return out;
}

TEST(SpellTableTest, FindsTheLongestWordAtTheStart) {
  std::string error;
  const auto table = SpellTable::Parse(TableBytes(kWords), &error);
  ASSERT_NE(table, nullptr) << error;
  EXPECT_EQ(table->WordCount(), 3u);
  EXPECT_EQ(table->CharCount(), 2u);
  ASSERT_NE(table->CharReading(u'行'), nullptr);
  EXPECT_EQ(*table->CharReading(u'行'), "hang");
  EXPECT_EQ(table->CharReading(u'卡'), nullptr);
  struct Row {
    const char* what;
    std::u16string text;
    size_t length;
    const char* syllables;
  };
  const Row rows[] = {
      {"the longer of two words of one prefix", u"银行卡号", 3, "yin'hang'ka"},
      {"the longer word's tail differs", u"银行家", 2, "yin'hang"},
      {"text shorter than the longer word", u"银行", 2, "yin'hang"},
      {"the first prefix", u"行家", 2, "hang'jia"},
      {"a prefix no word has", u"行银", 0, ""},
      {"one character", u"银", 0, ""},
      {"no text", u"", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<const std::string*> syllables;
    EXPECT_EQ(table->LongestWord(row.text, &syllables), row.length);
    if (row.length > 0) EXPECT_EQ(Joined(syllables), row.syllables);
  }
}

TEST(SpellTableTest, RefusesWordsOutOfOrderOrCut) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"prefixes descending", TableBytes({kWords[1], kWords[2], kWords[0]})},
      {"shorter before longer", TableBytes({kWords[0], kWords[2], kWords[1]})},
      {"a prefix split", TableBytes({kWords[1], {u"银银", {0, 0}}, kWords[2]})},
      {"a word naming no syllable", TableBytes({{u"银行", {0, 9}}})},
      {"cut in a word", TableBytes(kWords).substr(0, TableBytes(kWords).size() - 3)},
      {"bytes after the words", TableBytes(kWords) + "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string error;
    EXPECT_EQ(SpellTable::Parse(row.bytes, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

// Enough words that the index spans several blocks and prefixes of several
// words fall across a block's start: every word is found, and prefixes
// between, before and after the words' are not.
TEST(SpellTableTest, FindsWordsAcrossTheIndexBlocks) {
  constexpr char16_t kBase = u'\u4E00';
  constexpr char16_t kTail = u'\u5000';
  constexpr int kPrefixes = 90;
  std::vector<TestWord> words;
  for (int p = 0; p < kPrefixes; ++p) {
    const char16_t first = static_cast<char16_t>(kBase + 2 * p);
    // Every third prefix has words of four, three and two characters.
    const int longest = p % 3 == 0 ? 4 : 2;
    for (int length = longest; length >= 2; --length) {
      TestWord word;
      word.codes = {first, first};
      for (int k = 2; k < length; ++k) word.codes.push_back(static_cast<char16_t>(kTail + k));
      for (int k = 0; k < length; ++k) word.syllables.push_back(static_cast<uint16_t>((p + k) % 4));
      words.push_back(word);
    }
  }
  std::string error;
  const auto table = SpellTable::Parse(TableBytes(words), &error);
  ASSERT_NE(table, nullptr) << error;
  ASSERT_EQ(table->WordCount(), words.size());
  const char* names[] = {"yin", "hang", "ka", "jia"};
  for (int p = 0; p < kPrefixes; ++p) {
    SCOPED_TRACE(p);
    const char16_t first = static_cast<char16_t>(kBase + 2 * p);
    std::vector<const std::string*> syllables;
    // The longest word, and a text that only the three-character word fits.
    const int longest = p % 3 == 0 ? 4 : 2;
    const std::u16string whole = {first, first, static_cast<char16_t>(kTail + 2), static_cast<char16_t>(kTail + 3),
                                  u'x'};
    ASSERT_EQ(table->LongestWord(whole, &syllables), static_cast<size_t>(longest));
    for (int k = 0; k < longest; ++k) EXPECT_EQ(*syllables[static_cast<size_t>(k)], names[(p + k) % 4]);
    if (longest == 4) {
      const std::u16string three = {first, first, static_cast<char16_t>(kTail + 2), u'x'};
      EXPECT_EQ(table->LongestWord(three, &syllables), 3u);
    }
    const std::u16string between = {first, static_cast<char16_t>(first + 1)};
    EXPECT_EQ(table->LongestWord(between, &syllables), 0u);
    const std::u16string gap = {static_cast<char16_t>(first + 1), static_cast<char16_t>(first + 1)};
    EXPECT_EQ(table->LongestWord(gap, &syllables), 0u);
  }
  std::vector<const std::string*> syllables;
  EXPECT_EQ(table->LongestWord(u"\u4DFF\u4DFF", &syllables), 0u);
  EXPECT_EQ(table->LongestWord(u"\uFFFF\uFFFF", &syllables), 0u);
}

}  // namespace
