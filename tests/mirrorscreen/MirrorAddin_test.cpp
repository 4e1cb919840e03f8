// The mirror addin without a desktop frame (the screen manager refuses the
// screen, key -1): a frame request for another key, the milestones of the
// second switch, and Uninit before any switch.
#include "MirrorTestSupport.h"
#include "core/EventBus.h"
#include "mirrorscreen/MirrorAddin.h"

namespace pandrel::test {
namespace {

class MirrorAddinTest : public MirrorFixture {
 protected:
  void TearDown() override {
    EventBus::Clear();
    MirrorFixture::TearDown();
  }
};

TEST_F(MirrorAddinTest, AFrameRequestForAnotherKeyLeavesTheHandlerAndBuildsNothing) {
  CMirrorAddin addin;
  ASSERT_TRUE(addin.Create());
  EXPECT_EQ(-1, addin.GetScreenKey());
  ILXFrame* out = nullptr;
  EXPECT_FALSE(addin.OnScreenFrameWanted(0x20002, &out));
  EXPECT_FALSE(addin.OnScreenFrameWanted(-1, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(nullptr, addin.GetScreen());
  EXPECT_EQ(0u, LogCount(u"First Time Enter Mirror Screen"));
  EXPECT_TRUE(addin.Uninit());
  EXPECT_EQ(-1, addin.GetScreenKey());
  EXPECT_EQ(nullptr, addin.GetScreen());
}

TEST_F(MirrorAddinTest, TheSecondSwitchAloneWritesTheTwoMilestones) {
  CMirrorAddin addin;
  ASSERT_TRUE(addin.Create());
  const int key = addin.GetScreenKey();
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(addin.OnScreenSwitchBegin(0, 0x20002));  // another screen
    EXPECT_TRUE(addin.OnScreenSwitchBegin(0, key));
    EXPECT_TRUE(addin.OnScreenSwitchEnd(0, key));
    const size_t expected = i >= 2 ? 1 : 0;
    EXPECT_EQ(expected, LogCount(u"Second Time Enter Mirror Screen"));
    EXPECT_EQ(expected, LogCount(u"Second Time Finish Mirror Screen"));
  }
  EXPECT_TRUE(addin.Uninit());
}

}  // namespace
}  // namespace pandrel::test
