#include "core/ClickReport.h"

#include <gtest/gtest.h>

#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"

namespace {

using ClickReportTest = pandrel::test::PlatformFixture;

TEST_F(ClickReportTest, PassesTheIdUnchanged) {
  EXPECT_TRUE(ReportClick("0x8001e26"));
  EXPECT_TRUE(ReportClick("0x8001E90"));
  auto reports = sim::infohub::ButtonReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "0x8001e26");
  EXPECT_EQ(reports[0].size(), 9u);
  EXPECT_EQ(reports[1], "0x8001E90");
}

}  // namespace
