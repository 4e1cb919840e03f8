/*
 * Works out columns, gaps and rows at each change and answers position questions from the stored
 * results. The setters below store their inputs and end in UpdateRowCount, which runs Recompute
 * for columns and gaps and then derives the rows. The queries are const: they multiply by the
 * steps to place an index, and divide by them to find the slots of a point or rectangle. Zero
 * columns and zero steps are possible, so the divisions are guarded.
 */
#include "itemgrid/ItemGridLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Products of steps and counts are worked out in 64 bits and clamped, so a
// grid of extreme values gives saturated positions instead of wrapped ones.
int Clamp32(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The slot along one axis under an insert rule: 0 at or before the start,
// -1 with a zero step, else the quotient, plus 1 when the remainder is past
// the threshold.
int SlotAlong(int offset, int step, int threshold) {
  if (offset <= 0) return 0;
  if (step == 0) return -1;
  return offset / step + (offset % step > threshold ? 1 : 0);
}

}  // namespace

ItemGridLayout::ItemGridLayout() { UpdateRowCount(); }

int ItemGridLayout::GetColumnStep() const { return Clamp32(int64_t{m_cellWidth} + m_columnSpacing); }

int ItemGridLayout::GetRowStep() const { return Clamp32(int64_t{m_cellHeight} + m_rowSpacing); }

void ItemGridLayout::SetViewWidth(int width) {
  m_viewWidth = width;
  UpdateRowCount();
}

void ItemGridLayout::SetItemCount(int count) {
  m_itemCount = std::max(count, 0);
  UpdateRowCount();
}

void ItemGridLayout::SetMargins(const RECT& margins) {
  m_marginLeft = margins.left;
  m_marginTop = margins.top;
  m_marginRight = margins.right;
  m_marginBottom = margins.bottom;
  UpdateRowCount();
}

void ItemGridLayout::SetSpacing(const SIZE& spacing) {
  // Only the wanted gaps are stored here. Recompute derives the gaps in use from them, so
  // stretching never overwrites the request and a later width starts from it again.
  m_desiredColumnSpacing = spacing.cx;
  m_desiredRowSpacing = spacing.cy;
  UpdateRowCount();
}

void ItemGridLayout::SetFixedSpacing(bool fixed) {
  m_fixedSpacing = fixed;
  UpdateRowCount();
}

void ItemGridLayout::SetGrid(int viewWidth, int itemCount, const SIZE& cellSize, const RECT& margins,
                             const SIZE& spacing) {
  m_viewWidth = viewWidth;
  m_itemCount = std::max(itemCount, 0);
  // No other setter changes the cell size. All inputs are stored before columns are worked out, so
  // old and new values never mix.
  m_cellWidth = cellSize.cx;
  m_cellHeight = cellSize.cy;
  m_marginLeft = margins.left;
  m_marginTop = margins.top;
  m_marginRight = margins.right;
  m_marginBottom = margins.bottom;
  m_desiredColumnSpacing = spacing.cx;
  m_desiredRowSpacing = spacing.cy;
  UpdateRowCount();
}

void ItemGridLayout::Recompute() {
  const int64_t usable = int64_t{m_viewWidth} - m_marginRight - m_marginLeft;
  if (usable < 1) {
    // The spacing keeps its last values.
    m_columns = 1;
    return;
  }
  const int64_t wantedStep = int64_t{m_cellWidth} + m_desiredColumnSpacing;
  // Cell width and wanted gap can cancel out, as 76 and -76 do. UpdateRowCount and GetItemPos test
  // for zero columns before they divide.
  if (wantedStep == 0) {
    m_columns = 0;
    return;
  }
  m_columnSpacing = m_desiredColumnSpacing;
  m_rowSpacing = m_desiredRowSpacing;
  // A negative step (negative spacing asked for) fits one column, as a width
  // too narrow for two does.
  m_columns = std::max(Clamp32((usable + m_desiredColumnSpacing) / wantedStep), 1);
  // A single column has no gap, and leaving here also keeps the stretch below from dividing by
  // m_columns - 1 = 0.
  if (m_columns == 1) {
    m_columnSpacing = 0;
    return;
  }
  // No gap follows the last column, so one was added to the usable width above. Width 500 without
  // margins, with the default cell and gap, gives 536 / 112 = 4 columns, then (500 - 304) / 3 = 65
  // pixels of gap, with one pixel left at the right. A fixed spacing keeps 36.
  if (!m_fixedSpacing) {
    // The columns spread over the whole usable width.
    m_columnSpacing = Clamp32((usable - int64_t{m_columns} * m_cellWidth) / (m_columns - 1));
  }
}

void ItemGridLayout::UpdateRowCount() {
  // Rows depend on the columns, so these come first; Recompute called alone leaves m_rows as it
  // was.
  Recompute();
  if (m_itemCount > 0 && m_columns > 0) {
    m_rows = m_itemCount / m_columns + (m_itemCount % m_columns != 0 ? 1 : 0);
  } else {
    m_rows = 0;
  }
}

POINT ItemGridLayout::GetItemPos(int index) const {
  if (m_columns == 0 || index == 0) return POINT{m_marginLeft, m_marginTop};
  // With 4 columns, a gap of 65 and no margins, index 5 is row 1, column 1, at x = 141 and y =
  // 126.
  const int row = index / m_columns;
  const int column = index % m_columns;
  return POINT{Clamp32(int64_t{GetColumnStep()} * column + m_marginLeft),
               Clamp32(int64_t{GetRowStep()} * row + m_marginTop)};
}

RECT ItemGridLayout::GetItemRect(int index) const {
  const POINT pos = GetItemPos(index);
  return RECT{pos.x, pos.y, Clamp32(int64_t{pos.x} + m_cellWidth), Clamp32(int64_t{pos.y} + m_cellHeight)};
}

SIZE ItemGridLayout::GetContentSize() const {
  // Each row step includes a gap, but none follows the last row, so one is taken off: 3 rows of
  // 126 less 46 give 332. Without rows this can be negative, and a minimum height of 0 lifts it.
  const int64_t height = int64_t{GetRowStep()} * m_rows + m_marginTop + m_marginBottom - m_rowSpacing;
  return SIZE{m_viewWidth, std::max(Clamp32(height), m_minHeight)};
}

int ItemGridLayout::RawIndexFromPoint(POINT pt) const {
  if (pt.x < m_marginLeft || pt.x > int64_t{m_viewWidth} - m_marginRight) return -1;
  if (pt.y < m_marginTop || pt.y > int64_t{GetContentHeight()} - m_marginBottom) return -1;
  const int columnStep = GetColumnStep();
  const int rowStep = GetRowStep();
  if (columnStep == 0 || rowStep == 0) return -1;
  const int64_t dx = int64_t{pt.x} - m_marginLeft;
  const int64_t dy = int64_t{pt.y} - m_marginTop;
  int64_t column = dx / columnStep;
  int64_t row = dy / rowStep;
  const int64_t rx = dx % columnStep;
  const int64_t ry = dy % rowStep;
  // A point in a gap counts for the first column or row.
  if (rx < 0 || rx > int64_t{m_cellWidth} - 1) column = 0;
  if (ry < 0 || ry > int64_t{m_cellHeight} - 1) row = 0;
  return Clamp32(int64_t{m_columns} * row + column);
}

int ItemGridLayout::HitTest(POINT pt) const {
  const int index = RawIndexFromPoint(pt);
  // The raw index may lie past the last item, which the count test drops. A point in a gap was
  // sent to column or row 0, which the rectangle test drops: with a step of 141, x = 230 becomes
  // column 0, whose cell ends at 76.
  if (index < 0 || index >= m_itemCount) return -1;
  const RECT cell = GetItemRect(index);
  if (pt.x < cell.left || pt.x >= cell.right || pt.y < cell.top || pt.y >= cell.bottom) return -1;
  return index;
}

int ItemGridLayout::IndexFromPoint(POINT pt) const {
  // Taking off half a cell puts the boundary at the centre: with a step of 141, x = 38 gives
  // column 0 and 39 gives 1. Past the last centre in a row the column equals m_columns, which the
  // index below turns into the start of the next row.
  const int column = SlotAlong(Clamp32(int64_t{pt.x} - m_marginLeft - m_cellWidth / 2), GetColumnStep(), 0);
  const int row = SlotAlong(Clamp32(int64_t{pt.y} - m_marginTop - m_cellHeight), GetRowStep(), 0);
  if (column == -1 || row == -1) return -1;
  const int64_t index = int64_t{m_columns} * row + column;
  return index > m_itemCount ? m_itemCount : Clamp32(index);
}

int ItemGridLayout::InsertIndexFromPoint(POINT pt, bool* onIcon) const {
  bool on = false;
  int result = -1;
  const int column = SlotAlong(Clamp32(int64_t{pt.x} - m_marginLeft), GetColumnStep(), m_cellWidth);
  const int row = SlotAlong(Clamp32(int64_t{pt.y} - m_marginTop), GetRowStep(), m_cellHeight);
  // A zero step has no slots at all: no position rather than a negative one.
  if (column != -1 && row != -1) {
    const int64_t index = int64_t{m_columns} * row + column;
    if (index < m_itemCount) {
      on = IsPointOnIcon(pt);
      result = static_cast<int>(index);
    }
  }
  if (onIcon != nullptr) *onIcon = on;
  return result;
}

bool ItemGridLayout::IsPointOnIcon(POINT pt) const {
  const int columnStep = GetColumnStep();
  const int rowStep = GetRowStep();
  if (columnStep == 0 || rowStep == 0) return false;
  const int64_t dx = int64_t{pt.x} - m_marginLeft;
  const int64_t dy = int64_t{pt.y} - m_marginTop;
  if (dx <= 0 || dy <= 0) return false;
  const int64_t column = dx / columnStep;
  // Only the column is bounded; the row is not checked against the items, which
  // InsertIndexFromPoint does before it asks.
  if (column >= m_columns) return false;
  const int64_t rx = dx - column * columnStep;
  const int64_t ry = dy % rowStep;
  // The icon and caption area of a 76 by 80 cell.
  return rx >= 7 && rx <= 75 && ry >= 9 && ry <= 70;
}

void ItemGridLayout::GetCellSpanInRect(const RECT& rect, int* firstColumn, int* firstRow, int* lastColumn,
                                       int* lastRow) const {
  const int columnStep = GetColumnStep();
  const int rowStep = GetRowStep();
  if (columnStep == 0 || rowStep == 0) return;
  const int left = Clamp32(int64_t{rect.left} - m_marginLeft);
  const int top = Clamp32(int64_t{rect.top} - m_marginTop);
  const int right = Clamp32(int64_t{rect.right} - m_marginLeft);
  const int bottom = Clamp32(int64_t{rect.bottom} - m_marginTop);
  // A leading edge in a gap starts at the next slot.
  auto first = [](int edge, int step, int cell) {
    // With step 141 and cell width 76, a left edge at 76 still starts in column 0 and one at 100
    // in column 1.
    if (edge <= 0) return 0;
    return edge / step + (edge % step > cell ? 1 : 0);
  };
  // A trailing edge on a slot boundary ends in the slot before.
  auto last = [](int edge, int step) {
    if (edge <= 0) return 0;
    // With step 141, a right edge at 141 ends in column 0 and one at 142 in column 1.
    return edge / step - (edge % step > 0 ? 0 : 1);
  };
  if (firstColumn != nullptr) *firstColumn = first(left, columnStep, m_cellWidth);
  if (firstRow != nullptr) *firstRow = first(top, rowStep, m_cellHeight);
  if (lastColumn != nullptr) *lastColumn = last(right, columnStep);
  if (lastRow != nullptr) *lastRow = last(bottom, rowStep);
}

bool ItemGridLayout::InsideGrid(const RECT& rect) const {
  if (rect.right > m_viewWidth) return false;
  if (rect.right < m_marginLeft || rect.bottom < m_marginTop) return false;
  if (rect.left > int64_t{m_viewWidth} - m_marginRight) return false;
  if (rect.top > int64_t{GetContentHeight()} - m_marginBottom) return false;
  return true;
}

bool ItemGridLayout::GetIndexRangeInRect(const RECT& rect, int* first, int* last) const {
  if (!InsideGrid(rect)) return false;
  int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
  GetCellSpanInRect(rect, &firstColumn, &firstRow, &lastColumn, &lastRow);
  // A rectangle wholly inside a gap can give first greater than last, still with true.
  if (first != nullptr) *first = Clamp32(int64_t{m_columns} * firstRow + firstColumn);
  if (last != nullptr) *last = Clamp32(int64_t{m_columns} * lastRow + lastColumn);
  return true;
}

void ItemGridLayout::GetItemsInRect(const RECT& rect, std::vector<int>* indices) const {
  if (indices == nullptr || !InsideGrid(rect)) return;
  int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
  GetCellSpanInRect(rect, &firstColumn, &firstRow, &lastColumn, &lastRow);
  if (lastColumn >= m_columns) lastColumn = m_columns - 1;
  // A rectangle from 80 to 130 lies between columns: first is 1, last is 0, and nothing is
  // appended.
  if (firstColumn >= m_columns || firstColumn > lastColumn || firstRow > lastRow) return;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      indices->push_back(Clamp32(int64_t{m_columns} * row + column));
    }
  }
}
