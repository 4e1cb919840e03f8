// The push centre: registrations, deliveries on the UI thread, unread counts.
#include "notifybridge/notifybridge.h"

#include <gtest/gtest.h>

#include <string>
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

TEST_F(PushCentreTest, MessagesAreListedNewestFirstGroupedAndCountedAndEachChangePushes) {
  Listener listener;
  ASSERT_TRUE(notifybridge::AddPushCommandCallback(&Hear, &listener, 0, 23, 7));
  sim::notifybridge::AddDynamicMessage(300000001, "old", "a");
  sim::notifybridge::AddDynamicMessage(300000002, "other", "b");
  sim::notifybridge::AddDynamicMessage(300000001, std::string(300, 't'), "c", 9);
  sim::notifybridge::AddShareMessage(2, 0, 10001, "pic", "http://x/p.jpg");
  sim::notifybridge::AddSystemMessage(300000003, "sys", "body", u"http://x/?ticket=1");
  RunUntilIdle();
  EXPECT_EQ(listener.pushes, (std::vector<std::vector<DWORD>>{{1, 1, 300000001, 0},
                                                             {1, 1, 300000002, 0},
                                                             {1, 9, 300000001, 0},
                                                             {2, 0, 10001, 0},
                                                             {3, 0, 300000003, 0}}));
  EXPECT_EQ(notifybridge::GetUnreadDynamicMsgCount(300000001), 2u);

  DynamicMsgGroup* groups = nullptr;
  ASSERT_EQ(notifybridge::GetDynamicMsg(5, &groups), 2u);
  EXPECT_EQ(groups[0].appId, 300000001u);
  EXPECT_EQ(groups[0].unread, 2u);
  EXPECT_EQ(std::string(groups[0].newest->title).size(), 239u);  // cut and terminated
  EXPECT_STREQ(groups[0].newest->content, "c");
  EXPECT_EQ(groups[1].appId, 300000002u);
  DynamicMsgGroup* one = nullptr;
  EXPECT_EQ(notifybridge::GetDynamicMsg(1, &one), 1u);
  EXPECT_EQ(sim::notifybridge::LiveLists(), 2);
  notifybridge::FreeDynamicMsgGroupList(groups);
  notifybridge::FreeDynamicMsgGroupList(one);

  ShareMsgGroup* shares = nullptr;
  ASSERT_EQ(notifybridge::GetShareMsg(5, &shares), 1u);
  EXPECT_EQ(shares[0].kind, 2u);
  EXPECT_EQ(shares[0].newest->account, 10001u);
  EXPECT_STREQ(shares[0].newest->url, "http://x/p.jpg");
  notifybridge::FreeShareMsgGroupList(shares);
  SystemMsgRecord* system = nullptr;
  ASSERT_EQ(notifybridge::GetSystemMsg(5, &system), 1u);
  EXPECT_EQ(system[0].appId, 300000003u);
  EXPECT_STREQ(system[0].title, "sys");
  notifybridge::FreeSystemMsgList(system);
  EXPECT_EQ(sim::notifybridge::LiveLists(), 0);

  EXPECT_EQ(notifybridge::GetAllUnreadDynamicMsgCount(), 3u);
  EXPECT_EQ(notifybridge::GetAllUnreadShareMsgNum(), 1u);
  EXPECT_EQ(notifybridge::GetNewSystemMsgNum(), 1u);
  EXPECT_EQ(sim::notifybridge::CountQueries(), (std::vector<std::string>{"dynamic", "share", "system"}));
  sim::notifybridge::MarkAllRead();
  EXPECT_EQ(notifybridge::GetAllUnreadDynamicMsgCount() + notifybridge::GetAllUnreadShareMsgNum() +
                notifybridge::GetNewSystemMsgNum(),
            0u);
  EXPECT_TRUE(notifybridge::RemovePushCommandCallback(&Hear));
}

TEST_F(PushCentreTest, AnEmptyKindHandsOutNoListAndAnInsertedSystemMessageKeepsItsLink) {
  DynamicMsgGroup* groups = reinterpret_cast<DynamicMsgGroup*>(1);
  EXPECT_EQ(notifybridge::GetDynamicMsg(5, &groups), 0u);
  EXPECT_EQ(groups, nullptr);
  notifybridge::InsertTextSystemMsg(0x80000007, u"gift", u"head", u"https://badge/?ticket=s");
  auto messages = sim::notifybridge::Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, 0x80000007u);
  EXPECT_EQ(messages[0].title, "head");
  EXPECT_EQ(messages[0].link, u"https://badge/?ticket=s");
  EXPECT_EQ(notifybridge::GetNewSystemMsgNum(), 1u);
}
