// The grid arithmetic: columns, gaps, rows and content height, and the point
// and rectangle queries, over the default 76 by 80 cell.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "itemgrid/ItemGridLayout.h"

namespace {

std::string Row(int line) { return "row at line " + std::to_string(line); }

ItemGridLayout Grid(int width, int count, RECT margins = {}, bool fixed = false) {
  ItemGridLayout grid;
  grid.SetMargins(margins);
  grid.SetFixedSpacing(fixed);
  grid.SetViewWidth(width);
  grid.SetItemCount(count);
  return grid;
}

TEST(ItemGridLayoutTest, ANewLayoutHasOneColumnNoRowsAndTheMinimumHeight) {
  ItemGridLayout grid;
  EXPECT_EQ(grid.GetColumns(), 1);
  EXPECT_EQ(grid.GetRows(), 0);
  EXPECT_EQ(grid.GetSpacing().cx, 36);
  EXPECT_EQ(grid.GetSpacing().cy, 46);
  EXPECT_EQ(grid.GetContentHeight(), 0);
  grid.SetMinHeight(300);
  EXPECT_EQ(grid.GetContentHeight(), 300);
}

TEST(ItemGridLayoutTest, ColumnsSpacingRowsAndContentHeight) {
  struct Case {
    int line;
    int width;
    int count;
    RECT margins;
    bool fixed;
    int columns, columnGap, rows, height;
  };
  const Case cases[] = {
      // Width 1000 fits 9 columns; the gap stretches to 39.
      {__LINE__, 1000, 10, {}, false, 9, 39, 2, 2 * 126 - 46},
      {__LINE__, 1000, 9, {}, false, 9, 39, 1, 80},
      {__LINE__, 1000, 0, {}, false, 9, 39, 0, 0},
      // One column: no gap, also with fixed spacing.
      {__LINE__, 76, 3, {}, false, 1, 0, 3, 3 * 126 - 46},
      {__LINE__, 76, 3, {}, true, 1, 0, 3, 3 * 126 - 46},
      {__LINE__, 40, 2, {}, false, 1, 0, 2, 206},
      // No usable width: one column, the gap left as it was.
      {__LINE__, 0, 2, {}, false, 1, 36, 2, 206},
      {__LINE__, 100, 2, {60, 0, 40, 0}, false, 1, 36, 2, 206},
      // Fixed spacing keeps the asked-for gap and leaves the width unfilled.
      {__LINE__, 1000, 10, {}, true, 9, 36, 2, 206},
      // Margins narrow the usable width and add to the height.
      {__LINE__, 1000, 10, {20, 10, 20, 30}, false, 8, 50, 2, 206 + 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Row(c.line));
    ItemGridLayout grid = Grid(c.width, c.count, c.margins, c.fixed);
    EXPECT_EQ(grid.GetColumns(), c.columns);
    EXPECT_EQ(grid.GetSpacing().cx, c.columnGap);
    EXPECT_EQ(grid.GetRows(), c.rows);
    EXPECT_EQ(grid.GetContentHeight(), c.height);
  }
}

TEST(ItemGridLayoutTest, ZeroStepsAndNegativeCounts) {
  ItemGridLayout grid;
  grid.SetGrid(500, -4, SIZE{0, 0}, RECT{}, SIZE{0, 0});
  EXPECT_EQ(grid.GetItemCount(), 0);
  EXPECT_EQ(grid.GetColumns(), 0);
  EXPECT_EQ(grid.GetRows(), 0);
  // One column of empty cells without gaps: both steps are 0, and every
  // query that divides by a step answers nothing instead of faulting.
  grid.SetGrid(5, 3, SIZE{0, 0}, RECT{}, SIZE{10, 0});
  ASSERT_EQ(grid.GetColumns(), 1);
  ASSERT_EQ(grid.GetColumnStep(), 0);
  ASSERT_EQ(grid.GetRowStep(), 0);
  EXPECT_EQ(grid.RawIndexFromPoint(POINT{0, 0}), -1);
  EXPECT_EQ(grid.HitTest(POINT{0, 0}), -1);
  EXPECT_EQ(grid.IndexFromPoint(POINT{10, 10}), -1);
  bool onIcon = true;
  EXPECT_EQ(grid.InsertIndexFromPoint(POINT{10, 10}, &onIcon), -1);
  EXPECT_FALSE(onIcon);
  EXPECT_FALSE(grid.IsPointOnIcon(POINT{10, 10}));
  int first = 7, last = 7;
  EXPECT_TRUE(grid.GetIndexRangeInRect(RECT{0, 0, 5, 0}, &first, &last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(grid.GetItemPos(2).x, 0);
}

TEST(ItemGridLayoutTest, CellCorners) {
  ItemGridLayout grid = Grid(1000, 20, RECT{10, 20, 0, 0});
  EXPECT_EQ(grid.GetItemPos(0).x, 10);
  EXPECT_EQ(grid.GetItemPos(0).y, 20);
  EXPECT_EQ(grid.GetItemPos(1).x, 10 + 114);
  EXPECT_EQ(grid.GetItemPos(9).x, 10);
  EXPECT_EQ(grid.GetItemPos(9).y, 20 + 126);
  const RECT cell = grid.GetItemRect(10);
  EXPECT_EQ(cell.left, 124);
  EXPECT_EQ(cell.right, 200);
  EXPECT_EQ(cell.bottom, 146 + 80);
}

TEST(ItemGridLayoutTest, HitTest) {
  // No margins, width 1000: columns every 115 pixels, rows every 126.
  ItemGridLayout grid = Grid(1000, 11);
  struct Case {
    int line;
    POINT pt;
    int index;
  };
  const Case cases[] = {
      {__LINE__, {0, 0}, 0},
      {__LINE__, {75, 79}, 0},
      {__LINE__, {76, 10}, -1},    // right edge is outside
      {__LINE__, {10, 80}, -1},    // bottom edge is outside
      {__LINE__, {100, 10}, -1},   // column gap
      {__LINE__, {10, 100}, -1},   // row gap
      {__LINE__, {115, 126}, 10},  // second row, second column
      {__LINE__, {230, 126}, -1},  // an empty slot after the last item
      {__LINE__, {-1, 10}, -1},    // left of the grid
      {__LINE__, {1001, 10}, -1},  // right of the view
      {__LINE__, {10, 207}, -1},   // below the content
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Row(c.line));
    EXPECT_EQ(grid.HitTest(c.pt), c.index);
  }
  // Margins: the left margin itself is outside the cells.
  ItemGridLayout framed = Grid(1000, 11, RECT{30, 30, 30, 30});
  EXPECT_EQ(framed.HitTest(POINT{29, 40}), -1);
  EXPECT_EQ(framed.HitTest(POINT{30, 30}), 0);
}

TEST(ItemGridLayoutTest, RawIndexCountsGapsForTheFirstColumnOrRow) {
  ItemGridLayout grid = Grid(1000, 11);
  EXPECT_EQ(grid.RawIndexFromPoint(POINT{120, 10}), 1);
  EXPECT_EQ(grid.RawIndexFromPoint(POINT{100, 10}), 0);   // column gap: column 0
  EXPECT_EQ(grid.RawIndexFromPoint(POINT{120, 100}), 1);  // row gap: row 0
  EXPECT_EQ(grid.RawIndexFromPoint(POINT{240, 130}), 11); // not limited to the count
}

TEST(ItemGridLayoutTest, InsertPositions) {
  // Cell 76 by 80 with gaps 39 by 46: a boundary at each cell's centre and
  // bottom edge.
  ItemGridLayout grid = Grid(1000, 30);
  ASSERT_EQ(grid.GetSpacing().cx, 39);
  struct Case {
    int line;
    POINT pt;
    int index;
  };
  const Case cases[] = {
      {__LINE__, {38, 0}, 0},   {__LINE__, {39, 0}, 1},   {__LINE__, {153, 0}, 1},
      {__LINE__, {154, 0}, 2},  {__LINE__, {0, 80}, 0},   {__LINE__, {0, 81}, 9},
      {__LINE__, {0, 206}, 9},  {__LINE__, {0, 207}, 18}, {__LINE__, {0, 5000}, 30},  // past the end: append
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Row(c.line));
    EXPECT_EQ(grid.IndexFromPoint(c.pt), c.index);
  }
}

TEST(ItemGridLayoutTest, MirrorInsertPositionsAndIcons) {
  ItemGridLayout grid = Grid(1000, 12);
  struct Case {
    int line;
    POINT pt;
    int index;
    bool onIcon;
  };
  const Case cases[] = {
      {__LINE__, {0, 0}, 0, false},    // at the corner: not on the icon
      {__LINE__, {40, 40}, 0, true},   // on the first icon
      {__LINE__, {76, 40}, 0, false},  // the cell's last column: still its slot, off the icon
      {__LINE__, {77, 40}, 1, false},  // the gap after a cell counts for the next
      {__LINE__, {120, 40}, 1, false},  // the next slot's left edge, before its icon
      {__LINE__, {125, 40}, 1, true},
      {__LINE__, {40, 127}, 9, false},
      {__LINE__, {150, 140}, 10, true},
      {__LINE__, {300, 140}, 11, true},
      {__LINE__, {400, 140}, -1, false},  // past the last item
      {__LINE__, {40, 5000}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Row(c.line));
    bool onIcon = !c.onIcon;
    EXPECT_EQ(grid.InsertIndexFromPoint(c.pt, &onIcon), c.index);
    EXPECT_EQ(onIcon, c.onIcon);
  }
}

TEST(ItemGridLayoutTest, IconBounds) {
  ItemGridLayout grid = Grid(1000, 12);
  struct Case {
    int line;
    POINT pt;
    bool on;
  };
  const Case cases[] = {
      {__LINE__, {7, 9}, true},      {__LINE__, {75, 70}, true},   {__LINE__, {6, 9}, false},
      {__LINE__, {7, 8}, false},     {__LINE__, {76, 40}, false},  {__LINE__, {40, 71}, false},
      {__LINE__, {115 + 7, 9}, true}, {__LINE__, {40, 126 + 9}, true}, {__LINE__, {0, 40}, false},
      {__LINE__, {9 * 115 + 10, 40}, false},  // past the last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Row(c.line));
    EXPECT_EQ(grid.IsPointOnIcon(c.pt), c.on);
  }
}

TEST(ItemGridLayoutTest, ItemsInRectangles) {
  ItemGridLayout grid = Grid(1000, 30);  // 9 columns, 4 rows
  struct Case {
    int line;
    RECT rect;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {__LINE__, {0, 0, 10, 10}, {0}},
      {__LINE__, {10, 10, 130, 20}, {0, 1}},
      // A left edge in a gap starts at the next column; a right edge on a
      // column boundary ends in the column before.
      {__LINE__, {80, 10, 230, 20}, {1}},
      {__LINE__, {80, 10, 231, 20}, {1, 2}},
      {__LINE__, {10, 10, 20, 130}, {0, 9}},
      // Reaching past the last column selects up to the last one.
      {__LINE__, {930, 10, 1000, 20}, {8}},
      // Right of the view: nothing.
      {__LINE__, {930, 10, 1001, 20}, {}},
      // Above and left of the grid, below the content: nothing.
      {__LINE__, {-20, -20, -1, -1}, {}},
      {__LINE__, {0, 600, 100, 700}, {}},
      // Slots past the last item are listed too.
      {__LINE__, {0, 380, 240, 390}, {27, 28, 29}},
      {__LINE__, {0, 390, 1000, 400}, {27, 28, 29, 30, 31, 32, 33, 34, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Row(c.line));
    std::vector<int> indices;
    grid.GetItemsInRect(c.rect, &indices);
    EXPECT_EQ(indices, c.indices);
  }
  // With a right margin the last column ends short of the view: a band
  // reaching into the margin stops at the last column.
  ItemGridLayout narrow = Grid(1000, 30, RECT{0, 0, 100, 0});
  ASSERT_EQ(narrow.GetColumns(), 8);
  std::vector<int> indices;
  narrow.GetItemsInRect(RECT{850, 10, 1000, 20}, &indices);
  EXPECT_EQ(indices, std::vector<int>{7});

  int first = -1, last = -1;
  EXPECT_TRUE(grid.GetIndexRangeInRect(RECT{10, 10, 130, 130}, &first, &last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 10);
  EXPECT_FALSE(grid.GetIndexRangeInRect(RECT{10, 10, 1001, 130}, &first, &last));
}

TEST(ItemGridLayoutTest, ExtremeValuesSaturateInsteadOfWrapping) {
  ItemGridLayout grid;
  grid.SetGrid(INT_MAX, INT_MAX, SIZE{76, 80}, RECT{INT_MIN, 0, 0, 0}, SIZE{INT_MAX, 46});
  EXPECT_GE(grid.GetColumns(), 1);
  EXPECT_GE(grid.GetItemPos(INT_MAX - 1).y, 0);
  EXPECT_GE(grid.GetContentHeight(), 0);
}

}  // namespace
