// Free functions of the navigation screen: the width of its content for the
// screen's size, the caption column of the link rows, and the fitting of a
// grid of equal cells into an area. None holds state.
#pragma once

#include <cstdint>

// (content width, height).
struct NavPanelSize {
  int32_t cx = 0;
  int32_t cy = 0;
};

// Half the space between two neighbouring cells, across and down.
struct NavGridGap {
  int32_t x = 0;
  int32_t y = 0;
};

struct NavGridCounts {
  int32_t cols = 0;
  int32_t rows = 0;
};

// The content is 841 wide on screens up to 1024, 987 from 1280 up and
// w x 841/1024 in between, never wider than w.
NavPanelSize NavPanelWidth(int32_t width, int32_t height);

// 104 up to 1024, 125 from 1440 up, S / 1024 x 104 in between.
int32_t NavCaptionWidth();

// Drops columns until neighbouring cells lie more than 2 x minGap apart and
// caps the half-gap at maxGap; drops rows until they fit the height (gap.y
// comes in). Always leaves at least one column and one row and a half-gap
// from 0 to maxGap, whatever the area and cells: one column has half-gap 0.
void FitNavGrid(int32_t areaWidth, int32_t areaHeight, int32_t cellWidth, int32_t cellHeight, int32_t minGap,
                int32_t maxGap, NavGridGap& gap, NavGridCounts& counts);
