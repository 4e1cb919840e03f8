// The guide's reports by occasion and page, and the dwell seconds counted
// once per page in the platform's report buffer.
#include "instructor/GuideReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"

namespace {

using GuideReports::Occasion;

// Checks which button report GuideReports sends for an occasion and a state, and how it adds up
// the time spent on pages. Both tests go through a table and read the results back from the
// simulated InfoHub, where reports and counters pile up within a test.
class GuideReportsTest : public pandrel::test::PlatformFixture {};

TEST_F(GuideReportsTest, ReportsByOccasionAndPage) {
  struct Row {
    Occasion occasion;
    int state;
    const char* report;  // null: none
  };
  // States 1 to 3 have a report for every occasion. The rows with null cover states outside that
  // range, among them 0 and -1, for which nothing may be sent.
  const std::vector<Row> rows = {
      {Occasion::PageShown, 1, "0x8001e13"}, {Occasion::PageShown, 2, "0x8001e21"},
      {Occasion::PageShown, 3, "0x8001e1a"}, {Occasion::PageShown, 4, nullptr},
      {Occasion::Continue, 1, "0x8001e12"},  {Occasion::Continue, 2, "0x8001e1f"},
      {Occasion::Continue, 3, "0x8001e19"},  {Occasion::Exit, 1, "0x8001e11"},
      {Occasion::Exit, 2, "0x8001e1e"},      {Occasion::Exit, 3, "0x8001e18"},
      {Occasion::Return, 1, "0x8001e16"},    {Occasion::Return, 2, "0x8001e23"},
      {Occasion::Return, 3, "0x8001e1d"},    {Occasion::Finish, 1, "0x8001e15"},
      {Occasion::Finish, 2, "0x8001e22"},    {Occasion::Finish, 3, "0x8001e1c"},
      {Occasion::Exit, 5, nullptr},          {Occasion::Return, -1, nullptr},
      {Occasion::Finish, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.occasion)) + " state " + std::to_string(row.state));
    // Reports of earlier rows are still in the list, so each row is judged by how much the list
    // grows.
    const size_t before = sim::infohub::ButtonReports().size();
    GuideReports::Send(row.occasion, row.state);
    const auto after = sim::infohub::ButtonReports();
    if (row.report) {
      ASSERT_EQ(after.size(), before + 1);
      EXPECT_EQ(after.back(), row.report);
    } else {
      EXPECT_EQ(after.size(), before);
    }
  }
}

TEST_F(GuideReportsTest, DwellSecondsAddUpPerPage) {
  struct Row {
    int state;
    DWORD start;
    DWORD now;
  };
  // Page 1 twice (2.9 s and 4 s: 2 + 4), page 3 once across a tick wrap,
  // page 4 and the exit page never.
  const std::vector<Row> rows = {
      {1, 1000, 3900}, {1, 5000, 9000}, {3, 0xFFFFF000u, 0x00001000u}, {4, 0, 60000}, {5, 0, 60000},
  };
  for (const Row& row : rows) GuideReports::AddDwell(row.state, row.start, row.now);
  // A counter is stored as two bytes, high byte first, so 6 is read from {0, 6}. The result -1
  // means that no entry exists, which differs from a stored 0.
  auto value = [](DWORD counter) -> int {
    const auto bytes = sim::infohub::ReportBuf(counter, 0x1000000, 1);
    if (!bytes || bytes->size() != 2) return -1;
    return ((*bytes)[0] << 8) | (*bytes)[1];
  };
  EXPECT_EQ(value(GuideReports::DwellCounterOf(1)), 6);
  // The unsigned difference holds across the wrap: 0x00001000 - 0xFFFFF000 is 0x2000, or 8192 ms,
  // which counts as 8 seconds.
  EXPECT_EQ(value(GuideReports::DwellCounterOf(3)), 8);
  EXPECT_EQ(value(GuideReports::DwellCounterOf(2)), -1);
  // A counter of 0 means that the state has none, so the 60 seconds given for states 4 and 5 are
  // not counted under any page.
  EXPECT_EQ(GuideReports::DwellCounterOf(4), 0u);
  EXPECT_EQ(GuideReports::DwellCounterOf(5), 0u);
}

}  // namespace
