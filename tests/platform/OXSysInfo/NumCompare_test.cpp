/*
 * Pins down the natural-order name comparison with a table of pairs, then uses it as a sort
 * predicate. Both functions compare digit runs by value; the plain one ignores case, and the Ex
 * one uses case to break a tie, capitals first.
 */
#include "OXSysInfo/numcompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(NumCompareTest, NamesInNaturalOrder) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int plain;
    int ex;
  };
  // Equal values put fewer leading zeros first, and that outranks later text: a01b follows a1c.
  // The 20-digit and 21-digit numbers exceed 64 bits. Null sorts before "a".
  const Case cases[] = {
      {u"file 9", u"file 10", -1, -1},
      {u"file10", u"file9", 1, 1},
      {u"abc", u"ABC", 0, 1},
      {u"ABC", u"abc", 0, -1},
      {u"a1", u"a01", -1, -1},
      {u"a01b", u"a1c", 1, 1},
      {u"2", u"a", -1, -1},
      {u"a", u"ab", -1, -1},
      {u"x 0010", u"x 9", 1, 1},
      {u"same", u"same", 0, 0},
      {u"", u"a", -1, -1},
      {nullptr, u"a", -1, -1},
      {nullptr, nullptr, 0, 0},
      {u"99999999999999999999", u"100000000000000000000", -1, -1},
  };
  for (const Case& c : cases) {
    const std::u16string a = c.a != nullptr ? c.a : u"(null)";
    const std::u16string b = c.b != nullptr ? c.b : u"(null)";
    SCOPED_TRACE(std::string(a.begin(), a.end()) + " / " + std::string(b.begin(), b.end()));
    EXPECT_EQ(c.plain, CompareStringByNumMeaning(c.a, c.b));
    // Swapping the arguments must flip the sign.
    EXPECT_EQ(-c.plain, CompareStringByNumMeaning(c.b, c.a));
    EXPECT_EQ(c.ex, CompareStringByNumMeaningEx(c.a, c.b));
    EXPECT_EQ(-c.ex, CompareStringByNumMeaningEx(c.b, c.a));
  }
}

TEST(NumCompareTest, SortsAsTheFileManagerDoes) {
  std::vector<std::u16string> names = {u"img12.png", u"IMG2.png", u"img1.png", u"Img10.png", u"img2.png"};
  std::sort(names.begin(), names.end(), [](const std::u16string& x, const std::u16string& y) {
    return CompareStringByNumMeaningEx(x.c_str(), y.c_str()) < 0;
  });
  EXPECT_EQ((std::vector<std::u16string>{u"img1.png", u"IMG2.png", u"img2.png", u"Img10.png", u"img12.png"}), names);
}

}  // namespace
