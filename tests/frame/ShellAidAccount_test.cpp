// The shell-aid account entries, through the one shell-aid module handle.
#include "frame/ShellAidAccount.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/ShellAidBinding.h"
#include "infohub/infohub_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/PlatformFixture.h"

namespace {

class ShellAidAccountTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ShellAidBinding::Unload();
  }
  void TearDown() override {
    ShellAidBinding::Unload();
    PlatformFixture::TearDown();
  }
};

TEST_F(ShellAidAccountTest, EachEntryReachesTheLibraryWithItsValues) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  HMODULE module = ShellAidBinding::Module();
  ShellAid_UnregisterOfflineLogic(0);
  ShellAid_Login();
  ShellAid_KickOut(1, 2, 3);
  ShellAid_JumpGradeUrl();
  EXPECT_EQ(ShellAid_GetCurrentAccount(), 10001u);
  EXPECT_EQ(ShellAidBinding::Module(), module);

  EXPECT_EQ(sim::shellaid::UnregisterOfflineLogicCalls(), (std::vector<UINT_PTR>{0}));
  EXPECT_EQ(sim::shellaid::LoginCount(), 1u);
  auto kicks = sim::shellaid::KickOuts();
  ASSERT_EQ(kicks.size(), 1u);
  EXPECT_EQ(kicks[0].first, 1u);
  EXPECT_EQ(kicks[0].second, 2u);
  EXPECT_EQ(kicks[0].third, 3u);
  EXPECT_EQ(sim::shellaid::JumpGradeUrlCount(), 1u);
}

TEST_F(ShellAidAccountTest, WithoutTheLibraryNothingHappensAndTheNextCallTriesAgain) {
  RemoveBinFile("shellaid.dll");
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  ShellAid_Login();
  ShellAid_KickOut(1, 2, 3);
  ShellAid_UnregisterOfflineLogic(0);
  ShellAid_JumpGradeUrl();
  EXPECT_EQ(ShellAid_GetCurrentAccount(), 0u);
  EXPECT_EQ(sim::shellaid::LoginCount(), 0u);
  EXPECT_TRUE(sim::shellaid::KickOuts().empty());

  std::filesystem::create_symlink(pandrel::test::BuildBinDir() / "shellaid.dll",
                                  HostPath(u"C:\\Orvix\\1.0.0\\bin\\shellaid.dll"));
  EXPECT_EQ(ShellAid_GetCurrentAccount(), 10001u);
  ShellAid_Login();
  EXPECT_EQ(sim::shellaid::LoginCount(), 1u);
}

}  // namespace
