// IItemListCtrl: the interface of an item list control (ItemListCtrl), the
// grid of icon cells that a screen shows in pages. Strategies, selection sets,
// the drag manager and the screens reach lists through it.
//
// Cells are IOrvixItem pointers; vectors of cells pass by pointer and the
// list takes its own references to what it keeps. Indices are display
// positions; points and rectangles are in screen coordinates where the name
// says so. UI thread only.
#pragma once

#include <vector>

#include "itemgrid/IOrvixItem.h"

struct IItemListCtrlLogic;
class ItemGridLayout;
class SelectSet;
class JointSelector;
// The framework's scroll view: the container whose scroll position moves the
// list.
struct ILXScrollView;

using OrvixItemVector = std::vector<IOrvixItem*>;

struct IItemListCtrl : ILXControl {
  virtual void SetLogic(IItemListCtrlLogic* logic) = 0;
  virtual IItemListCtrlLogic* GetLogic() = 0;
  // Sets the whole grid at once and lays it out.
  virtual void InitGrid(int viewWidth, int itemCount, SIZE* cellSize, RECT* margins, SIZE* spacing) = 0;
  virtual void SetLayoutItemCount(int count, bool arrange) = 0;
  virtual int GetLayoutItemCount() = 0;
  virtual int GetItemCount() = 0;
  // The cell rectangle of a display index, in the list's coordinates.
  virtual void GetItemRect(int index, RECT* out) = 0;
  virtual void AddItem(OrvixItemVector* cells, int index) = 0;
  virtual void RemoveItemCtrl(IOrvixItem* cell, bool arrange) = 0;
  virtual void RemoveItems(OrvixItemVector* cells) = 0;
  virtual void RemoveAllItems(bool reset) = 0;
  virtual void MoveItems(OrvixItemVector* cells, int destination) = 0;
  virtual void ResetItemOrder(OrvixItemVector* cells) = 0;
  virtual void ScrollToItem(int index) = 0;
  virtual void SetSpacing(SIZE* spacing) = 0;
  // The argument is ignored: the list always keeps its spacing fixed.
  virtual void EnableFixedSpacing(int ignored) = 0;
  virtual void GetSpacing(SIZE* out) = 0;
  virtual void SetMargins(RECT* margins) = 0;
  // The grid's margins (in place of the element's layout margins, which
  // the framework keeps for itself); E_FAIL without a grid or an out.
  STDMETHOD(GetMargins)(RECT* out) PURE;
  virtual void SetMinHeight(int height) = 0;
  // The height of the visible range.
  virtual int GetVisibleSpan() = 0;
  virtual int GetColumnCount() = 0;
  virtual int GetRowCount() = 0;
  // Positions the cells from first to last (-1, -1: all), optionally
  // animated from a display index.
  virtual void ArrangeItems(int first, int last, bool animate, int animateFrom) = 0;
  virtual void SetStyle(DWORD flags) = 0;
  virtual DWORD GetStyle() = 0;
  virtual void SetItemFrameMode(int value) = 0;
  virtual int GetItemFrameMode() = 0;
  virtual int GetItemIndex(IOrvixItem* cell) = 0;
  virtual void GetItemAt(int index, IOrvixItem** out) = 0;
  virtual void GetPrevItem(IOrvixItem* cell, IOrvixItem** out) = 0;
  virtual SelectSet* GetSelectSet() = 0;
  virtual void SetJointSelector(JointSelector* selector) = 0;
  virtual void SelectItemsInRect(RECT* screenRect) = 0;
  virtual void SelectByClick(IOrvixItem* cell) = 0;
  virtual void SelectRange(int first, int last) = 0;
  virtual ItemGridLayout* GetGridLayout() = 0;
  virtual void MarkSelectionCut() = 0;
  virtual void ClearCutMarks() = 0;
  virtual int HitTest(POINT* screenPoint) = 0;
  virtual void BeginRename(IOrvixItem* cell, BSTR text) = 0;
  virtual void PlayItemsEffect() = 0;
  virtual void SetScrollContainer(ILXScrollView* scrollView) = 0;
  virtual void SetAutoScroll(int edgeZone, int step) = 0;
  virtual void AutoScrollAt(POINT* screenPoint) = 0;
  virtual void ClearItems() = 0;
  virtual void EnsureItemVisible(IOrvixItem* cell) = 0;
  virtual void ScrollToShowRange(int index, int count) = 0;
  virtual void CommitRename() = 0;
  virtual void ResetInsertMark() = 0;
  virtual void ClearInsertMarkAndNotify() = 0;
};
PANDREL_INTERFACE_ID(IItemListCtrl, "AB917762-F2E0-46D9-A316-C3005A43510F")
