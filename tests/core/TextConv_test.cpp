#include "core/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConv, Utf8AndWideRoundTrip) {
  EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), u"");
  EXPECT_EQ(Utf8ToWide(""), u"");
  EXPECT_EQ(WideToUtf8(static_cast<LPCWSTR>(nullptr)), "");
  EXPECT_EQ(WideToUtf8(u""), "");
  EXPECT_EQ(WideToUtf8(u"\u20AC"), "\xE2\x82\xAC");
  EXPECT_EQ(Utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
  const std::u16string mixed = u"C:\\Users\\\u4F60\u597D\\\U0001F600.txt";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(mixed)), mixed);
  EXPECT_EQ(WideToUtf8(mixed), "C:\\Users\\\xE4\xBD\xA0\xE5\xA5\xBD\\\xF0\x9F\x98\x80.txt");
}

TEST(TextConv, AnsiIsTheSystemCodePageNotUtf8) {
  // The ANSI code page of this platform is 936.
  EXPECT_EQ(AnsiToWide("\xC4\xE3"), u"\u4F60");
  EXPECT_EQ(AnsiToWide("abc"), u"abc");
  EXPECT_EQ(AnsiToWide(nullptr), u"");
}

TEST(TextConv, GbkForFileNames) {
  EXPECT_EQ(WideToAnsi936(u"\u4F60\u597D.json"), "\xC4\xE3\xBA\xC3.json");
  EXPECT_EQ(WideToAnsi936(u""), "");
  EXPECT_EQ(WideToAnsi936(u"plain"), "plain");
}

TEST(TextConv, ULongToStringGivesPlainDecimal) {
  EXPECT_EQ(ULongToString(0), "0");
  EXPECT_EQ(ULongToString(7), "7");
  EXPECT_EQ(ULongToString(123456), "123456");
  EXPECT_EQ(ULongToString(4294967295u), "4294967295");
}

TEST(TextConv, ParseUInt32StrictAcceptsOnlyAWholeNumber) {
  struct Row {
    const char* text;
    uint32_t expected;
  };
  const Row rows[] = {
      {" 123 ", 123},
      {"123", 123},
      {"\t42\r\n", 42},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0xffffffff", 4294967295u},
      {"0x", 0},
      {"0xg", 0},
      {"+7", 7},
      {"++7", 0},
      {"-7", 0},
      {"12ab", 0},
      {"12 3", 0},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {"4294967299", 0},
      {"99999999999", 0},
      {"0x100000000", 0},
      {"0x0000000000000010", 16},  // leading zeros do not overflow
      {"000123", 123},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\"");
    EXPECT_EQ(ParseUInt32Strict(row.text), row.expected);
  }
  EXPECT_EQ(ParseUInt32Strict(nullptr), 0u);
}

}  // namespace
