// ItemListCtrl: the message dispatcher, clicks and selection, the rubber
// band and the keys.
#include <algorithm>

#include "core/ClickReport.h"
#include "core/LXValues.h"
#include "infohub/infohub.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/JointSelector.h"
#include "itemgrid/SelectBox.h"
#include "itemgrid/SelectSet.h"
#include "winapi/input.h"
#include "winapi/rect.h"

namespace {

constexpr char kBandReport[] = "0x8001ddd";
// Virtual-key codes of letters equal their uppercase ASCII codes, so 88 is X and 86 is V.
constexpr UINT kKeyX = 88;
constexpr UINT kKeyV = 86;
// A handler's answer without a selection set.
constexpr HRESULT kNoSelectSet = S_FALSE;

bool ReportsAllowed() {
  const DWORD status = GetLoginStatus();
  return status == 2 || status == 4;
}

}  // namespace

// ---------------------------------------------------------------------------
// The dispatcher

STDMETHODIMP ItemListCtrl::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                         LXWORD reserved) {
  // Messages take one of three ways: handled here and finished, offered to a drag handler with the
  // base class as fallback, or noted here and still passed to the base class by the last line.
  if (message == nullptr) return Base::HandleMessage(sender, message, handled, result, reserved);
  BOOL localHandled = FALSE;
  // Callers may pass no handled flag. The handlers write through this pointer unconditionally, so
  // it must point somewhere.
  BOOL* done = handled != nullptr ? handled : &localHandled;
  // The handlers may drop every other reference to the list.
  ATL::CComPtr<IItemListCtrl> keep(this);
  // The flag is set before the call, which leaves the handler free to reset it. The base class
  // does not see the message.
  const auto ends = [&](HRESULT (ItemListCtrl::*handler)(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*)) {
    *done = TRUE;
    return (this->*handler)(sender, message, 0, 0, done);
  };
  // Drag and drop: the default path unless a handler takes the message.
  const auto dragOr = [&](HRESULT (ItemListCtrl::*handler)(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*)) {
    const HRESULT hr = (this->*handler)(sender, message, 0, 0, done);
    // S_FALSE alone means "not mine". A failure such as E_FAIL from a refused drag-over is
    // returned as it is, without the default handling.
    if (hr != S_FALSE) return hr;
    return Base::HandleMessage(sender, message, handled, result, reserved);
  };
  // The rename box's input is its own: its keys, presses and drags are none
  // of the list's (a press there is left to the edit).
  if (IsRenameElement(sender)) {
    if (message->Id() == LXM_LBUTTONDOWN) *done = FALSE;
    return Base::HandleMessage(sender, message, handled, result, reserved);
  }
  switch (message->Id()) {
    // The move updates the rubber band and still goes to the base class.
    case LXM_MOUSEMOVE:
      (void)OnMouseMove(sender, message, 0, 0, done);
      break;
    case LXM_LBUTTONDOWN:
      return ends(&ItemListCtrl::OnLButtonDown);
    case LXM_LBUTTONUP:
      return ends(&ItemListCtrl::OnLButtonUp);
    case LXM_RBUTTONDOWN:
      return ends(&ItemListCtrl::OnItemPress);
    case LXM_CLICK:
      return ends(&ItemListCtrl::OnItemClick);
    case LXM_RCLICK:
      // A cell's menu is the logic's. On an empty place, or where the logic
      // has no menu of its own, the list lets the click go on to the screen
      // under it, which offers its menu.
      if (OnItemRightClick(sender, message, 0, 0, done) == S_OK && CellOf(sender) != nullptr) {
        *done = TRUE;
        return S_OK;
      }
      break;
    case LXM_DBLCLICK:
      return ends(&ItemListCtrl::OnItemDoubleClick);
    case LXM_KEYDOWN:
      return ends(&ItemListCtrl::OnKeyDown);
    case LXM_DRAGBEGIN:
      return dragOr(&ItemListCtrl::OnBeginDrag);
    case LXM_DRAGEND:
      return dragOr(&ItemListCtrl::OnEndDrag);
    case LXM_DRAGQUERY:
      return dragOr(&ItemListCtrl::OnDragQuery);
    case LXM_DRAGENTER:
      return dragOr(&ItemListCtrl::OnDragEnter);
    case LXM_DRAGLEAVE:
      return dragOr(&ItemListCtrl::OnDragLeave);
    case LXM_DRAGOVER:
      return dragOr(&ItemListCtrl::OnDragOver);
    case LXM_DROP:
      return dragOr(&ItemListCtrl::OnDrop);
    case LXM_ENABLECHANGED:
      (void)OnEnable(sender, message, 0, 0, done);
      break;
    case LXM_PAINT:
      // Painting the list (also after its container scrolled) makes the
      // cells that came into view.
      if (IsOwnFrame(sender)) EnsureItemsLoaded(-1, -1);
      break;
    case LXM_FOCUSCHANGE:
      // Focus and size messages from child elements arrive here too; they must not be taken for
      // the list's own.
      if (IsOwnFrame(sender)) return ends(&ItemListCtrl::OnFocusChange);
      break;
    case LXM_SIZE:
      if (IsOwnFrame(sender)) (void)OnSize(sender, message, 0, 0, done);
      break;
    default:
      break;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

// Climbs from the element that sent the message towards the list and returns the first ancestor
// that is a cell, so a press on a cell's icon or text counts as the cell. The list itself, a null
// sender or a failed parent query gives null, which callers read as an empty place. The returned
// pointer carries no reference for the caller.
IOrvixItem* ItemListCtrl::CellOf(ILXElement* sender) {
  ATL::CComPtr<ILXElement> element(sender);
  while (element && element != ThisElement()) {
    ATL::CComQIPtr<IOrvixItem> cell(element);
    if (cell) return cell;
    ATL::CComPtr<ILXElement> parent;
    if (FAILED(element->GetParentElement(&parent))) break;
    element = parent;
  }
  return nullptr;
}

// A failed query counts as disabled.
bool ItemListCtrl::IsEnabledElement() {
  BOOL enabled = FALSE;
  return SUCCEEDED(GetEnabled(&enabled)) && enabled;
}

// ---------------------------------------------------------------------------
// Mouse

HRESULT ItemListCtrl::OnLButtonDown(ILXElement* sender, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  m_pressPoint = message->Point();
  if (!m_selectSet) return kNoSelectSet;
  IOrvixItem* cell = CellOf(sender);
  m_selectSet->SetFocusItem(cell);
  // A press on an empty place may start a rubber band. The anchor is stored in client coordinates,
  // as UpdateSelectBox converts the moving corner the same way. Mouse capture keeps moves and the
  // release coming when the cursor leaves the window.
  if (cell == nullptr) {
    POINT anchor = m_pressPoint;
    (void)ScreenToClient(&anchor);
    m_bandAnchor = anchor;
    m_capturing = true;
    HWND hwnd = nullptr;
    if (SUCCEEDED(GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)::SetCapture(hwnd);
  }
  SelectByClick(cell);
  return S_OK;
}

HRESULT ItemListCtrl::OnLButtonUp(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  // A press on a cell does not set m_capturing, so there is no band to finish and no capture to
  // release.
  if (!m_capturing) return S_OK;
  // The box is made by the first move of a band, so a plain click may find none. It is hidden
  // rather than destroyed and serves the next band.
  if (m_selectBox) {
    m_selectBox->Hide();
    if (m_selectSet && m_selectSet->GetCount() >= 1 && ReportsAllowed()) (void)ReportClick(kBandReport);
  }
  (void)::ReleaseCapture();
  m_capturing = false;
  return S_OK;
}

HRESULT ItemListCtrl::OnMouseMove(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  POINT point = message->Point();
  UpdateSelectBox(&point);
  return S_OK;
}

// A right press moves the focus but leaves the selection alone; OnItemRightClick decides about
// that on the click.
HRESULT ItemListCtrl::OnItemPress(ILXElement* sender, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (!IsRenameElement(sender)) HideRenameBox();
  if (!m_selectSet) return kNoSelectSet;
  m_selectSet->SetFocusItem(CellOf(sender));
  return S_OK;
}

HRESULT ItemListCtrl::OnItemClick(ILXElement* sender, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (!m_selectSet) return kNoSelectSet;
  IOrvixItem* cell = CellOf(sender);
  m_selectSet->SetFocusItem(cell);
  // With Shift or Ctrl held, the press has already changed the selection in SelectByClick, and
  // reducing it to one cell here would undo that.
  if (cell == nullptr || Util::IsKeyDown(VK_SHIFT) || Util::IsKeyDown(VK_CONTROL)) return S_OK;
  // Without click selection a single click runs the logic's command 0. With it, the click
  // completes what the press put off: of three selected cells, a press on one keeps all three for
  // a possible drag, and a click without a drag leaves that one.
  if ((m_style & kStyleClickSelects) == 0) {
    if (m_logic != nullptr) {
      POINT none{-1, -1};
      (void)m_logic->OnMenuCommand(0, &none);
    }
  } else {
    m_selectSet->Clear();
    m_selectSet->Select(cell);
  }
  return S_OK;
}

HRESULT ItemListCtrl::OnItemRightClick(ILXElement* sender, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  if (!m_selectSet) return kNoSelectSet;
  IOrvixItem* cell = CellOf(sender);
  m_selectSet->SetFocusItem(cell);
  // A right click inside the selection keeps it, so a menu can act on all of it. Outside, the
  // selection is cleared and the clicked cell is merely the focus.
  if (cell == nullptr || !m_selectSet->Contains(cell)) m_selectSet->Clear();
  // S_FALSE reports that no menu was shown, and the dispatcher then passes the click on.
  return m_logic != nullptr && m_logic->OnContextMenu(message->Point()) ? S_OK : S_FALSE;
}

HRESULT ItemListCtrl::OnItemDoubleClick(ILXElement* sender, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (!m_selectSet) return kNoSelectSet;
  IOrvixItem* cell = CellOf(sender);
  m_selectSet->SetFocusItem(cell);
  // Where clicks select, the double click runs command 0. In the other style OnItemClick has
  // already run it on the single click.
  if ((m_style & kStyleClickSelects) != 0 && cell != nullptr && m_logic != nullptr) {
    POINT none{-1, -1};
    (void)m_logic->OnMenuCommand(0, &none);
  }
  return S_OK;
}

// Does nothing, but because the dispatcher ends the message here, the base class does not get the
// list's own focus changes.
HRESULT ItemListCtrl::OnFocusChange(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) { return S_OK; }

HRESULT ItemListCtrl::OnSize(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (!m_grid) return S_OK;
  SIZE size{};
  (void)GetSize(&size);
  // The column layout depends on the width, so a change of height alone is ignored. A width that
  // does not exceed the left margin leaves the previous layout in place.
  if (size.cx != m_grid->GetViewWidth() && size.cx > m_grid->GetMargins().left) {
    m_grid->SetViewWidth(size.cx);
    UpdateContentSize(true);
  }
  return S_OK;
}

HRESULT ItemListCtrl::OnEnable(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  // Layout skipped while the list was disabled is caught up at once.
  if (message->words[4] != 0) ArrangeItems(0, static_cast<int>(m_items.size()), false, -1);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Keys

HRESULT ItemListCtrl::OnKeyDown(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  const UINT key = static_cast<UINT>(message->words[4]);
  // The arrows move the selection first. When HandleArrowKeys declines, as with no cell or several
  // selected, Up and Down scroll instead and Left and Right do nothing.
  if (HandleArrowKeys(key)) return S_OK;
  const bool ctrl = Util::IsKeyDown(VK_CONTROL);
  if (key == VK_DOWN) {
    // The scroll offset has the opposite sign to the key's direction: with a step of 20, Down
    // passes -20 and Up passes 20.
    if (m_scrollContainer) (void)m_scrollContainer->ScrollBy(0, -m_autoScrollStep);
  } else if (key == VK_UP) {
    if (m_scrollContainer) (void)m_scrollContainer->ScrollBy(0, m_autoScrollStep);
  } else if (key == kKeyX && ctrl) {
    if (m_logic != nullptr) m_logic->OnCut();
  } else if (key == kKeyV && ctrl) {
    // (-1, -1) means that there is no cursor position; HitTest answers -1 for it.
    if (m_logic != nullptr && m_grid) m_logic->OnPaste(POINT{-1, -1});
  }
  return S_OK;
}

// Moves a single selection by one slot. True means the key is used up, even if nothing could move,
// and so it does not scroll the list; false leaves the key to OnKeyDown.
bool ItemListCtrl::HandleArrowKeys(UINT virtualKey) {
  if (virtualKey != VK_LEFT && virtualKey != VK_UP && virtualKey != VK_RIGHT && virtualKey != VK_DOWN) return false;
  if (!m_selectSet || m_selectSet->GetCount() != 1 || !m_grid) return false;
  OrvixItemVector selected;
  m_selectSet->GetItems(&selected, false, true);
  if (selected.empty()) return true;
  RECT old{};
  (void)selected.front()->GetRect(&old);
  // The start is worked out from where the cell stands in the grid, not from its place in m_items.
  const int from = m_grid->RawIndexFromPoint(POINT{old.left, old.top});
  int to = from;
  // With 4 columns and a start at 5, Down gives 9, Up 1, Left 4 and Right 6. Left and Right cross
  // row ends: from 4, the first slot of its row, Left goes to 3.
  switch (virtualKey) {
    case VK_DOWN:
      to = from + m_grid->GetColumns();
      break;
    case VK_UP:
      to = from - m_grid->GetColumns();
      break;
    case VK_LEFT:
      to = from - 1;
      break;
    default:
      to = from + 1;
      break;
  }
  // At an edge the selection stays put and the key still counts as handled.
  if (from < 0 || to < 0 || to >= m_grid->GetItemCount()) return true;
  POINT slot = m_grid->GetItemPos(to);
  // When the move goes to a lower row, the cell's bottom edge has to come into view, not its top.
  // A slot at y 200 with cells 100 high is scrolled to as 300.
  if (slot.y > old.top) slot.y += m_grid->GetCellSize().cy;
  ScrollPointIntoView(&slot);
  // The grid's count and m_items are checked separately; a slot without a cell is scrolled to but
  // not selected.
  if (to < static_cast<int>(m_items.size())) {
    IOrvixItem* cell = m_items[to];
    m_selectSet->Clear();
    m_selectSet->Select(cell);
    m_selectSet->SetFocusItem(cell);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Selection

void ItemListCtrl::SelectByClick(IOrvixItem* cell) {
  if (!m_selectSet) return;
  const bool shift = Util::IsKeyDown(VK_SHIFT);
  const bool ctrl = Util::IsKeyDown(VK_CONTROL);
  if (cell == nullptr) {
    // Shift or Ctrl on an empty place keeps what is selected.
    if (!shift && !ctrl) m_selectSet->Clear();
    return;
  }
  if (m_style == 0) return;
  const bool multi = (m_style & kStyleMultiSelect) != 0;
  // In this style a plain press does not select. It clears the selection when it lands outside it,
  // and keeps it when it lands on a selected cell.
  if ((m_style & kStyleClickSelects) == 0 && !shift && !ctrl) {
    if (!m_selectSet->Contains(cell)) m_selectSet->Clear();
    return;
  }
  if (shift) {
    if (m_selectSet->GetCount() == 0) {
      m_selectSet->Select(cell);
      return;
    }
    if (!multi) {
      m_selectSet->Clear();
      m_selectSet->Select(cell);
      return;
    }
    const bool additive = ctrl;
    // A joint selector is asked first, since the range may span several lists. If it declines, the
    // range is made within this list.
    if (m_jointSelector != nullptr && m_jointSelector->SelectRangeAcross(this, additive)) return;
    int first = -1;
    int last = -1;
    (void)GetSelectedRange(&first, &last);
    const int clicked = GetItemIndex(cell);
    // The range covers the old selection and the clicked cell: with 3 to 5 selected, a click on 8
    // gives 3 to 8, on 1 gives 1 to 5, and on 4 gives 3 to 5 again.
    const int low = std::min(first, clicked);
    const int high = std::max(first, clicked);
    // Must come after GetSelectedRange, which reads the bounds from the selection cleared here.
    // With Ctrl held the old cells stay.
    if (!additive) m_selectSet->Clear();
    SelectRange(low, high);
    return;
  }
  if (ctrl) {
    if (!multi) {
      m_selectSet->Clear();
      m_selectSet->Select(cell);
    } else if (m_selectSet->Contains(cell)) {
      m_selectSet->Remove(cell);
    } else {
      m_selectSet->Select(cell);
    }
    return;
  }
  // Style bit 0, no key: a selected cell keeps a multi-selection for a drag.
  if (!m_selectSet->Contains(cell)) {
    m_selectSet->Clear();
    m_selectSet->Select(cell);
  }
}

// Gives the lowest and highest selected index and ignores gaps: cells 2 and 7 give 2 and 7. Either
// output may be null, and on false neither is written.
bool ItemListCtrl::GetSelectedRange(int* first, int* last) {
  if (!m_selectSet || m_selectSet->GetCount() == 0) return false;
  OrvixItemVector selected;
  m_selectSet->GetItems(&selected, false, true);
  if (selected.empty()) return false;
  int low = 0;
  int high = 0;
  bool any = false;
  for (IOrvixItem* cell : selected) {
    const int at = GetItemIndex(cell);
    low = any ? std::min(low, at) : at;
    high = any ? std::max(high, at) : at;
    any = true;
  }
  if (first != nullptr) *first = low;
  if (last != nullptr) *last = high;
  return true;
}

// Adds to the selection without clearing it. An index out of bounds widens the range to that end
// of the list: with 10 items, (4, -1) selects 4 to 9 and (-1, -1) selects all. A valid first above
// a valid last selects nothing.
void ItemListCtrl::SelectRange(int first, int last) {
  if (!m_selectSet) return;
  const int n = static_cast<int>(m_items.size());
  if (n == 0) return;
  if (first < 0 || first >= n) first = 0;
  if (last < 0 || last >= n) last = n - 1;
  for (int i = first; i <= last; ++i) m_selectSet->Select(m_items[i]);
}

// Makes the selection match the cells under the rectangle by removing those no longer covered and
// then selecting the covered ones. Cells that stay covered are not deselected in between.
void ItemListCtrl::SelectItemsInRect(RECT* screenRect) {
  if (!m_selectSet || !m_grid || screenRect == nullptr) return;
  POINT topLeft{screenRect->left, screenRect->top};
  POINT bottomRight{screenRect->right, screenRect->bottom};
  (void)ScreenToClient(&topLeft);
  (void)ScreenToClient(&bottomRight);
  SIZE size{};
  (void)GetSize(&size);
  const RECT band{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  const RECT own{0, 0, size.cx, size.cy};
  RECT covered{};
  OrvixItemVector chosen;
  // The band is clipped to the list's own area. If nothing is left, no cell is chosen and the loop
  // below deselects everything.
  if (IntersectRect(&covered, &band, &own)) {
    std::vector<int> indices;
    m_grid->GetItemsInRect(covered, &indices);
    for (int index : indices) {
      if (index >= 0 && index < static_cast<int>(m_items.size())) chosen.push_back(m_items[index]);
    }
  }
  // The loop works on a copy, since Remove changes the set being gone through.
  OrvixItemVector selected;
  m_selectSet->GetItems(&selected, false, false);
  for (IOrvixItem* cell : selected) {
    if (std::find(chosen.begin(), chosen.end(), cell) == chosen.end()) m_selectSet->Remove(cell);
  }
  for (IOrvixItem* cell : chosen) m_selectSet->Select(cell);
}

void ItemListCtrl::UpdateSelectBox(POINT* screenPoint) {
  // A band needs a press on an empty place, multi-selection and a list without a joint selector.
  // Without such a press, ordinary mouse moves stop here.
  if (screenPoint == nullptr || m_jointSelector != nullptr || !m_selectSet || !m_grid || !m_capturing ||
      (m_style & kStyleMultiSelect) == 0) {
    return;
  }
  if (!m_selectBox) {
    m_selectBox = std::make_unique<SelectBox>();
    m_selectBox->Create(ThisElement());
  }
  POINT current = *screenPoint;
  (void)ScreenToClient(&current);
  // The box takes client points, while SelectItemsInRect expects a screen rectangle, so the band
  // is read back through GetWindowRect.
  m_selectBox->SetPoints(m_bandAnchor, current);
  RECT band{};
  m_selectBox->GetWindowRect(&band);
  SelectItemsInRect(&band);
  AutoScrollAt(screenPoint);
}

// Gives an insert position rather than the cell under the point, as it asks the grid's
// IndexFromPoint. A null point gives 0, the front of the list; (-1, -1) or a missing grid gives
// -1.
int ItemListCtrl::HitTest(POINT* screenPoint) {
  if (screenPoint == nullptr) return 0;
  if (screenPoint->x == -1 && screenPoint->y == -1) return -1;
  if (!m_grid) return -1;
  POINT point = *screenPoint;
  (void)ScreenToClient(&point);
  return m_grid->IndexFromPoint(point);
}
