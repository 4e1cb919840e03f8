// The message lists and counts through notifybridge.dll, and what a missing
// library or entry answers.
#include "notify/PushCentre.h"

#include <gtest/gtest.h>

#include "core/NotifyBridgeBinding.h"
#include "notifybridge/notifybridge_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/module_sim.h"

namespace {

// Runs PushCentre's static calls against the simulated notifybridge.dll, first with the library
// whole, then with two entries hidden, then with its file gone. The tests seed messages through
// the simulation, ask PushCentre for lists and counts, and give back the lists they receive. The
// fixture unloads the binding before and after each test, so an entry found in one test is not
// carried into the next.
class PushCentreBindingTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    NotifyBridgeBinding::Unload();
  }
  void TearDown() override {
    NotifyBridgeBinding::Unload();
    PlatformFixture::TearDown();
  }
};

TEST_F(PushCentreBindingTest, ListsAndCountsComeThroughTheLibrary) {
  sim::notifybridge::AddDynamicMessage(300000001, "t", "c");
  sim::notifybridge::AddShareMessage(1, 300000009, 10001, "s", "");
  sim::notifybridge::AddSystemMessage(300000002, "st", "sc");
  DynamicMsgGroup* dynamic = nullptr;
  ShareMsgGroup* share = nullptr;
  SystemMsgRecord* system = nullptr;
  EXPECT_EQ(PushCentre::GetDynamicMsg(5, &dynamic), 1u);
  EXPECT_EQ(PushCentre::GetShareMsg(5, &share), 1u);
  EXPECT_EQ(PushCentre::GetSystemMsg(5, &system), 1u);
  EXPECT_EQ(share->appId, 300000009u);
  // Each Get call handed out a list the caller owns, so three are live until the matching Free
  // calls below bring the number to 0.
  EXPECT_EQ(sim::notifybridge::LiveLists(), 3);
  PushCentre::FreeDynamicMsgGroupList(dynamic);
  PushCentre::FreeShareMsgGroupList(share);
  PushCentre::FreeSystemMsgList(system);
  EXPECT_EQ(sim::notifybridge::LiveLists(), 0);
  EXPECT_EQ(PushCentre::GetAllUnreadDynamicMsgCount(), 1u);
  EXPECT_EQ(PushCentre::GetAllUnreadShareMsgNum(), 1u);
  EXPECT_EQ(PushCentre::GetNewSystemMsgNum(), 1u);
  PushCentre::InsertTextSystemMsg(0x80000001, nullptr, u"h", u"https://b/?t=1");
  EXPECT_EQ(sim::notifybridge::Messages().back().link, u"https://b/?t=1");
}

TEST_F(PushCentreBindingTest, AMissingLibraryOrEntryAnswersZeroAndHandsOutNoList) {
  sim::notifybridge::AddDynamicMessage(300000001, "t", "c");
  sim::notifybridge::AddSystemMessage(300000002, "st", "sc");
  sim::module::HideExport(u"notifybridge.dll", "PushGetDynamicMsg");
  sim::module::HideExport(u"notifybridge.dll", "PushGetNewSystemMsgNum");
  // A junk pointer that is not null shows that the failing call clears the output itself.
  DynamicMsgGroup* dynamic = reinterpret_cast<DynamicMsgGroup*>(8);
  EXPECT_EQ(PushCentre::GetDynamicMsg(5, &dynamic), 0u);
  EXPECT_EQ(dynamic, nullptr);
  EXPECT_EQ(PushCentre::GetNewSystemMsgNum(), 0u);
  EXPECT_EQ(PushCentre::GetAllUnreadDynamicMsgCount(), 1u);
  sim::module::HideExport(u"notifybridge.dll", "PushGetDynamicMsg", false);
  sim::module::HideExport(u"notifybridge.dll", "PushGetNewSystemMsgNum", false);

  // Unloading comes first, because a binding that is still loaded could go on answering after its
  // file is gone.
  NotifyBridgeBinding::Unload();
  RemoveBinFile("notifybridge.dll");
  SystemMsgRecord* system = nullptr;
  EXPECT_EQ(PushCentre::GetSystemMsg(5, &system), 0u);
  EXPECT_EQ(system, nullptr);
  EXPECT_EQ(PushCentre::GetAllUnreadDynamicMsgCount(), 0u);
  PushCentre::FreeSystemMsgList(nullptr);
  PushCentre::InsertTextSystemMsg(1, u"b", u"t", u"l");
  // Still the two seeded messages: the insert without a library added nothing.
  EXPECT_EQ(sim::notifybridge::Messages().size(), 2u);
}

}  // namespace
