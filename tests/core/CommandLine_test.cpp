#include "core/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "winapi/env_sim.h"

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(CommandLine, SystemArgumentsGiveTheirPairs) {
  struct Row {
    const char16_t* argument;
    bool result;
    Pairs present;
    std::vector<std::u16string> absent;
  };
  const Row rows[] = {
      {u"sys/addin=0x3f", true, {{u"addin", u"0x3f"}}, {}},
      {u"SYS/a=1&bb&&c=", true, {{u"a", u"1"}, {u"bb", u""}, {u"c", u""}}, {}},
      {u"sys/b&cc", true, {{u"cc", u""}}, {u"b"}},  // a one-character piece adds nothing
      {u"sys/=x", true, {{u"", u"x"}}, {}},
      {u"sys/a", true, {}, {u"a"}},
      {u"sys/", false, {}, {u""}},  // 4 characters: ignored
      {u"Sys/k=v=w", true, {{u"k", u"v=w"}}, {}},
      {u"sys/a=1&a=2", true, {{u"a", u"2"}}, {}},
      {u"sys/Addin=1", true, {{u"Addin", u"1"}}, {u"addin"}},  // keys differ by case
      {u"sys/&&&", true, {}, {u"", u"&"}},
      {u"other/x=1", true, {}, {u"x", u"other/x"}},
      {u"abc", false, {}, {u"abc"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.argument));
    CommandLine line;
    EXPECT_EQ(line.ParseArgument(row.argument), row.result);
    for (const auto& [key, value] : row.present) {
      SCOPED_TRACE(Narrow(key));
      EXPECT_TRUE(line.HasKey(key));
      EXPECT_EQ(line.GetString(key), value);
    }
    for (const auto& key : row.absent) EXPECT_FALSE(line.HasKey(key)) << Narrow(key);
  }
  CommandLine line;
  EXPECT_FALSE(line.ParseArgument(nullptr));
}

TEST(CommandLine, ApplicationArgumentsGiveTheirTexts) {
  struct Row {
    const char16_t* argument;
    std::vector<uint32_t> ids;
    std::u16string text;
  };
  const Row rows[] = {
      {u"app/123/apparg=hello", {123}, u"hello"},
      {u"app/123", {123}, u""},
      {u"APP/123/plain text", {123}, u"plain text"},
      {u"app/123/x apparg=a/b", {123}, u"a/b"},
      {u"app/abc/x", {}, u""},
      {u"app/0/x", {}, u""},
      {u"app/12ab/x", {12}, u"x"},  // "%lu" reads the leading digits
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.argument));
    CommandLine line;
    EXPECT_TRUE(line.ParseArgument(row.argument));
    EXPECT_EQ(line.AppIds(), row.ids);
    if (!row.ids.empty()) {
      EXPECT_EQ(line.GetAppText(row.ids[0]), row.text);
    }
  }
}

TEST(CommandLine, RepeatedApplicationKeepsEveryIdAndTheLastText) {
  CommandLine line;
  line.ParseArgument(u"app/7/first");
  line.ParseArgument(u"app/8/other");
  line.ParseArgument(u"app/7/apparg=second");
  EXPECT_EQ(line.AppIds(), (std::vector<uint32_t>{7, 8, 7}));
  EXPECT_EQ(line.GetAppText(7), u"second");
  EXPECT_EQ(line.GetAppText(9), u"");
}

TEST(CommandLine, PairsAndPiecesHaveTheirMinimumLengths) {
  CommandLine line;
  EXPECT_FALSE(line.AddPair(nullptr));
  EXPECT_FALSE(line.AddPair(u"a"));
  EXPECT_FALSE(line.AddPair(u""));
  EXPECT_TRUE(line.AddPair(u"ab"));
  EXPECT_TRUE(line.AddArgs(0, u"x=1&&y=2"));
  EXPECT_TRUE(line.AddArgs(0, nullptr));
  EXPECT_EQ(line.GetString(u"x"), u"1");
  EXPECT_EQ(line.GetString(u"y"), u"2");
  EXPECT_EQ(line.GetString(u"missing"), u"");
}

TEST(CommandLine, NumbersAreReadAsUnsignedDecimal) {
  struct Row {
    const char16_t* value;
    uint32_t expected;
  };
  const Row rows[] = {
      {u"63", 63},
      {u"0x3f", 0},  // reading stops at the x
      {u"12ab", 12},
      {u"  5", 5},
      {u"4294967295", 4294967295u},
      // A value that does not begin with a number gives the default.
      {u"", 77},
      {u"abc", 77},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.value));
    CommandLine line;
    line.AddPair((u"k=" + std::u16string(row.value)).c_str());
    EXPECT_EQ(line.GetNumber(u"k", 77), row.expected);
  }
  CommandLine empty;
  EXPECT_EQ(empty.GetNumber(u"addin", 0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(CommandLine, ParseSplitsByTheWindowsRulesAndSkipsTheProgram) {
  CommandLine line;
  line.Parse(u"\"C:\\Program Files\\host.exe\" sys/addin=0x3f&newerteach=1 \"app/200000006/apparg=a b\" sys/x=1");
  EXPECT_EQ(line.GetString(u"addin"), u"0x3f");
  EXPECT_EQ(line.GetNumber(u"newerteach", 0), 1u);
  EXPECT_EQ(line.GetString(u"x"), u"1");
  EXPECT_EQ(line.AppIds(), std::vector<uint32_t>{200000006});
  EXPECT_EQ(line.GetAppText(200000006), u"a b");

  // The program itself is not an argument, even when it looks like one.
  line.Parse(u"sys/first=1 sys/second=2");
  EXPECT_FALSE(line.HasKey(u"first"));
  EXPECT_TRUE(line.HasKey(u"second"));
  EXPECT_FALSE(line.HasKey(u"x"));  // every Parse replaces what was parsed before
  EXPECT_TRUE(line.AppIds().empty());

  line.Parse(nullptr);  // nothing happens
  EXPECT_TRUE(line.HasKey(u"second"));
  line.Parse(u"");  // empties
  EXPECT_FALSE(line.HasKey(u"second"));
}

TEST(CommandLine, ParsingNeverWritesIntoTheCallersText) {
  char16_t text[] = u"host.exe sys/a=1&b=2 app/5/x";
  const std::u16string before(text);
  CommandLine line;
  line.Parse(text);
  EXPECT_EQ(std::u16string(text), before);
  char16_t argument[] = u"sys/c=3&d=4";
  line.ParseArgument(argument);
  EXPECT_EQ(std::u16string(argument), u"sys/c=3&d=4");
}

TEST(CommandLine, ConstructorReadsTheProcessLineWhenAsked) {
  sim::env::SetCommandLine(u"pandrel-host.exe sys/addin=5");
  const CommandLine parsed(true);
  const CommandLine untouched;
  sim::env::SetCommandLine(u"");
  EXPECT_EQ(parsed.GetNumber(u"addin", 0), 5u);
  EXPECT_FALSE(untouched.HasKey(u"addin"));
}

}  // namespace
