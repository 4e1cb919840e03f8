// ItemGridLayout: the geometry of one icon grid. From the view width, the
// margins, the cell size, the wanted spacing and the item count it works out
// the columns, the gaps, the rows and the content height, and converts
// between item indices, cell corners, points and rectangles. It holds no
// cells and no window; the item list control owns one and asks it every
// geometric question (placing, hit tests, drop positions, rubber bands,
// scrolling).
//
// Values are signed 32-bit pixels or counts in the list element's own
// coordinates. Divisions truncate toward zero and remainders take the sign of
// the dividend. Every query is constant-time arithmetic except
// GetItemsInRect, which is linear in what it returns; none allocates.
#pragma once

#include <vector>

#include "winapi/types.h"

class ItemGridLayout {
 public:
  static constexpr int kDefaultCellWidth = 76;
  static constexpr int kDefaultCellHeight = 80;
  static constexpr int kDefaultColumnSpacing = 36;
  static constexpr int kDefaultRowSpacing = 46;

  ItemGridLayout();

  // Each setter stores its value and recomputes columns and rows.
  void SetViewWidth(int width);
  // A negative count is stored as 0.
  void SetItemCount(int count);
  void SetMargins(const RECT& margins);
  // The spacing asked for; the column gap in use is stretched to fill the
  // width unless the spacing is fixed.
  void SetSpacing(const SIZE& spacing);
  void SetFixedSpacing(bool fixed);
  // The content is never reported lower than this; needs no recomputation.
  void SetMinHeight(int height) { m_minHeight = height; }
  // The whole grid at once, then one recomputation.
  void SetGrid(int viewWidth, int itemCount, const SIZE& cellSize, const RECT& margins, const SIZE& spacing);

  // Columns and spacing.
  void Recompute();
  // Recompute, then rows.
  void UpdateRowCount();

  // The top-left corner of the cell at an index.
  POINT GetItemPos(int index) const;
  // That corner extended by the cell size.
  RECT GetItemRect(int index) const;
  // The size the list element must have.
  SIZE GetContentSize() const;
  int GetContentHeight() const { return GetContentSize().cy; }

  // The slot under a point, not limited to the item count; a point in a gap
  // counts for column or row 0. -1 outside the margins or with a zero step.
  int RawIndexFromPoint(POINT pt) const;
  // The cell under a point (left and top edges inside, right and bottom
  // outside), or -1.
  int HitTest(POINT pt) const;
  // The insert position for a drop: the boundary between two positions is a
  // cell's centre horizontally and its bottom edge vertically. Past the end
  // it is the item count; -1 with a zero step.
  int IndexFromPoint(POINT pt) const;
  // The mirror grids' insert position: a gap after a cell counts for the
  // next slot; -1 past the last item (or with a zero step). onIcon tells
  // whether the point lies on a cell's icon and caption.
  int InsertIndexFromPoint(POINT pt, bool* onIcon) const;
  // Whether a point lies on the icon and caption area of a slot.
  bool IsPointOnIcon(POINT pt) const;
  // The columns and rows a rectangle touches; left as they are with a zero
  // step.
  void GetCellSpanInRect(const RECT& rect, int* firstColumn, int* firstRow, int* lastColumn, int* lastRow) const;
  // The first and last slot a rectangle touches, not limited to the items or
  // the last column; false for a rectangle outside the grid or reaching
  // right of the view.
  bool GetIndexRangeInRect(const RECT& rect, int* first, int* last) const;
  // Appends every slot a rectangle touches, row by row, up to the last
  // column; slots past the last item too (callers drop them).
  void GetItemsInRect(const RECT& rect, std::vector<int>* indices) const;

  int GetViewWidth() const { return m_viewWidth; }
  int GetMinHeight() const { return m_minHeight; }
  int GetItemCount() const { return m_itemCount; }
  SIZE GetCellSize() const { return SIZE{m_cellWidth, m_cellHeight}; }
  RECT GetMargins() const { return RECT{m_marginLeft, m_marginTop, m_marginRight, m_marginBottom}; }
  // The gaps in use.
  SIZE GetSpacing() const { return SIZE{m_columnSpacing, m_rowSpacing}; }
  SIZE GetDesiredSpacing() const { return SIZE{m_desiredColumnSpacing, m_desiredRowSpacing}; }
  bool IsFixedSpacing() const { return m_fixedSpacing; }
  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  // Cell size plus gap in use (saturated).
  int GetColumnStep() const;
  int GetRowStep() const;

 private:
  bool InsideGrid(const RECT& rect) const;

  int m_viewWidth = 0;
  int m_minHeight = 0;
  int m_itemCount = 0;
  int m_cellWidth = kDefaultCellWidth;
  int m_cellHeight = kDefaultCellHeight;
  int m_marginLeft = 0;
  int m_marginTop = 0;
  int m_marginRight = 0;
  int m_marginBottom = 0;
  int m_columnSpacing = kDefaultColumnSpacing;
  int m_rowSpacing = kDefaultRowSpacing;
  int m_desiredColumnSpacing = kDefaultColumnSpacing;
  int m_desiredRowSpacing = kDefaultRowSpacing;
  int m_columns = 1;
  int m_rows = 0;
  bool m_fixedSpacing = false;
};
