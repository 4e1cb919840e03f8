#include "frame/ReportCounter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"

namespace {

using ReportCounterTest = pandrel::test::PlatformFixture;

constexpr DWORD kScreenReport = 0x8001E82;
constexpr DWORD kSubId = 0x1000000;
constexpr DWORD kKey = 1;

struct Row {
  const char* name;
  std::optional<std::vector<BYTE>> stored;
  DWORD count;
  std::vector<BYTE> expected;
};

TEST_F(ReportCounterTest, AddsBigEndianAndSaturates) {
  const Row rows[] = {
      {"no value and 5", std::nullopt, 5, {0x00, 0x05}},
      {"0x0005 and 300", std::vector<BYTE>{0x00, 0x05}, 300, {0x01, 0x31}},
      {"0xFFF0 and 100 saturates", std::vector<BYTE>{0xFF, 0xF0}, 100, {0xFF, 0xFF}},
      {"0xFFFF and 1 stays", std::vector<BYTE>{0xFF, 0xFF}, 1, {0xFF, 0xFF}},
      {"70000 on nothing is capped", std::nullopt, 70000, {0xFF, 0xFF}},
      {"70000 on 1 is capped", std::vector<BYTE>{0x00, 0x01}, 70000, {0xFF, 0xFF}},
      {"0xFFFF on nothing", std::nullopt, 0xFFFF, {0xFF, 0xFF}},
      {"the largest count on 0xFFF0", std::vector<BYTE>{0xFF, 0xF0}, 0xFFFFFFFF, {0xFF, 0xFF}},
      {"0 on nothing stores 0", std::nullopt, 0, {0x00, 0x00}},
      {"3 bytes are left alone", std::vector<BYTE>{0x01, 0x02, 0x03}, 5, {0x01, 0x02, 0x03}},
      {"1 byte is left alone", std::vector<BYTE>{0x09}, 5, {0x09}},
      {"an empty value is left alone", std::vector<BYTE>{}, 5, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::infohub::Reset();
    if (row.stored) {
      ASSERT_TRUE(AddReportBuf(kScreenReport, kSubId, kKey, row.stored->data(), static_cast<DWORD>(row.stored->size())));
    }
    AddReportCounter(kScreenReport, kSubId, kKey, row.count);
    EXPECT_EQ(sim::infohub::ReportBuf(kScreenReport, kSubId, kKey), row.expected);
  }
}

TEST_F(ReportCounterTest, CountersOfOtherKeysStayApart) {
  AddReportCounter(0x8001E82, kSubId, kKey, 5);
  AddReportCounter(0x8001E85, kSubId, kKey, 7);
  AddReportCounter(0x8001E82, kSubId, kKey, 5);
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001E82, kSubId, kKey), (std::vector<BYTE>{0x00, 0x0A}));
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001E85, kSubId, kKey), (std::vector<BYTE>{0x00, 0x07}));

  const BYTE* data = nullptr;
  DWORD length = 0;
  EXPECT_FALSE(GetReportBuf(0x8001E88, kSubId, kKey, &data, &length));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(MakeReportId64(0x8001E82), 0x0100000008001E82ull);
}

// A set counter replaces whatever the key held, a value of another length too.
TEST_F(ReportCounterTest, ASetCounterReplacesTheStoredValueHighByteFirst) {
  struct Row {
    const char* name;
    std::optional<std::vector<BYTE>> stored;
    uint16_t value;
    std::vector<BYTE> expected;
  };
  const Row rows[] = {
      {"nothing stored", std::nullopt, 0x0102, {0x01, 0x02}},
      {"a counter", std::vector<BYTE>{0x00, 0x09}, 3, {0x00, 0x03}},
      {"3 bytes", std::vector<BYTE>{0x01, 0x02, 0x03}, 0xFFFF, {0xFF, 0xFF}},
      {"zero", std::vector<BYTE>{0x12, 0x34}, 0, {0x00, 0x00}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::infohub::Reset();
    if (row.stored) {
      ASSERT_TRUE(AddReportBuf(kScreenReport, kSubId, kKey, row.stored->data(), static_cast<DWORD>(row.stored->size())));
    }
    EXPECT_TRUE(SetReportCounter(kScreenReport, kSubId, kKey, row.value));
    EXPECT_EQ(sim::infohub::ReportBuf(kScreenReport, kSubId, kKey), row.expected);
    EXPECT_FALSE(sim::infohub::ReportBuf(kScreenReport, kSubId, 2).has_value());
  }
}

}  // namespace
