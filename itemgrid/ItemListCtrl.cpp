// ItemListCtrl: the COM class, its state, the cells and the layout.
#include "itemgrid/ItemListCtrl.h"

#include <algorithm>
#include <unordered_set>

#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "itemgrid/DragDropManager.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/JointSelector.h"
#include "itemgrid/SelectBox.h"
#include "itemgrid/SelectSet.h"

OBJECT_ENTRY_AUTO(CLSID_ItemListCtrl, ItemListCtrl)

namespace {

// The app screen's milestones.
struct Milestones {
  // Cleared once the first-load line is logged, so it appears once until ResetMilestones.
  bool firstLoad = true;
  bool appScreenEntered = false;
  bool categoryRun = false;
  // Counts arrange passes while categoryRun is set. It becomes -1 after the fifth, and from then
  // on setting categoryRun again has no effect until ResetMilestones.
  int categoryCounter = 0;
};
Milestones& TheMilestones() {
  static Milestones milestones;
  return milestones;
}

constexpr char16_t kTag[] = u"appscreen";
constexpr char16_t kPerfTag[] = u"PerfStand.AppScreen";

}  // namespace

// The grid exists from construction on, so spacing, margins and counts can be set before Create.
ItemListCtrl::ItemListCtrl() : m_grid(std::make_unique<ItemGridLayout>()) {
  m_timer.SetMethod(&ItemListCtrl::OnScrollTimer);
  m_destroyListener.SetMethod(&ItemListCtrl::OnItemDestroyed);
  m_renameListener.SetMethods(&ItemListCtrl::OnRenameBefore, &ItemListCtrl::OnRenameAfter);
  m_asyncCallback.SetMethod(&ItemListCtrl::OnAsyncCall);
}

// Withdraws the drag, timers, pending calls and the destroy callback here too, so none of them can
// reach a list that is gone.
ItemListCtrl::~ItemListCtrl() {
  WithdrawDrag();
  m_timer.Erase(0);
  m_asyncCallback.Cancel(0);
  m_destroyListener.SetMethod(nullptr);
  m_renameItem.Release();
  m_renameEdit.Release();
  m_renameFrame.Release();
  m_scrollContainer.Release();
}

void ItemListCtrl::SetAppScreenEntered(bool entered) { TheMilestones().appScreenEntered = entered; }
void ItemListCtrl::SetCategoryRun(bool run) { TheMilestones().categoryRun = run; }
void ItemListCtrl::ResetMilestones() { TheMilestones() = Milestones{}; }

// ---------------------------------------------------------------------------
// Framework element operations

STDMETHODIMP ItemListCtrl::Create(ILXElement* parent, DWORD flags) {
  const HRESULT hr = Base::Create(parent, flags);
  // Checked after the base has run: a null parent gives E_FAIL whatever the base answered.
  if (parent == nullptr) return E_FAIL;
  if (FAILED(hr)) return hr;
  (void)SetOption(kCreatedSwitch, 1);
  if (!m_selectSet) m_selectSet = std::make_unique<SelectSet>();
  m_selectSet->SetJointSelector(m_jointSelector);
  if (m_grid) {
    SIZE size{};
    (void)GetSize(&size);
    // The grid starts from the width the element has now; UpdateContentSize below then sizes the
    // element to the content the grid works out from it.
    m_grid->SetViewWidth(size.cx);
  }
  UpdateContentSize(true);
  return S_OK;
}

STDMETHODIMP ItemListCtrl::Destroy() {
  ATL::CComPtr<IItemListCtrl> keep(this);
  // The box goes with the list's children: an unfinished rename is dropped,
  // not completed, while the list comes down.
  if (m_renameFrame) {
    ATL::CComQIPtr<ILXMessageSupporter> box(m_renameFrame);
    if (box) (void)box->RemoveMessageListener(m_renameListener);
  }
  m_asyncCallback.Cancel(0);
  m_renameItem.Release();
  DetachCellChildren();
  return Base::Destroy();
}

STDMETHODIMP ItemListCtrl::OnDestroy() {
  WithdrawDrag();
  StopScrollAnim();
  m_timer.Erase(0);
  // The cells stop hearing the list, and the list names none of them any
  // more: their manager may destroy them at any time from now on.
  for (IOrvixItem* cell : m_items) (void)cell->RemoveDestroyListener(m_destroyListener);
  m_items.clear();
  m_destroyListener.SetMethod(nullptr);
  // The set goes while the list answers none, so joint walks pass it over.
  std::unique_ptr<SelectSet> set = std::move(m_selectSet);
  set.reset();
  m_selectBox.reset();
  // Once the grid is gone, methods that test it, such as SetMargins, AddItem and ArrangeItems,
  // return without laying anything out.
  m_grid.reset();
  m_logic = nullptr;
  m_scrollContainer.Release();
  m_renameEdit.Release();
  m_renameFrame.Release();
  return Base::OnDestroy();
}

// The space on offer is ignored, because UpdateContentSize has already given the element the size
// of its content.
STDMETHODIMP ItemListCtrl::CalcSize(LONG, LONG, SIZE* wanted) {
  if (wanted == nullptr) return E_POINTER;
  return GetSize(wanted);
}

// ---------------------------------------------------------------------------
// Grid settings

void ItemListCtrl::InitGrid(int viewWidth, int itemCount, SIZE* cellSize, RECT* margins, SIZE* spacing) {
  if (!m_grid) m_grid = std::make_unique<ItemGridLayout>();
  // A null pointer keeps the grid's present value for that setting. The element itself is not
  // resized here; that waits for the next UpdateContentSize.
  m_grid->SetGrid(viewWidth, itemCount, cellSize != nullptr ? *cellSize : m_grid->GetCellSize(),
                  margins != nullptr ? *margins : m_grid->GetMargins(),
                  spacing != nullptr ? *spacing : m_grid->GetDesiredSpacing());
}

// The count covers all items of the layout, including those with no cell yet. The content
// therefore grows to its full size first, and EnsureItemsLoaded is asked for cells afterwards. An
// unchanged count does nothing.
void ItemListCtrl::SetLayoutItemCount(int count, bool arrange) {
  if (!m_grid || count == m_grid->GetItemCount()) return;
  m_grid->SetItemCount(count);
  UpdateContentSize(arrange);
  EnsureItemsLoaded(-1, -1);
}

void ItemListCtrl::GetItemRect(int index, RECT* out) {
  // An index equal to the item count is accepted and gives the slot after the last item: with 10
  // items, 10 is answered while 11 leaves the output untouched.
  if (!m_grid || out == nullptr || index < 0 || index > m_grid->GetItemCount()) return;
  const POINT pos = m_grid->GetItemPos(index);
  *out = RECT{pos.x, pos.y, pos.x + m_grid->GetCellSize().cx, pos.y + m_grid->GetCellSize().cy};
}

void ItemListCtrl::SetSpacing(SIZE* spacing) {
  if (!m_grid || spacing == nullptr) return;
  m_grid->SetSpacing(*spacing);
  UpdateContentSize(true);
}

// The argument is ignored: the call can only turn fixed spacing on, and unlike SetSpacing it does
// not lay out again.
void ItemListCtrl::EnableFixedSpacing(int) {
  if (m_grid) m_grid->SetFixedSpacing(true);
}

void ItemListCtrl::GetSpacing(SIZE* out) {
  if (!m_grid || out == nullptr) return;
  *out = m_grid->GetSpacing();
}

void ItemListCtrl::SetMargins(RECT* margins) {
  if (!m_grid || margins == nullptr) return;
  m_grid->SetMargins(*margins);
  UpdateContentSize(true);
}

STDMETHODIMP ItemListCtrl::GetMargins(RECT* out) {
  if (!m_grid || out == nullptr) return E_FAIL;
  *out = m_grid->GetMargins();
  return S_OK;
}

void ItemListCtrl::SetMinHeight(int height) {
  if (!m_grid) return;
  // Read before the minimum changes. A content height of 400 against a minimum of 600 causes an
  // update, 400 against 300 does not.
  const LONG before = m_grid->GetContentSize().cy;
  m_grid->SetMinHeight(height);
  if (before < height) UpdateContentSize(true);
}

// The difference of the two indexes, not a count of cells: a range of 4 to 11 gives 7. No visible
// range gives 0.
int ItemListCtrl::GetVisibleSpan() {
  int first = 0;
  int last = 0;
  if (!GetVisibleRange(&first, &last)) return 0;
  return last - first;
}

// Keeps the element's top left corner and changes only its extent, and calls SetRect only when the
// size really differs.
void ItemListCtrl::UpdateContentSize(bool arrange) {
  if (!m_grid) return;
  const SIZE content = m_grid->GetContentSize();
  RECT r{};
  (void)GetRect(&r);
  if (r.right - r.left != content.cx || r.bottom - r.top != content.cy) {
    (void)SetRect(RECT{r.left, r.top, r.left + content.cx, r.top + content.cy});
  }
  // The last index is one past the end here; ArrangeItems cuts it back to the last cell.
  if (arrange) ArrangeItems(0, static_cast<int>(m_items.size()), false, -1);
}

// ---------------------------------------------------------------------------
// Cells

int ItemListCtrl::GetItemIndex(IOrvixItem* cell) {
  if (cell == nullptr) return -1;
  const auto it = std::find(m_items.begin(), m_items.end(), cell);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The caller receives a reference of its own and must release it; a bad index gives null.
void ItemListCtrl::GetItemAt(int index, IOrvixItem** out) {
  if (out == nullptr) return;
  *out = nullptr;
  if (index < 0 || index >= static_cast<int>(m_items.size())) return;
  *out = m_items[index];
  (*out)->AddRef();
}

// A null cell stands for the place behind the last one, so the answer is the last cell. The first
// cell and a cell the list does not hold both give null. The result carries a reference.
void ItemListCtrl::GetPrevItem(IOrvixItem* cell, IOrvixItem** out) {
  if (out == nullptr) return;
  *out = nullptr;
  if (cell == nullptr) {
    if (!m_items.empty()) *out = m_items.back();
  } else {
    const int at = GetItemIndex(cell);
    if (at > 0) *out = m_items[at - 1];
  }
  if (*out != nullptr) (*out)->AddRef();
}

// Changes the cells only; the grid's item count stays as SetLayoutItemCount left it. Adding two
// cells at index 1 of five gives index 1 and at 3, so cells 1 and 2 jump into place while 3 to 6
// slide.
void ItemListCtrl::AddItem(OrvixItemVector* cells, int index) {
  if (cells == nullptr || cells->empty() || !m_grid) return;
  const int n = static_cast<int>(m_items.size());
  // Any index outside the present cells, -1 included, means append, and appended cells are placed
  // without animation.
  const bool inside = index >= 0 && index < n;
  if (!inside) index = n;
  int at = index;
  for (IOrvixItem* cell : *cells) {
    if (cell == nullptr) continue;
    if (GetItemIndex(cell) >= 0) {
      const DragDropManager* manager = DragDropManager::InstanceIfCreated();
      LogWrite(u"file", __LINE__, u"func", 3, kTag,
               u"AddItem: add items which have already been exist! current state %s dragdrop",
               manager != nullptr && manager->m_bDragging ? u"is" : u"is not");
      continue;
    }
    m_items.insert(m_items.begin() + at, cell);
    ++at;
    (void)cell->AddDestroyListener(m_destroyListener);
  }
  // The cells behind the inserted ones slide; the inserted ones jump.
  ArrangeItems(index, static_cast<int>(m_items.size()) - 1, inside, at);
}

// Leaves the grid's item count alone, so a caller whose item is really gone must lower it, as
// OnItemDestroyed does.
void ItemListCtrl::RemoveItemCtrl(IOrvixItem* cell, bool arrange) {
  if (cell == nullptr) return;
  // The list owns no reference, so the cell is held here until it has left the selection and the
  // frame.
  ATL::CComPtr<IOrvixItem> keep(cell);
  const int at = GetItemIndex(cell);
  // For a cell not held, this start index lies past the last one, which makes ArrangeItems return
  // at once.
  const int i = at >= 0 ? at : static_cast<int>(m_items.size());
  if (at >= 0) {
    (void)cell->RemoveDestroyListener(m_destroyListener);
    m_items.erase(m_items.begin() + at);
    ForgetCell(cell);
  }
  if (IsChild(cell)) (void)RemoveChild(cell);
  if (arrange) ArrangeItems(i, static_cast<int>(m_items.size()) - 1, true, -1);
}

void ItemListCtrl::RemoveItems(OrvixItemVector* cells) {
  if (cells == nullptr) return;
  // Arranged from the lowest index among the cells the list holds: a cell
  // it does not hold must not stop the others from closing up.
  const OrvixItemVector given = *cells;
  const std::unordered_set<IOrvixItem*> leaving(given.begin(), given.end());
  int lowest = -1;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (leaving.count(m_items[i]) != 0) {
      lowest = static_cast<int>(i);
      break;
    }
  }
  // The vector closes up once for all of them: erasing each cell on its own
  // moves the rest of a long list once per cell.
  std::vector<ATL::CComPtr<IOrvixItem>> keep(given.begin(), given.end());
  std::unordered_set<IOrvixItem*> held;
  if (lowest >= 0) {
    // Moves the staying cells forward over the gaps: from A B C D E without B and D, C goes to
    // slot 1, E to slot 2, and the tail from slot 3 is cut off.
    auto kept = m_items.begin() + lowest;
    for (auto it = kept; it != m_items.end(); ++it) {
      if (leaving.count(*it) != 0) {
        held.insert(*it);
      } else {
        *kept++ = *it;
      }
    }
    m_items.erase(kept, m_items.end());
  }
  for (IOrvixItem* cell : given) {
    if (cell == nullptr) continue;
    // A cell named twice is found in the set only once, so its listener and selection are cleared
    // a single time.
    if (held.erase(cell) != 0) {
      (void)cell->RemoveDestroyListener(m_destroyListener);
      ForgetCell(cell);
    }
    if (IsChild(cell)) (void)RemoveChild(cell);
  }
  if (lowest >= 0) ArrangeItems(lowest, static_cast<int>(m_items.size()) - 1, true, -1);
  if (m_grid) m_grid->SetItemCount(m_grid->GetItemCount() - static_cast<int>(given.size()));
  UpdateContentSize(false);
}

void ItemListCtrl::RemoveAllItems(bool reset) {
  // The cells leave the vector, the selection and the destroy listener:
  // a cell that is destroyed later is no business of this list.
  const OrvixItemVector items = m_items;
  m_items.clear();
  for (IOrvixItem* cell : items) {
    (void)cell->RemoveDestroyListener(m_destroyListener);
    ForgetCell(cell);
  }
  DetachCellChildren();
  // Without reset the layout keeps its item count and the element its size, so new cells can fill
  // the same slots.
  if (reset && m_grid) {
    m_grid->SetItemCount(0);
    UpdateContentSize(true);
  }
}

// The destination is an index in the order before the move. Moving A and B of A B C D E to 3 takes
// D as the anchor, leaves C D E after the erase and inserts at 1, giving C A B D E.
void ItemListCtrl::MoveItems(OrvixItemVector* cells, int destination) {
  if (!m_grid || cells == nullptr || cells->empty() || destination < 0) return;
  destination = std::min(destination, m_grid->GetItemCount());
  const int n = static_cast<int>(m_items.size());
  // Fewer cells are made than the layout has items and the destination lies behind them, so there
  // is no cell to insert in front of.
  if (n <= destination && n != m_grid->GetItemCount()) {
    MoveItemsPastLoaded(cells, destination);
    return;
  }
  IOrvixItem* anchor = nullptr;
  if (destination < n) {
    anchor = m_items[destination];
  } else {
    LogWrite(u"file", __LINE__, u"func", 3, kTag,
             u"MoveItems: move to an index that exceeds the current range of ItemListCtrlnDestIndex:%d, "
             u"nTotalCount:%d",
             destination, n);
  }
  // First and last enclose every slot whose cell may change. In the example first is 0 and last is
  // 5, which ArrangeItems cuts to 4.
  int first = destination;
  int last = -1;
  bool anchorMoved = false;
  for (IOrvixItem* cell : *cells) {
    const int at = GetItemIndex(cell);
    if (at < 0) continue;
    first = std::min(first, at);
    last = std::max(last, at);
    if (cell == anchor) anchorMoved = true;
  }
  for (IOrvixItem* cell : *cells) {
    const int at = GetItemIndex(cell);
    if (at >= 0) m_items.erase(m_items.begin() + at);
  }
  int insertAt = static_cast<int>(m_items.size());
  // Looked up again after the erase, since removing cells in front of the anchor shifts its index.
  if (anchor != nullptr && !anchorMoved) insertAt = GetItemIndex(anchor);
  for (IOrvixItem* cell : *cells) {
    if (cell == nullptr || GetItemIndex(cell) >= 0) continue;
    m_items.insert(m_items.begin() + insertAt, cell);
    ++insertAt;
    (void)cell->AddDestroyListener(m_destroyListener);
  }
  last = std::max(last, destination + static_cast<int>(cells->size()));
  ArrangeItems(first, last, true, -1);
  ScrollToItem(GetItemIndex(cells->back()));
}

// The moved cells leave the vector, the loaded ones behind them close up, and the vector stays a
// leading part of the items.
void ItemListCtrl::MoveItemsPastLoaded(OrvixItemVector* cells, int destination) {
  if (!m_grid || cells == nullptr) return;
  int first = destination;
  int erased = 0;
  for (IOrvixItem* cell : *cells) {
    const int at = GetItemIndex(cell);
    if (at < 0) continue;
    first = std::min(first, at);
    // The cell stays a child until the strategy adds it again at its place.
    (void)cell->RemoveDestroyListener(m_destroyListener);
    m_items.erase(m_items.begin() + at);
    ++erased;
  }
  ArrangeItems(first, static_cast<int>(m_items.size()) - 1, true, -1);
  // The slot of the last moved item once the erased ones have closed up: three loaded cells moved
  // to 40 give 40 - 3 + 3 - 1 = 39.
  ScrollToItem(destination - erased + static_cast<int>(cells->size()) - 1);
}

void ItemListCtrl::ResetItemOrder(OrvixItemVector* cells) {
  // Only a list of the same length is taken as a new order; any other leaves everything as it was.
  if (cells == nullptr || cells->size() != m_items.size()) return;
  const OrvixItemVector old = m_items;
  // All cells leave the frame, so that ArrangeItems attaches the held ones again one by one in
  // their new order.
  DetachCellChildren();
  m_items.clear();
  for (IOrvixItem* cell : *cells) {
    if (cell == nullptr || GetItemIndex(cell) >= 0) continue;
    m_items.push_back(cell);
    (void)cell->AddDestroyListener(m_destroyListener);
  }
  // Cells of the old order that the new one lacks have left the list.
  for (IOrvixItem* cell : old) {
    if (GetItemIndex(cell) >= 0) continue;
    (void)cell->RemoveDestroyListener(m_destroyListener);
    ForgetCell(cell);
  }
  ArrangeItems(0, static_cast<int>(m_items.size()), true, -1);
}

// Puts the cells from first to last at the grid position of their index, attaching those not yet
// in the frame. Passing -1 for both means the visible range; a last index beyond the end is cut
// back. With animate, cells before animateFrom still jump and the others slide. A disabled list is
// not arranged.
void ItemListCtrl::ArrangeItems(int first, int last, bool animate, int animateFrom) {
  if (!m_grid || first > last || !IsEnabledElement() || m_items.empty()) return;
  if (first < 0 && last < 0) {
    if (!GetVisibleRange(&first, &last)) return;
  }
  if (first < 0 || last < 0) return;
  last = std::min(last, static_cast<int>(m_items.size()) - 1);
  if (first > last) return;
  if (animateFrom < 0) animateFrom = first;
  // Resumed after the loop; no path may return in between, or the layout would stay suspended.
  if (!animate) (void)SuspendLayout();
  bool layoutError = false;
  for (int i = first; i <= last; ++i) {
    IOrvixItem* cell = m_items[i];
    if (cell == nullptr) {
      layoutError = true;
      continue;
    }
    if (!IsChild(cell)) AttachCell(cell);
    (void)cell->SetHidden(FALSE);
    // The two cells beside the insert mark stay where SetInsertMark pushed them. With no mark the
    // position is -1 and no index matches.
    if (i == m_insertPos || i == m_insertPos - 1) continue;
    (void)cell->StopMoveAnimation();
    const POINT target = m_grid->GetItemPos(i);
    RECT now{};
    (void)cell->GetRect(&now);
    // Read after the running animation was stopped, so a new slide starts from where the cell
    // stands now; a cell already in place is left alone.
    if (now.left == target.x && now.top == target.y) continue;
    if (!animate || i < animateFrom) {
      (void)cell->SetPosition(target.x, target.y);
    } else {
      (void)cell->AnimateMove(now.left, now.top, target.x, target.y);
    }
  }
  if (!animate) (void)ResumeLayout();
  if (layoutError) LogWrite(u"file", __LINE__, u"func", 3, kTag, u"layout exists an error");
  LogMilestones();
}

void ItemListCtrl::LogMilestones() {
  Milestones& m = TheMilestones();
  if (m.firstLoad && m.appScreenEntered && !m_items.empty()) {
    LogWrite(u"file", __LINE__, u"func", 2, kPerfTag, u"First Time Load App Screen Finish");
    m.firstLoad = false;
  }
  if (m.categoryRun && m.categoryCounter >= 0) {
    // The fifth pass writes the line and ends the count.
    if (++m.categoryCounter == 5) {
      LogWrite(u"file", __LINE__, u"func", 2, kPerfTag, u"First Run App Classsify Finish");
      m.categoryRun = false;
      m.categoryCounter = -1;
    }
  }
}

// A cell can sit in one frame only, so it is taken out of its present parent before it is added
// here. Any frame mode other than 0, such as the default 2, turns the switch on.
void ItemListCtrl::AttachCell(IOrvixItem* cell) {
  ATL::CComPtr<ILXFrame> parent;
  if (SUCCEEDED(cell->GetParentFrame(&parent)) && parent) (void)parent->RemoveChild(cell);
  (void)cell->SetOption(kCellFrameSwitch, m_itemFrameMode != 0 ? 1 : 0);
  (void)AddChild(cell, 0);
  (void)cell->Redraw(0);
}

// Only a direct child counts; a cell deeper down or inside another list does not.
bool ItemListCtrl::IsChild(IOrvixItem* cell) {
  ATL::CComPtr<ILXElement> parent;
  return cell != nullptr && SUCCEEDED(cell->GetParentElement(&parent)) && parent && parent == ThisElement();
}

// Takes cells out of the frame only: the vector, the destroy listeners and the selection are left
// to the caller.
void ItemListCtrl::DetachCellChildren() {
  LONG count = 0;
  (void)GetChildCount(&count);
  // Runs backwards, because each removal shifts the children behind it. Children that are no
  // cells, such as the rename box, stay.
  for (LONG i = count - 1; i >= 0; --i) {
    ATL::CComPtr<ILXElement> child;
    if (FAILED(GetChildAt(i, &child)) || !child) continue;
    ATL::CComQIPtr<IOrvixItem> cell(child);
    if (cell) (void)RemoveChild(child);
  }
}

void ItemListCtrl::ForgetCell(IOrvixItem* cell) {
  if (m_selectSet) m_selectSet->Forget(cell);
}

HRESULT ItemListCtrl::OnItemDestroyed(ILXElement* element) {
  ATL::CComQIPtr<IOrvixItem> cell(element);
  if (!cell) return S_OK;
  // Keeps the list alive to the end of the call, as removing the cell may lead to its release.
  ATL::CComPtr<IItemListCtrl> keep(this);
  // Only a cell the list holds counts: one that has left the list is no
  // item of its layout any more.
  const bool held = GetItemIndex(cell) >= 0;
  RemoveItemCtrl(cell, true);
  if (held && m_grid) m_grid->SetItemCount(m_grid->GetItemCount() - 1);
  UpdateContentSize(false);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Cell states

void ItemListCtrl::MarkSelectionCut() {
  if (!m_selectSet) return;
  OrvixItemVector cells;
  m_selectSet->GetItems(&cells, true, true);
  for (IOrvixItem* cell : cells) (void)cell->put_Cut(1);
}

// Clears every cell held rather than the selected ones, since the selection may have changed since
// the marks were set.
void ItemListCtrl::ClearCutMarks() {
  for (IOrvixItem* cell : m_items) (void)cell->put_Cut(0);
}

void ItemListCtrl::BroadcastToItems(BOOL flag) {
  for (IOrvixItem* cell : m_items) (void)cell->SetMouseTransparent(flag);
}

void ItemListCtrl::PlayItemsEffect() {
  if (m_items.empty()) return;
  // One effect object serves all cells. If it cannot be made, the method ends before it touches
  // cut marks or mouse transparency.
  ATL::CComPtr<ILXAlphaEffect> effect;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::AlphaEffect, __uuidof(ILXAlphaEffect),
                                    reinterpret_cast<void**>(&effect))) ||
      !effect) {
    return;
  }
  (void)effect->SetAlphaRange(0, 255);
  (void)effect->SetLength(4);
  ClearCutMarks();
  for (IOrvixItem* cell : m_items) {
    (void)cell->SetMouseTransparent(FALSE);
    (void)cell->PlayEffect(effect);
  }
}

// ---------------------------------------------------------------------------
// Insert mark

void ItemListCtrl::RestoreItemPos(int index) {
  // The range check lets callers pass the neighbours of a mark untested: without a mark they pass
  // -2 and -1, and nothing moves.
  if (!m_grid || index < 0 || index >= static_cast<int>(m_items.size())) return;
  const POINT pos = m_grid->GetItemPos(index);
  (void)m_items[index]->SetPosition(pos.x, pos.y);
}

// The mark is the gap in front of index. With a gap of 20, a mark at 3 puts cell 2 20 pixels left
// and cell 3 20 pixels right of their grid places.
void ItemListCtrl::SetInsertMark(int index) {
  if (index == m_insertPos || !m_grid) return;
  // The old pair goes back before the new mark is stored; afterwards its index would be lost.
  RestoreItemPos(m_insertPos - 1);
  RestoreItemPos(m_insertPos);
  m_insertPos = index;
  const int n = static_cast<int>(m_items.size());
  // An index equal to the cell count marks the end, where only the last cell moves; at 0 only the
  // first one does.
  if (index > 0 && index - 1 < n) {
    const POINT pos = m_grid->GetItemPos(index - 1);
    (void)m_items[index - 1]->SetPosition(pos.x - m_insertGap, pos.y);
  }
  if (index >= 0 && index < n) {
    const POINT pos = m_grid->GetItemPos(index);
    (void)m_items[index]->SetPosition(pos.x + m_insertGap, pos.y);
  }
}

void ItemListCtrl::ClearInsertMark() {
  RestoreItemPos(m_insertPos - 1);
  RestoreItemPos(m_insertPos);
  m_insertPos = -1;
}

// Also tells the strategy that the drag has left, which ResetInsertMark does not.
void ItemListCtrl::ClearInsertMarkAndNotify() {
  ClearInsertMark();
  if (m_logic != nullptr) (void)m_logic->OnDragLeave();
}

// ---------------------------------------------------------------------------
// Joint selection

void ItemListCtrl::SetJointSelector(JointSelector* selector) {
  // Remembered even while there is no selection set, since Create hands it to the set it makes.
  m_jointSelector = selector;
  if (m_selectSet) m_selectSet->SetJointSelector(selector);
}
