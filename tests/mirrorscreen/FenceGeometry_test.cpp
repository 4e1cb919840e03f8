// A fence's arithmetic: the snap table beside other fences, the first zone
// winning, the clamp that keeps a dropped fence reachable, the screen cell.
#include <gtest/gtest.h>

#include "mirrorscreen/FenceGeometry.h"

namespace {

using namespace FenceGeometry;

// BuildSnapTargets gives each neighbour four targets in a fixed order: right, left, below, above.
// Index 6 is therefore the second fence's third target.
TEST(FenceGeometryTest, TheSnapTableHasFourTargetsPerFenceInOrder) {
  const POINT grab{40, 12};
  const SIZE size{300, 400};
  const std::vector<Neighbour> others = {{RECT{100, 100, 400, 500}, false}, {RECT{600, 50, 900, 450}, true}};
  const auto targets = BuildSnapTargets(grab, size, others);
  ASSERT_EQ(8u, targets.size());
  struct Row {
    const char* name;
    size_t index;
    POINT zoneTopLeft;
    POINT position;
  };
  // Right of the open fence the frame would stand at 400 + 5 = 405, 100. Held at 40, 12, the
  // cursor is then at 445, 112, the middle of the zone that starts at 430, 97. Below the folded
  // fence the distance counts from its top, 50 + 42 = 92, not from its bottom at 450.
  const std::vector<Row> rows = {
      {"right of it", 0, {400 - 10 + 40, 100 - 15 + 12}, {405, 100}},
      {"left of it", 1, {100 - 300 - 20 + 40, 100 - 15 + 12}, {100 - 300 - 5, 100}},
      {"below it", 2, {100 - 15 + 40, 500 - 10 + 12}, {100, 505}},
      {"above it", 3, {100 - 15 + 40, 100 - 400 - 20 + 12}, {100, 100 - 400 - 5}},
      {"below a folded one", 6, {600 - 15 + 40, 50 + 22 + 12}, {600, 50 + 42}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SnapTarget& t = targets[row.index];
    EXPECT_EQ(row.zoneTopLeft.x, t.zone.left);
    EXPECT_EQ(row.zoneTopLeft.y, t.zone.top);
    EXPECT_EQ(30, t.zone.right - t.zone.left);
    EXPECT_EQ(30, t.zone.bottom - t.zone.top);
    EXPECT_EQ(row.position.x, t.position.x);
    EXPECT_EQ(row.position.y, t.position.y);
  }
}

TEST(FenceGeometryTest, TheFirstZoneHoldingTheCursorWins) {
  const std::vector<SnapTarget> targets = {{RECT{0, 0, 30, 30}, POINT{1, 1}}, {RECT{10, 10, 40, 40}, POINT{2, 2}}};
  struct Row {
    const char* name;
    POINT cursor;
    std::optional<POINT> snap;
  };
  // A zone's right edge is exclusive: x = 30 is already outside the first zone, and y = 5 is above
  // the second.
  const std::vector<Row> rows = {
      {"in both", {15, 15}, POINT{1, 1}},
      {"in the second only", {35, 35}, POINT{2, 2}},
      {"on the first's far edge", {30, 5}, std::nullopt},
      {"outside", {100, 100}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto snap = FindSnap(targets, row.cursor);
    // The test stops here on a mismatch, because the comparison below dereferences both optionals.
    ASSERT_EQ(row.snap.has_value(), snap.has_value());
    if (snap) {
      EXPECT_EQ(row.snap->x, snap->x);
      EXPECT_EQ(row.snap->y, snap->y);
    }
  }
}

TEST(FenceGeometryTest, ADroppedFenceIsKeptOnTheScreenOnEachAxis) {
  const SIZE screen{1920, 1040};
  struct Row {
    const char* name;
    RECT frame;
    POINT expected;  // the frame's new top-left (parent = screen)
  };
  // A strip of the fence stays in reach: 20 pixels at the left and right, so 1950 becomes 1920 -
  // 20 and a right edge at 5 becomes 20, and 10 pixels at the top. Downwards the limit is the
  // screen height itself, 1040. Each axis is clamped without regard to the other.
  const std::vector<Row> rows = {
      {"past the right edge", {1950, 100, 2250, 500}, {1900, 100}},
      {"right edge at 5", {-295, 100, 5, 500}, {-280, 100}},
      {"bottom at 4", {100, -396, 400, 4}, {100, -390}},
      {"below the screen", {100, 1100, 400, 1500}, {100, 1040}},
      {"past the right and the bottom", {1950, 1100, 2250, 1500}, {1900, 1040}},
      {"on the screen", {100, 100, 400, 500}, {100, 100}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The frame's own corner is passed as its parent position, so both coordinate systems
    // coincide.
    const POINT at = ClampToScreen(row.frame, POINT{row.frame.left, row.frame.top}, screen);
    EXPECT_EQ(row.expected.x, at.x);
    EXPECT_EQ(row.expected.y, at.y);
  }
}

TEST(FenceGeometryTest, TheScreenCellOfTheTopLeftCorner) {
  const SIZE screen{1920, 1080};
  struct Row {
    const char* name;
    POINT corner;
    UINT32 cell;
  };
  // Cells count along the rows from 1 at the top left to 9; a corner outside the screen gives 0,
  // as does y = 1080, one past the last line.
  const std::vector<Row> rows = {
      {"top left", {0, 0}, 1},          {"top right", {1919, 0}, 3},   {"centre", {960, 540}, 5},
      {"bottom left", {0, 1079}, 7},    {"bottom right", {1919, 1079}, 9}, {"off the screen", {-1, 10}, 0},
      {"below the screen", {10, 1080}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.cell, ScreenCell(row.corner, screen));
  }
}

}  // namespace
