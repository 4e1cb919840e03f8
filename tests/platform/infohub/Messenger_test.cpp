#include <gtest/gtest.h>

#include <vector>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace {

class MessengerTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::infohub::Reset(); }
  void TearDown() override { sim::infohub::Reset(); }
};

TEST_F(MessengerTest, OnlyARunningMessengerTakesCommands) {
  EXPECT_FALSE(IsPELORuning(10001));
  EXPECT_FALSE(SendMessageToPELO(10001, u"OnShowMainPanel", u"uin=10001"));
  sim::infohub::SetMessengerRunning(10001, true);
  EXPECT_TRUE(IsPELORuning(10001));
  EXPECT_FALSE(IsPELORuning(10002));
  EXPECT_TRUE(SendMessageToPELO(10001, u"OnShowMainPanel", u"uin=10001"));
  EXPECT_TRUE(SendMessageToPELO(10001, nullptr, nullptr));
  auto messages = sim::infohub::MessengerMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].account, 10001u);
  EXPECT_EQ(messages[0].command, u"OnShowMainPanel");
  EXPECT_EQ(messages[0].argument, u"uin=10001");
  EXPECT_EQ(messages[1].command, u"");
  sim::infohub::Reset();
  EXPECT_FALSE(IsPELORuning(10001));
  EXPECT_TRUE(sim::infohub::MessengerMessages().empty());
}

}  // namespace
