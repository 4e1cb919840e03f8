// The navigation screen's content width, caption column and grid fitting,
// as tables over the screen width.
#include "navigate/NavLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/PlatformFixture.h"
#include "winapi/desktop_sim.h"

namespace {

// The layout functions take no screen width as an argument but read it from the desktop, so the
// tests need the simulated platform and set its size before each call.
class NavLayoutTest : public pandrel::test::PlatformFixture {};

TEST_F(NavLayoutTest, PanelWidthFollowsTheScreen) {
  struct Row {
    int screen, width, expected;
  };
  const std::vector<Row> rows = {
      {1024, 800, 800}, {1024, 900, 841}, {1366, 1300, 987}, {1280, 1280, 987},
      // Between 1024 and 1280 the width itself is scaled: 1279 gives more than 1280.
      {1279, 1280, 1051}, {1152, 1009, 828}, {1920, 900, 900},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "screen " << row.screen << " width " << row.width);
    sim::desktop::SetScreenSize(row.screen, 768);
    // The height plays no part in the calculation and must come back as it went in.
    const NavPanelSize size = NavPanelWidth(row.width, 333);
    EXPECT_EQ(size.cx, row.expected);
    EXPECT_EQ(size.cy, 333);
  }
}

TEST_F(NavLayoutTest, CaptionWidthFollowsTheScreen) {
  // From 1024 to 1439 the values agree with screen * 130 / 1280 rounded down: 1070 gives 108.67,
  // so 108. Below that the width stays at 104, and at 1440 it drops from 146 to 125.
  const std::vector<std::pair<int, int>> rows = {{800, 104}, {1024, 104}, {1070, 108}, {1280, 130},
                                                 {1439, 146}, {1440, 125}, {1600, 125}};
  for (const auto& [screen, expected] : rows) {
    SCOPED_TRACE(screen);
    sim::desktop::SetScreenSize(screen, 768);
    EXPECT_EQ(NavCaptionWidth(), expected);
  }
}

TEST_F(NavLayoutTest, FitNavGridKeepsAtLeastOneColumnAndRowAndAGapWithinItsBounds) {
  struct Row {
    const char* name;
    int width, height, cellWidth, cellHeight, cols, rows, gapY;
    int expectedGap, expectedCols, expectedRows;
  };
  // The expected gaps agree with the width left over, divided by twice the number of spaces
  // between columns: 500 - 6 * 74 = 56, and 56 / 10 gives 5. At width 440 six columns need 444, so
  // one goes, and 70 / 8 gives 8. With a single column there is no space to divide by, and the gap
  // is 0.
  const std::vector<Row> rows = {
      {"wide enough", 500, 200, 74, 78, 6, 2, 10, 5, 6, 2},
      {"one column goes", 440, 200, 74, 78, 6, 2, 10, 8, 5, 2},
      {"rows shrink to one", 500, 170, 74, 78, 6, 3, 10, 5, 6, 1},
      {"gap capped", 2000, 200, 74, 78, 6, 2, 10, 50, 6, 2},
      {"icon grid at 1280", 987, 500, 74, 78, 12, 2, 10, 4, 12, 2},
      {"icon grid at 1024", 841, 500, 74, 78, 12, 2, 10, 1, 11, 2},
      {"links at 1024", 737, 500, 91, 25, 8, 4, 3, 8, 7, 4},
      // Degenerate entries.
      {"one column on entry", 500, 200, 74, 78, 1, 2, 10, 0, 1, 2},
      {"no column on entry", 500, 200, 74, 78, 0, 2, 10, 0, 1, 2},
      {"zero width", 0, 0, 74, 78, 12, 2, 10, 0, 1, 1},
      {"tiny width", 3, 200, 74, 78, 12, 2, 10, 0, 1, 2},
      {"zero cell size", 0, 0, 0, 0, 5, 3, 0, 0, 1, 3},
      {"zero cell height and gap, negative height", 500, -5, 74, 0, 6, 4, 0, 5, 6, 1},
      {"no rows on entry", 500, 200, 74, 78, 6, 0, 10, 5, 6, 1},
      {"negative rows on entry", 500, 200, 74, 78, 6, -3, 10, 5, 6, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The gap starts at -7, outside the bounds, so a row expecting 0 also proves that it was
    // written.
    NavGridGap gap{-7, row.gapY};
    NavGridCounts counts{row.cols, row.rows};
    // The 0 and 50 bound the horizontal gap. Gap and counts are changed in place, while gap.y is
    // only read.
    FitNavGrid(row.width, row.height, row.cellWidth, row.cellHeight, 0, 50, gap, counts);
    EXPECT_EQ(gap.x, row.expectedGap);
    EXPECT_EQ(gap.y, row.gapY);
    EXPECT_EQ(counts.cols, row.expectedCols);
    EXPECT_EQ(counts.rows, row.expectedRows);
  }
}

}  // namespace
