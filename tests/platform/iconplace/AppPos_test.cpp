#include <gtest/gtest.h>

#include "iconplace/iconplace_sim.h"
#include "winapi/com.h"

namespace {

class AppPosTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::iconplace::Reset(); }
  void TearDown() override { sim::iconplace::Reset(); }
};

TEST_F(AppPosTest, InitKeepsBothTextsAndUnInitAnswersWhetherItWasOpen) {
  EXPECT_FALSE(OXUnInitAppPos());

  BSTR format = SysAllocString(u"新建文件夹 %d");
  BSTR toolbox = SysAllocString(u"Orvix toolbox");
  EXPECT_TRUE(OXInitAppPos(format, toolbox));
  // The service keeps copies: the caller frees its BSTRs right after the call.
  SysFreeString(format);
  SysFreeString(toolbox);
  EXPECT_TRUE(sim::iconplace::IsOpen());

  EXPECT_TRUE(OXUnInitAppPos());
  EXPECT_FALSE(OXUnInitAppPos());
  EXPECT_FALSE(sim::iconplace::IsOpen());

  auto calls = sim::iconplace::InitCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].newFolderNameFormat, u"新建文件夹 %d");
  EXPECT_EQ(calls[0].toolboxName, u"Orvix toolbox");
  EXPECT_EQ(sim::iconplace::UnInitCount(), 3u);
}

TEST_F(AppPosTest, NullTextsAreEmptyAndASecondInitTakesTheNewTexts) {
  EXPECT_TRUE(OXInitAppPos(nullptr, nullptr));
  BSTR toolbox = SysAllocString(u"box");
  EXPECT_TRUE(OXInitAppPos(nullptr, toolbox));
  SysFreeString(toolbox);
  auto calls = sim::iconplace::InitCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].newFolderNameFormat, u"");
  EXPECT_EQ(calls[1].toolboxName, u"box");
  EXPECT_TRUE(OXUnInitAppPos());
}

}  // namespace
