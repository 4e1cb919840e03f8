// The data centre's change callbacks: delivered later on the UI thread with
// their contexts, registered once per pair, removed as their owners name them.
#include <gtest/gtest.h>

#include <vector>

#include "UiThreadFixture.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/dispatch_sim.h"

namespace {

struct Heard {
  std::vector<std::vector<DWORD>> calls;
};

void OnBasic(DWORD changed, DWORD value, void* context) {
  static_cast<Heard*>(context)->calls.push_back({changed, value});
}
void OnHead(DWORD account, void* context) { static_cast<Heard*>(context)->calls.push_back({account}); }
void OnVas(DWORD account, DWORD value, DWORD flag, void* context) {
  static_cast<Heard*>(context)->calls.push_back({account, value, flag});
}
void OnHeadRemovingItself(DWORD account, void* context) {
  OnHead(account, context);
  RemoveCustomHeadChangedCallback(OnHeadRemovingItself, context);
}

class DataCenterCallbacksTest : public infohub_test::UiThreadFixture {};

TEST_F(DataCenterCallbacksTest, ChangesArriveLaterWithTheirValuesAndContexts) {
  Heard basic, head, vas;
  ASSERT_TRUE(DataCenterRegisterBasicInfoCallback(OnBasic, &basic));
  ASSERT_TRUE(DataCenterAddCustomHeadChangedCallback(OnHead, &head));
  ASSERT_TRUE(DataCenterRegisterVasFlagSingleChangedCallback(OnVas, &vas));
  ASSERT_TRUE(sim::infohub::NotifyBasicInfoChanged(0x101, 7));
  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(10001));
  ASSERT_TRUE(sim::infohub::NotifyVasFlagChanged(10001, 2, 1));
  EXPECT_TRUE(basic.calls.empty());
  EXPECT_TRUE(head.calls.empty());

  sim::winapi::RunUntilIdle();
  EXPECT_EQ(basic.calls, (std::vector<std::vector<DWORD>>{{0x101, 7}}));
  EXPECT_EQ(head.calls, (std::vector<std::vector<DWORD>>{{10001}}));
  EXPECT_EQ(vas.calls, (std::vector<std::vector<DWORD>>{{10001, 2, 1}}));
}

TEST_F(DataCenterCallbacksTest, RegisteringAtEveryLoginStillHearsEachChangeOnceAndOneRemovalEndsIt) {
  Heard basic, head, vas;
  for (int login = 0; login < 3; ++login) {
    SCOPED_TRACE(login);
    ASSERT_TRUE(DataCenterRegisterBasicInfoCallback(OnBasic, &basic));
    ASSERT_TRUE(DataCenterAddCustomHeadChangedCallback(OnHead, &head));
    ASSERT_TRUE(DataCenterRegisterVasFlagSingleChangedCallback(OnVas, &vas));
  }
  EXPECT_EQ(sim::infohub::BasicInfoCallbackCount(), 1u);
  EXPECT_EQ(sim::infohub::CustomHeadCallbackCount(), 1u);
  EXPECT_EQ(sim::infohub::VasFlagCallbackCount(), 1u);
  ASSERT_TRUE(sim::infohub::NotifyBasicInfoChanged(1));
  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(5));
  ASSERT_TRUE(sim::infohub::NotifyVasFlagChanged(5, 0, 1));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(basic.calls.size(), 1u);
  EXPECT_EQ(head.calls.size(), 1u);
  EXPECT_EQ(vas.calls.size(), 1u);

  EXPECT_TRUE(DataCenterUnRegisterBasicInfoCallback(OnBasic));
  EXPECT_TRUE(RemoveCustomHeadChangedCallback(OnHead, &head));
  EXPECT_TRUE(DataCenterUnRegisterVasFlagSingleChangedCallback(OnVas));
  EXPECT_FALSE(DataCenterUnRegisterBasicInfoCallback(OnBasic));
  EXPECT_FALSE(RemoveCustomHeadChangedCallback(OnHead, &head));
  EXPECT_FALSE(DataCenterUnRegisterVasFlagSingleChangedCallback(OnVas));
  ASSERT_TRUE(sim::infohub::NotifyBasicInfoChanged(1));
  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(5));
  ASSERT_TRUE(sim::infohub::NotifyVasFlagChanged(5, 0, 1));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(basic.calls.size(), 1u);
  EXPECT_EQ(head.calls.size(), 1u);
  EXPECT_EQ(vas.calls.size(), 1u);
}

TEST_F(DataCenterCallbacksTest, RemovalsTakeWhatTheirOwnersName) {
  Heard a, b;
  ASSERT_TRUE(DataCenterAddCustomHeadChangedCallback(OnHead, &a));
  ASSERT_TRUE(DataCenterAddCustomHeadChangedCallback(OnHead, &b));
  ASSERT_TRUE(DataCenterRegisterBasicInfoCallback(OnBasic, &a));
  ASSERT_TRUE(DataCenterRegisterBasicInfoCallback(OnBasic, &b));
  // The head removal names its pair: the other owner keeps hearing.
  EXPECT_TRUE(RemoveCustomHeadChangedCallback(OnHead, &a));
  EXPECT_EQ(sim::infohub::CustomHeadCallbackCount(), 1u);
  // The basic-info removal names only the function.
  EXPECT_TRUE(DataCenterUnRegisterBasicInfoCallback(OnBasic));
  EXPECT_EQ(sim::infohub::BasicInfoCallbackCount(), 0u);
  EXPECT_FALSE(DataCenterRegisterBasicInfoCallback(nullptr, &a));
  EXPECT_FALSE(DataCenterAddCustomHeadChangedCallback(nullptr, &a));
  EXPECT_FALSE(DataCenterRegisterVasFlagSingleChangedCallback(nullptr, &a));

  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(9));
  sim::winapi::RunUntilIdle();
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(b.calls.size(), 1u);
}

TEST_F(DataCenterCallbacksTest, ACallbackMayRemoveItselfAndResetDropsQueuedChanges) {
  Heard once;
  ASSERT_TRUE(DataCenterAddCustomHeadChangedCallback(OnHeadRemovingItself, &once));
  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(1));
  ASSERT_TRUE(sim::infohub::NotifyCustomHeadChanged(2));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(once.calls, (std::vector<std::vector<DWORD>>{{1}}));

  Heard dropped;
  ASSERT_TRUE(DataCenterRegisterBasicInfoCallback(OnBasic, &dropped));
  ASSERT_TRUE(sim::infohub::NotifyBasicInfoChanged(1));
  sim::infohub::Reset();
  ASSERT_TRUE(DataCenterRegisterBasicInfoCallback(OnBasic, &dropped));
  sim::winapi::RunUntilIdle();
  EXPECT_TRUE(dropped.calls.empty());
  EXPECT_EQ(sim::infohub::BasicInfoCallbackCount(), 1u);
}

}  // namespace
