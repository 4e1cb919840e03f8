// The items and folders of the application-position service.
#include <gtest/gtest.h>

#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"

namespace {

class ItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::iconplace::Reset(); }
  void TearDown() override { sim::iconplace::Reset(); }
};

TEST_F(ItemsTest, FoldersAnswerTheirApplicationsInOrderWhileTheServiceIsOpen) {
  sim::iconplace::SetFolder(200001501, {300000003, 300000001});
  sim::iconplace::AddApp(300000009);
  // Closed: nothing exists.
  EXPECT_EQ(OXIsExist(200001501), 0);
  EXPECT_EQ(OXGetAppCountInFolder(200001501), 0u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 0), 0xFFFFFFFFu);

  ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
  EXPECT_EQ(OXIsExist(200001501), 1);
  EXPECT_EQ(OXIsExist(300000001), 1);
  EXPECT_EQ(OXIsExist(300000009), 1);
  EXPECT_EQ(OXIsExist(300000002), 0);
  EXPECT_EQ(OXGetAppCountInFolder(200001501), 2u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 0), 300000003u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 1), 300000001u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 2), 0xFFFFFFFFu);
  EXPECT_EQ(OXGetAppCountInFolder(200001502), 0u);

  sim::iconplace::RemoveItem(300000003);
  EXPECT_EQ(OXIsExist(300000003), 0);
  EXPECT_EQ(OXGetAppCountInFolder(200001501), 1u);
  EXPECT_EQ(OXGetAppIdInFolder(200001501, 0), 300000001u);
}

}  // namespace
