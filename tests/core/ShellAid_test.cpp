// The offline logic of the shell-aid library, through the shared module.
#include "core/ShellAid.h"

#include <gtest/gtest.h>

#include "core/ShellAidBinding.h"
#include "shellaid/shellaid_sim.h"
#include "support/PlatformFixture.h"

namespace {

int g_resolved = 0;
void OnResolved(void* context) { g_resolved += *static_cast<int*>(context); }

class ShellAidOfflineTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ShellAidBinding::Unload();
    g_resolved = 0;
  }
  void TearDown() override {
    ShellAidBinding::Unload();
    PlatformFixture::TearDown();
  }
};

TEST_F(ShellAidOfflineTest, TheAnswerAndTheHeldCallback) {
  int weight = 5;
  EXPECT_EQ(ShellAid::ODOfflineLogic(2, 0, nullptr, nullptr), 1);
  sim::shellaid::SetOfflineLogicAnswer(0);
  EXPECT_EQ(ShellAid::ODOfflineLogic(1, 0, &OnResolved, &weight), 0);
  EXPECT_EQ(sim::shellaid::PendingOfflineCallbackCount(), 1u);
  auto calls = sim::shellaid::OfflineLogicCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].mode, 1);
  EXPECT_TRUE(calls[1].hasCallback);
  EXPECT_EQ(calls[1].context, &weight);

  ASSERT_TRUE(sim::shellaid::ResolveOfflineLogic());
  EXPECT_EQ(g_resolved, 0);  // on the UI thread's next turn
  RunUntilIdle();
  EXPECT_EQ(g_resolved, 5);
}

TEST_F(ShellAidOfflineTest, WithoutTheLibraryTheAnswerIsZero) {
  RemoveBinFile("shellaid.dll");
  int weight = 1;
  EXPECT_EQ(ShellAid::ODOfflineLogic(1, 0, &OnResolved, &weight), 0);
  EXPECT_EQ(ShellAid::ODOfflineLogic(2, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(sim::shellaid::OfflineLogicCalls().empty());
}

}  // namespace
