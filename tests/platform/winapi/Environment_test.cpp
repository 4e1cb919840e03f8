#include "winapi/env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "winapi/codepage.h"
#include "winapi/env_sim.h"
#include "winapi/error.h"
#include "winapi/memory.h"
#include "winapi/text.h"

namespace {

std::vector<std::u16string> Split(const char16_t* line) {
  int count = -1;
  LPWSTR* argv = CommandLineToArgvW(line, &count);
  std::vector<std::u16string> args;
  if (argv == nullptr) return args;
  for (int i = 0; i < count; ++i) args.emplace_back(argv[i]);
  EXPECT_EQ(nullptr, argv[count]);
  EXPECT_EQ(nullptr, LocalFree(argv));
  return args;
}

using Args = std::vector<std::u16string>;

TEST(CommandLineToArgvW, WindowsSplittingRules) {
  struct Row {
    int line;
    const char16_t* commandLine;
    Args args;
  };
  const Row rows[] = {
      {__LINE__, u"prog.exe a b  c", {u"prog.exe", u"a", u"b", u"c"}},
      {__LINE__, u"prog.exe \"abc\" d e", {u"prog.exe", u"abc", u"d", u"e"}},
      {__LINE__, u"prog.exe a\\\\\\b d\"e f\"g h", {u"prog.exe", u"a\\\\\\b", u"de fg", u"h"}},
      {__LINE__, u"prog.exe a\\\\\\\"b c d", {u"prog.exe", u"a\\\"b", u"c", u"d"}},
      {__LINE__, u"prog.exe a\\\\\\\\\"b c\" d e", {u"prog.exe", u"a\\\\b c", u"d", u"e"}},
      {__LINE__, u"prog.exe \"C:\\Hello there.txt\"", {u"prog.exe", u"C:\\Hello there.txt"}},
      {__LINE__, u"prog.exe \"hello\\\\\"", {u"prog.exe", u"hello\\"}},
      // Inside quotes, "" gives a quote and ends the quoted part.
      {__LINE__, u"prog.exe a\"b\"\" c d", {u"prog.exe", u"ab\"", u"c", u"d"}},
      {__LINE__, u"prog.exe \"a\"\"b c\"", {u"prog.exe", u"a\"b", u"c"}},
      {__LINE__, u"prog.exe \"\" x", {u"prog.exe", u"", u"x"}},
      {__LINE__, u"prog.exe\ttab\t", {u"prog.exe", u"tab"}},
      // The program name takes no escapes and ends at its closing quote.
      {__LINE__, u"\"C:\\Program Files\\p.exe\" sys/addin=1", {u"C:\\Program Files\\p.exe", u"sys/addin=1"}},
      {__LINE__, u"\"C:\\dir\\\"x y", {u"C:\\dir\\", u"x", u"y"}},
      {__LINE__, u"C:\\a\\b\"c d", {u"C:\\a\\b\"c", u"d"}},
      {__LINE__, u" leading", {u"", u"leading"}},
      {__LINE__, u"p 中文 \"带 空格\"", {u"p", u"中文", u"带 空格"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    EXPECT_EQ(row.args, Split(row.commandLine));
  }
}

TEST(CommandLineToArgvW, EmptyLineGivesTheProgramPath) {
  Args args = Split(u"");
  ASSERT_EQ(1u, args.size());
  EXPECT_FALSE(args[0].empty());
  int count = 0;
  SetLastError(0);
  EXPECT_EQ(nullptr, CommandLineToArgvW(u"x", nullptr));
  EXPECT_EQ(nullptr, CommandLineToArgvW(nullptr, &count));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(GetCommandLineW, ProcessLineSplitsBackIntoItsArguments) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Args expected;
  for (size_t start = 0; start < raw.size();) {
    size_t end = raw.find('\0', start);
    expected.push_back(winapi::internal::FromUtf8(raw.substr(start, end - start)));
    start = end + 1;
  }
  EXPECT_EQ(expected, Split(GetCommandLineW()));
  EXPECT_EQ(GetCommandLineW(), GetCommandLineW());
}

TEST(GetCommandLineW, SimReplacesTheLine) {
  LPWSTR before = GetCommandLineW();
  std::u16string original = before;
  sim::env::SetCommandLine(u"host.exe sys/addin=0x3f \"app/5/apparg=x y\"");
  EXPECT_EQ(std::u16string(u"host.exe sys/addin=0x3f \"app/5/apparg=x y\""), GetCommandLineW());
  EXPECT_EQ(original, before) << "an earlier text stays valid";
  EXPECT_EQ((Args{u"host.exe", u"sys/addin=0x3f", u"app/5/apparg=x y"}), Split(GetCommandLineW()));
  sim::env::SetCommandLine(u"");
  EXPECT_EQ(original, GetCommandLineW());
}

class EnvironmentVariables : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("PANDREL_TEST_VAR");
    unsetenv("pandrel_test_var");
  }
};

TEST_F(EnvironmentVariables, SetAndGet) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"PANDREL_TEST_VAR", u"值 value"));
  EXPECT_STREQ("\xE5\x80\xBC value", getenv("PANDREL_TEST_VAR"));
  WCHAR buffer[32];
  EXPECT_EQ(7u, GetEnvironmentVariableW(u"PANDREL_TEST_VAR", buffer, 32));
  EXPECT_EQ(std::u16string(u"值 value"), buffer);
  // Names compare without regard to case.
  EXPECT_EQ(7u, GetEnvironmentVariableW(u"pandrel_Test_VAR", buffer, 32));
  // Too small: the size needed, terminator included, and nothing written.
  buffer[0] = u'#';
  EXPECT_EQ(8u, GetEnvironmentVariableW(u"PANDREL_TEST_VAR", buffer, 7));
  EXPECT_EQ(u'#', buffer[0]);
  EXPECT_EQ(8u, GetEnvironmentVariableW(u"PANDREL_TEST_VAR", nullptr, 0));

  // Setting through another spelling replaces the variable.
  ASSERT_TRUE(SetEnvironmentVariableW(u"pandrel_test_var", u"x"));
  EXPECT_EQ(nullptr, getenv("PANDREL_TEST_VAR"));
  EXPECT_EQ(1u, GetEnvironmentVariableW(u"PANDREL_TEST_VAR", buffer, 32));

  ASSERT_TRUE(SetEnvironmentVariableW(u"PANDREL_TEST_VAR", nullptr));
  SetLastError(0);
  EXPECT_EQ(0u, GetEnvironmentVariableW(u"PANDREL_TEST_VAR", buffer, 32));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND), GetLastError());

  ASSERT_TRUE(SetEnvironmentVariableW(u"PANDREL_TEST_VAR", u""));
  SetLastError(5);
  EXPECT_EQ(0u, GetEnvironmentVariableW(u"PANDREL_TEST_VAR", buffer, 32));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
}

TEST_F(EnvironmentVariables, AnsiFormsUseTheAnsiCodePage) {
  ASSERT_TRUE(SetEnvironmentVariableA("PANDREL_TEST_VAR", "\xC4\xE3\xBA\xC3"));
  EXPECT_STREQ("\xE4\xBD\xA0\xE5\xA5\xBD", getenv("PANDREL_TEST_VAR"));
  char buffer[16];
  EXPECT_EQ(4u, GetEnvironmentVariableA("PANDREL_TEST_VAR", buffer, sizeof buffer));
  EXPECT_STREQ("\xC4\xE3\xBA\xC3", buffer);
}

TEST_F(EnvironmentVariables, ExpandStrings) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"PANDREL_TEST_VAR", u"C:\\bin"));
  const char16_t* source = u"%pandrel_test_var%\\x.dll %PANDREL_UNSET_VAR% 100% %%";
  const std::u16string expected = u"C:\\bin\\x.dll %PANDREL_UNSET_VAR% 100% %%";
  WCHAR buffer[64];
  EXPECT_EQ(expected.size() + 1, ExpandEnvironmentStringsW(source, buffer, 64));
  EXPECT_EQ(expected, buffer);
  buffer[0] = u'#';
  EXPECT_EQ(expected.size() + 1, ExpandEnvironmentStringsW(source, buffer, 5));
  EXPECT_EQ(u'#', buffer[0]);
  EXPECT_EQ(expected.size() + 1, ExpandEnvironmentStringsW(source, nullptr, 0));
}

}  // namespace
