// CFmtString: named "$NAME$" placeholders filled by number and text
// properties; unknown names and lone dollar signs kept; values never scanned
// again; number formats that would read a missing argument refused.
#include "sharedkit/ZRFmtString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

TEST(ZRFmtStringTest, FillsPlaceholdersOfTheSetProperties) {
  CFmtString fmt;
  fmt.PropertyDWord(u"NUM", 2, u"%lu");
  fmt.PropertyDWord(u"updatetime", 4000000000u, u"%lu");
  fmt.PropertyStr(u"STARTSOURCE", u"button_addin");
  struct Row {
    int line;
    const char16_t* templ;
    const char16_t* expected;
  };
  const Row rows[] = {
      {__LINE__, u"还有$NUM$个应用可更新", u"还有2个应用可更新"},
      {__LINE__, u"$NUM$", u"2"},
      {__LINE__, u"$NUM$$NUM$", u"22"},
      {__LINE__, u"http://h/upapp?t=$updatetime$&n=$NUM$", u"http://h/upapp?t=4000000000&n=2"},
      {__LINE__, u"startSource=$STARTSOURCE$", u"startSource=button_addin"},
      // Names are exact: another case is another name, kept as it stands.
      {__LINE__, u"$num$ $Num$", u"$num$ $Num$"},
      {__LINE__, u"$UPDATETIME$", u"$UPDATETIME$"},
      // Lone and unknown marks are kept; a closing mark may open the next one.
      {__LINE__, u"costs $5 now", u"costs $5 now"},
      {__LINE__, u"$5 and $NUM$", u"$5 and 2"},
      {__LINE__, u"a$b$NUM$c", u"a$b2c"},
      {__LINE__, u"$$", u"$$"},
      {__LINE__, u"$$NUM$", u"$2"},
      {__LINE__, u"trailing $", u"trailing $"},
      {__LINE__, u"no marks at all", u"no marks at all"},
      {__LINE__, u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line << ": " << Narrow(row.templ));
    EXPECT_EQ(fmt.DoFormat(row.templ).Str(), std::u16string(row.expected));
  }
  EXPECT_EQ(fmt.DoFormat(nullptr).Str(), u"");
}

TEST(ZRFmtStringTest, AValueIsInsertedLiterallyNeverFilledAgain) {
  CFmtString fmt;
  // A value from a user or a reply that looks like a placeholder.
  fmt.PropertyStr(u"KEY", u"$UIN$%s%n");
  fmt.PropertyDWord(u"UIN", 10001);
  EXPECT_EQ(fmt.DoFormat(u"uin=$UIN$&key=$KEY$").Str(), u"uin=10001&key=$UIN$%s%n");
}

TEST(ZRFmtStringTest, SettingANameAgainReplacesItAndBadNamesSetNothing) {
  CFmtString fmt;
  fmt.PropertyDWord(u"NUM", 1);
  fmt.PropertyDWord(u"NUM", 7);
  EXPECT_EQ(fmt.DoFormat(u"$NUM$").Str(), u"7");
  fmt.PropertyStr(u"NUM", nullptr);
  EXPECT_EQ(fmt.DoFormat(u"[$NUM$]").Str(), u"[]");
  ASSERT_NE(fmt.GetProperty(u"NUM"), nullptr);

  fmt.PropertyStr(nullptr, u"x");
  fmt.PropertyStr(u"", u"x");
  fmt.PropertyStr(u"A$B", u"x");
  fmt.PropertyDWord(u"C$", 3);
  EXPECT_EQ(fmt.GetProperty(u""), nullptr);
  EXPECT_EQ(fmt.GetProperty(u"A$B"), nullptr);
  EXPECT_EQ(fmt.GetProperty(u"C$"), nullptr);
  EXPECT_EQ(fmt.DoFormat(u"$A$B$").Str(), u"$A$B$");

  fmt.Clear();
  EXPECT_EQ(fmt.GetProperty(u"NUM"), nullptr);
  EXPECT_EQ(fmt.DoFormat(u"$NUM$").Str(), u"$NUM$");
}

TEST(ZRFmtStringTest, NumberFormats) {
  struct Row {
    int line;
    const char16_t* format;
    DWORD value;
    const char16_t* expected;
  };
  const Row rows[] = {
      {__LINE__, u"%lu", 4294967295u, u"4294967295"},
      {__LINE__, u"%u", 0, u"0"},
      {__LINE__, u"%d", 4294967295u, u"-1"},
      {__LINE__, u"%ld", 42, u"42"},
      {__LINE__, u"%x", 255, u"ff"},
      {__LINE__, u"%08X", 0xBEEF, u"0000BEEF"},
      {__LINE__, u"%-4u|", 7, u"7   |"},
      {__LINE__, u"%hu", 0x10005, u"5"},
      {__LINE__, u"%I32u", 9, u"9"},
      {__LINE__, u"%lu+", 99, u"99+"},
      {__LINE__, u"100%% %u", 5, u"100% 5"},
      // Refused: they would read an argument that is not there or is wider;
      // the number is printed with "%lu".
      {__LINE__, u"%s", 12, u"12"},
      {__LINE__, u"%u %u", 12, u"12"},
      {__LINE__, u"%I64u", 12, u"12"},
      {__LINE__, u"%llu", 12, u"12"},
      {__LINE__, u"%zu", 12, u"12"},
      {__LINE__, u"%*u", 12, u"12"},
      {__LINE__, u"%.*u", 12, u"12"},
      {__LINE__, u"%n", 12, u"12"},
      {__LINE__, u"%", 12, u"12"},
      {__LINE__, u"no conversion", 12, u"12"},
      {__LINE__, u"%%", 12, u"12"},
      {__LINE__, u"", 12, u"12"},
      {__LINE__, nullptr, 12, u"12"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "line " << row.line);
    CFmtString fmt;
    fmt.PropertyDWord(u"V", row.value, row.format);
    EXPECT_EQ(fmt.DoFormat(u"$V$").Str(), std::u16string(row.expected));
  }
}

}  // namespace
