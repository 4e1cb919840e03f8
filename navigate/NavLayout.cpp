/*
 * Works out the navigation page's panel and caption widths from the screen width and reduces a
 * grid's columns and rows until they fit an area.
 */
#include "navigate/NavLayout.h"

#include <algorithm>

#include "core/DesktopMetrics.h"
#include "core/Log.h"

NavPanelSize NavPanelWidth(int32_t width, int32_t height) {
  const LONG screen = GetScreenWidth();
  int32_t content = 0;
  if (screen <= 1024) {
    content = 841;
  } else if (screen >= 1280) {
    content = 987;
  } else {
    // The factor is 841 / 1024, applied to the given width: 1200 gives 985.
    content = static_cast<int32_t>(width * 0.8212890625);
  }
  return {std::min(content, width), height};
}

int32_t NavCaptionWidth() {
  const LONG screen = GetScreenWidth();
  if (screen <= 1024) return 104;
  if (screen >= 1440) return 125;
  return static_cast<int32_t>(screen / 1024.0 * 104);
}

void FitNavGrid(int32_t areaWidth, int32_t areaHeight, int32_t cellWidth, int32_t cellHeight, int32_t minGap,
                int32_t maxGap, NavGridGap& gap, NavGridCounts& counts) {
  int32_t cols = std::max(counts.cols, 1);
  int32_t gx = 0;
  if (cols > 1) {
    int32_t rest = areaWidth - cellWidth * cols;
    // The gap is per side, hence the halving. For width 737 and cells of 91, 8 columns leave 9 and
    // a gap of 0; 7 leave 100, so 100 / 6 / 2 is 8.
    gx = (rest / (cols - 1)) / 2;
    while (gx <= minGap && cols > 1) {
      rest += cellWidth;
      --cols;
      // A single column has no neighbour to keep a distance from.
      gx = cols > 1 ? (rest / (cols - 1)) / 2 : 0;
    }
  }
  gx = std::clamp(gx, 0, std::max(maxGap, 0));

  int32_t rows = counts.rows;
  const int32_t step = 2 * gap.y + cellHeight;
  // No gap follows the last row: 5 rows with step 31 and gap 3 take 149, and a height of 100 cuts
  // them to 3, which take 87.
  int32_t total = step * rows - 2 * gap.y;
  // Ends also when a row takes no height: rows only go down to 1.
  while (total > areaHeight && rows > 1) {
    total -= step;
    --rows;
  }
  if (rows <= 0) rows = 1;

  gap.x = gx;
  counts.cols = cols;
  counts.rows = rows;
  LogWrite(u"NavLayout", __LINE__, u"FitNavGrid", 3, u"NavigatePage", u"row:%d, col:%d", rows, cols);
}
