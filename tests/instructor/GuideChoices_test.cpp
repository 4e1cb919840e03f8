// The last page's choices: the show-to-friends choice reaches the data
// centre inverted (the flag hides from friends), both go to the debugger
// output, and without the data centre nothing else happens.
#include "instructor/GuideChoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/debug_sim.h"

namespace {

class GuideChoicesTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
};

TEST_F(GuideChoicesTest, ShowIsWrittenInvertedAndBothAreTold) {
  struct Row {
    bool show;
    bool follow;
    bool hidden;
    std::u16string told;
  };
  const std::vector<Row> rows = {
      {true, true, false, u"展示给PELO好友\n收听Orvix官方微博\n"},
      {false, true, true, u"不展示,保持囧态\n收听Orvix官方微博\n"},
      {true, false, false, u"展示给PELO好友\n不收听Orvix官方微博\n"},
      {false, false, true, u"不展示,保持囧态\n不收听Orvix官方微博\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.show) + std::to_string(row.follow));
    sim::infohub::SetPrivacyFlag(!row.hidden);
    GuideChoices::Apply(row.show, row.follow);
    EXPECT_EQ(sim::infohub::PrivacyFlag(), row.hidden);
    ASSERT_FALSE(sim::winapi::DebugOutput().empty());
    EXPECT_EQ(sim::winapi::DebugOutput().back(), row.told);
  }
}

}  // namespace
