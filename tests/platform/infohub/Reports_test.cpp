#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace {

class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::infohub::Reset(); }
  void TearDown() override { sim::infohub::Reset(); }
};

TEST_F(ReportsTest, ButtonReportsAreRecordedAsGiven) {
  EXPECT_TRUE(DLW_ODButtonReport("0x8001e26"));
  EXPECT_TRUE(DLW_ODButtonReport(""));
  EXPECT_FALSE(DLW_ODButtonReport(nullptr));
  EXPECT_EQ(sim::infohub::ButtonReports(), (std::vector<std::string>{"0x8001e26", ""}));
}

TEST_F(ReportsTest, NothingStoredGivesANullPointer) {
  const BYTE* data = reinterpret_cast<const BYTE*>(1);
  DWORD length = 99;
  EXPECT_FALSE(DLW_ODGetReportBuf(0x8001E82, 0x1000000, 1, &data, &length));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(sim::infohub::ReportBuf(0x8001E82, 0x1000000, 1));
}

TEST_F(ReportsTest, AGetGivesTheBytesOfTheLastAddForItsKey) {
  const BYTE first[] = {0x00, 0x05};
  const BYTE second[] = {0x01, 0x31, 0x07};
  ASSERT_TRUE(DLW_ODAddReportBuf(1, 2, 3, first, 2));
  ASSERT_TRUE(DLW_ODAddReportBuf(1, 2, 3, second, 3));
  const BYTE* data = nullptr;
  DWORD length = 0;
  ASSERT_TRUE(DLW_ODGetReportBuf(1, 2, 3, &data, &length));
  EXPECT_EQ(std::vector<BYTE>(data, data + length), std::vector<BYTE>(second, second + 3));

  // Each part of the key counts.
  for (auto [a, b, c] : {std::tuple{1u, 2u, 4u}, std::tuple{1u, 3u, 3u}, std::tuple{2u, 2u, 3u}}) {
    EXPECT_FALSE(DLW_ODGetReportBuf(a, b, c, &data, &length));
  }
}

TEST_F(ReportsTest, AHandedOutPointerSurvivesAddsToOtherKeys) {
  const BYTE value[] = {0xAB, 0xCD};
  ASSERT_TRUE(DLW_ODAddReportBuf(1, 0x1000000, 1, value, 2));
  const BYTE* data = nullptr;
  DWORD length = 0;
  ASSERT_TRUE(DLW_ODGetReportBuf(1, 0x1000000, 1, &data, &length));
  for (DWORD id = 2; id < 200; ++id) ASSERT_TRUE(DLW_ODAddReportBuf(id, 0x1000000, 1, value, 2));
  // Read under AddressSanitizer: a moved block would be a use after free.
  EXPECT_EQ(data[0], 0xAB);
  EXPECT_EQ(data[1], 0xCD);
}

TEST_F(ReportsTest, EmptyValuesAreStoredAndNullDataIsRefused) {
  ASSERT_TRUE(DLW_ODAddReportBuf(1, 1, 1, nullptr, 0));
  const BYTE* data = nullptr;
  DWORD length = 5;
  EXPECT_TRUE(DLW_ODGetReportBuf(1, 1, 1, &data, &length));
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(length, 0u);

  EXPECT_FALSE(DLW_ODAddReportBuf(2, 2, 2, nullptr, 2));
  EXPECT_FALSE(sim::infohub::ReportBuf(2, 2, 2));
  EXPECT_FALSE(DLW_ODGetReportBuf(1, 1, 1, nullptr, &length));
}

}  // namespace
