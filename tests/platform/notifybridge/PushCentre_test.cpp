// The push centre: registrations, deliveries on the UI thread, unread counts.
#include "notifybridge/notifybridge.h"

#include <gtest/gtest.h>

#include <vector>

#include "notifybridge/notifybridge_sim.h"
#include "support/PlatformFixture.h"

namespace {

struct Listener {
  std::vector<std::vector<DWORD>> pushes;
  PushCommandCallback removeOnCall = nullptr;
};

void Hear(const DWORD* words, void* user) {
  auto* listener = static_cast<Listener*>(user);
  listener->pushes.emplace_back(words, words + 4);
  if (listener->removeOnCall) notifybridge::RemovePushCommandCallback(listener->removeOnCall);
}
void HearToo(const DWORD* words, void* user) { Hear(words, user); }

class PushCentreTest : public pandrel::test::PlatformFixture {};

TEST_F(PushCentreTest, PushesReachEveryRegistrationInOrderAndRemovalsTakeEffectAtOnce) {
  Listener first;
  Listener second;
  first.removeOnCall = &HearToo;
  EXPECT_TRUE(notifybridge::AddPushCommandCallback(&Hear, &first, 0, 23, 7));
  EXPECT_TRUE(notifybridge::AddPushCommandCallback(&HearToo, &second, 1, 2, 3));
  EXPECT_TRUE(notifybridge::AddPushCommandCallback(&Hear, &first, 4, 5, 6));  // the same pair: new numbers
  EXPECT_FALSE(notifybridge::AddPushCommandCallback(nullptr, &first, 0, 0, 0));
  auto registrations = sim::notifybridge::Registrations();
  ASSERT_EQ(registrations.size(), 2u);
  EXPECT_EQ(registrations[0].first, 4u);

  ASSERT_TRUE(sim::notifybridge::Push(1, 2, 300000001, 4));
  EXPECT_TRUE(first.pushes.empty());
  RunUntilIdle();
  EXPECT_EQ(first.pushes, (std::vector<std::vector<DWORD>>{{1, 2, 300000001, 4}}));
  // Removed by the first listener before its turn came.
  EXPECT_TRUE(second.pushes.empty());
  EXPECT_FALSE(notifybridge::RemovePushCommandCallback(&HearToo));
  EXPECT_TRUE(notifybridge::RemovePushCommandCallback(&Hear));
}

TEST_F(PushCentreTest, APushQueuedBeforeAResetIsDropped) {
  Listener listener;
  ASSERT_TRUE(notifybridge::AddPushCommandCallback(&Hear, &listener, 0, 0, 0));
  ASSERT_TRUE(sim::notifybridge::Push(1, 1, 1, 1));
  sim::notifybridge::Reset();
  ASSERT_TRUE(notifybridge::AddPushCommandCallback(&Hear, &listener, 0, 0, 0));
  RunUntilIdle();
  EXPECT_TRUE(listener.pushes.empty());
}

TEST_F(PushCentreTest, UnreadCounts) {
  EXPECT_EQ(notifybridge::GetUnreadDynamicMsgCount(300000001), 0u);
  sim::notifybridge::SetUnreadCount(300000001, 3);
  EXPECT_EQ(notifybridge::GetUnreadDynamicMsgCount(300000001), 3u);
}

}  // namespace
