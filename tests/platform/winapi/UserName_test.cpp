// GetUserNameW: the root's user, the buffer contract, and the test's own user.

#include <gtest/gtest.h>

#include <string>

#include "FsTestRoot.h"
#include "winapi/env.h"
#include "winapi/error.h"
#include "winapi/root_sim.h"

namespace {

using UserNameTest = fstest::FsTestRoot;

TEST_F(UserNameTest, TheProfilesUserWithWindowsBufferRules) {
  char16_t buffer[16] = {};
  DWORD size = 16;
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(std::u16string(buffer), u"user");
  EXPECT_EQ(size, 5u);  // with the terminator

  struct Row {
    const char* name;
    bool withBuffer;
    DWORD given;
  } rows[] = {{"no buffer", false, 0}, {"one short", true, 4}, {"empty", true, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char16_t small[8] = {u'x'};
    DWORD n = row.given;
    EXPECT_FALSE(GetUserNameW(row.withBuffer ? small : nullptr, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(small[0], u'x');
  }
  EXPECT_FALSE(GetUserNameW(buffer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(UserNameTest, ATestGivesAnotherNameOrNoneUntilTheRootChanges) {
  sim::winapi::SetUserName(u"Ἀλέξανδρος");
  char16_t buffer[64] = {};
  DWORD size = 64;
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(std::u16string(buffer), u"Ἀλέξανδρος");

  sim::winapi::SetUserName(u"");
  size = 64;
  EXPECT_FALSE(GetUserNameW(buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_LOGON_SESSION));

  sim::winapi::SetRoot(m_root);
  size = 64;
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(std::u16string(buffer), u"user");
}

}  // namespace
