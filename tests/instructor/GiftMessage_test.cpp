// The gift notice in the push centre: its texts, the badge page's address,
// an id in its range, and the host's rand() sequence untouched.
#include "instructor/GiftMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/NotifyBridgeBinding.h"
#include "core/TextConv.h"
#include "notifybridge/notifybridge_sim.h"
#include "support/PlatformFixture.h"

namespace {

// Sends the gift notice through the simulated NotifyBridge and reads it back, then checks the ids
// on their own. The binding is unloaded before and after each fixture test, so none starts with a
// binding left by another.
class GiftMessageTest : public pandrel::test::PlatformFixture {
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

TEST_F(GiftMessageTest, LandsInThePushCentreWithTheBadgeAddress) {
  GiftMessage::Send(u"https://badge.test/get?uin=1&key=ab");
  const auto messages = sim::notifybridge::Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, sim::notifybridge::Kind::System);
  EXPECT_GE(messages[0].id, GiftMessage::kIdBase);
  EXPECT_LT(messages[0].id, GiftMessage::kIdBase + 1000);
  EXPECT_EQ(messages[0].link, u"https://badge.test/get?uin=1&key=ab");
  // The notice holds UTF-8 while the constants are wide, so they are converted before comparing.
  EXPECT_EQ(messages[0].title, WideToUtf8(GiftMessage::kTitle));
  EXPECT_EQ(messages[0].content, WideToUtf8(GiftMessage::kContent));
}

TEST(GiftMessageId, StaysInRangeAndLeavesRandAlone) {
  // Five values are drawn from seed 77, then the same seed is set again and NextId is called
  // before each draw. If NextId used or reseeded rand(), the second list would differ from the
  // first.
  std::srand(77);
  std::vector<int> expected;
  for (int i = 0; i < 5; ++i) expected.push_back(std::rand());
  std::srand(77);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    const DWORD id = GiftMessage::NextId();
    EXPECT_GE(id, GiftMessage::kIdBase);
    EXPECT_LE(id, GiftMessage::kIdBase + 999);
    seen.push_back(std::rand());
  }
  EXPECT_EQ(seen, expected);
}

}  // namespace
