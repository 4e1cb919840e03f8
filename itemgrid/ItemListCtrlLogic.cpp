/*
 * Holds the ordered ids behind a list and turns changes to them into cell work on that list. Ids
 * can be listed long before they have cells: an insert may just grow the layout count, and
 * CreateItemsInRange later makes the cells for a stretch of indices. That call also widens a
 * pending index range, which a timer walks in small steps to hand out icon paths. A new item is
 * chosen before its cell exists, so CreateItems lights it when the cell arrives. The item manager
 * supplies the cells, and the list must be set before ids can be inserted or moved.
 */
#include "itemgrid/ItemListCtrlLogic.h"

#include <algorithm>

#include "iconplace/iconplace.h"
#include "itemgrid/ItemDragData.h"
#include "itemgrid/ItemInfo.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/RightButtonMenu.h"
#include "itemgrid/SelectSet.h"
#include "sharedkit/ZRBSTR.h"

namespace {

bool Contains(const ItemIdVector& ids, UINT32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

ItemListCtrlLogic::ItemListCtrlLogic() { m_iconTimer.SetMethod(&ItemListCtrlLogic::OnTimer); }

ItemListCtrlLogic::~ItemListCtrlLogic() {
  // The menu was given this strategy in CreateRightButtonMenu, so it goes first, while the object
  // is still whole.
  m_menu.reset();
  m_pendingFirst = -1;
  m_pendingLast = -1;
  m_iconTimer.Erase(kIconTimer);
  m_iconTimerRunning = false;
  // The list keeps a plain pointer: it must not call a strategy that is gone.
  if (m_list != nullptr) {
    if (m_list->GetLogic() == this) m_list->SetLogic(nullptr);
    // m_list is cleared before the release, so anything the release sets off finds no list here.
    IItemListCtrl* list = m_list;
    m_list = nullptr;
    list->Release();
  }
}

bool ItemListCtrlLogic::OnMenuCommand(int, POINT*) { return false; }

// The strategy holds a counted reference to the list, given back here or in the destructor. The
// new list is referenced before the old one is released, and setting the same list again leaves
// the count alone.
void ItemListCtrlLogic::SetItemList(IItemListCtrl* list) {
  if (list == m_list) return;
  if (list != nullptr) list->AddRef();
  IItemListCtrl* old = m_list;
  m_list = list;
  if (old != nullptr) old->Release();
}

// False means there is no selection to work with. A selection without a focus item still returns
// true, though no menu is shown.
bool ItemListCtrlLogic::OnContextMenu(POINT) {
  SelectSet* set = GetSelectSet();
  if (set == nullptr) return false;
  if (set->GetFocusItem() == nullptr) return true;
  if (set->GetCount() <= 1) {
    ShowItemMenu();
  } else {
    ShowSelectionMenu();
  }
  return true;
}

bool ItemListCtrlLogic::InsertItemIds(const ItemIdVector& ids, UINT32 beforeId, bool locate) {
  if (m_list == nullptr || ids.empty()) return false;
  // Scrolling aims at the last id passed in, even when that id was already listed and was
  // therefore filtered out below.
  const UINT32 remembered = locate ? ids.back() : 0;
  bool hadNew = false;
  if (m_ids.empty()) {
    // This must run before any cell is made: it sets the pending id that CreateItems compares with
    // each cell it creates.
    hadNew = HighlightNewItem(ids);
    m_ids.insert(m_ids.end(), ids.begin(), ids.end());
    m_list->SetLayoutItemCount(static_cast<int>(m_ids.size()), true);
  } else {
    ItemIdVector kept;
    for (UINT32 id : ids) {
      if (!Contains(m_ids, id)) kept.push_back(id);
    }
    if (kept.empty()) return false;
    hadNew = HighlightNewItem(kept);
    const int at = IndexOfId(beforeId);
    if (at >= 0) {
      // Cells cover the front of the list. With 50 ids and 30 cells, an insert at 10 needs its
      // cells at once so the later ones shift, while an insert at 40 just lengthens the layout and
      // leaves the cells to CreateItemsInRange.
      const bool created = at < m_list->GetItemCount();
      // Their cells go straight in where the list holds cells already.
      if (created) (void)CreateItems(kept, at);
      m_ids.insert(m_ids.begin() + at, kept.begin(), kept.end());
      m_list->SetLayoutItemCount(static_cast<int>(m_ids.size()), !created);
    } else {
      m_ids.insert(m_ids.end(), kept.begin(), kept.end());
      m_list->SetLayoutItemCount(static_cast<int>(m_ids.size()), true);
    }
  }
  // A new item wins over the caller's wish to locate. The layout count has been raised by now,
  // which matters because ScrollToItem turns down an index above the grid's count.
  if (hadNew) {
    LocateItem(m_highlightedId);
  } else if (locate) {
    LocateItem(remembered);
  }
  return true;
}

bool ItemListCtrlLogic::RemoveItemIds(const ItemIdVector& ids, bool purge) {
  if (m_itemMgr == nullptr) return false;
  OrvixItemVector cells;
  std::vector<ATL::CComPtr<IOrvixItem>> held;
  // Ids that are not listed are skipped, and a listed id without a cell still loses its place in
  // m_ids.
  for (UINT32 id : ids) {
    const int at = IndexOfId(id);
    if (at < 0) continue;
    m_ids.erase(m_ids.begin() + at);
    if (id == m_highlightedId) m_highlightedId = 0;
    ATL::CComPtr<IOrvixItem> cell;
    m_itemMgr->GetItem(id, &cell, false);
    if (cell) {
      cells.push_back(cell);
      // Keeps a reference to each cell until the function returns, so the batch stays valid
      // whatever the list lets go of.
      held.push_back(cell);
    }
  }
  if (m_list != nullptr && !cells.empty()) m_list->RemoveItems(&cells);
  // The purge follows the list removal, so the manager drops its items after the cells have left
  // the list. It covers all the ids passed in, including those that were not listed.
  if (purge) {
    for (UINT32 id : ids) m_itemMgr->RemoveItem(id);
  }
  return true;
}

bool ItemListCtrlLogic::MoveItemIds(const ItemIdVector& ids, UINT32 beforeId) {
  if (m_list == nullptr || m_itemMgr == nullptr || ids.empty()) return false;
  const int before = IndexOfId(beforeId);
  // The list is given the position in the old order, taken before anything is erased. Moving B
  // before E in A B C D E gives p = 4, while m_ids, already without B, takes it at 3 and becomes A
  // C D B E. An unlisted beforeId means the end in both.
  const int p = before >= 0 ? before : static_cast<int>(m_ids.size());
  for (UINT32 id : ids) {
    const int at = IndexOfId(id);
    if (at >= 0) m_ids.erase(m_ids.begin() + at);
  }
  const int insertAt = IndexOfId(beforeId);
  m_ids.insert(insertAt >= 0 ? m_ids.begin() + insertAt : m_ids.end(), ids.begin(), ids.end());
  OrvixItemVector cells;
  std::vector<ATL::CComPtr<IOrvixItem>> held;
  for (UINT32 id : ids) {
    ATL::CComPtr<IOrvixItem> cell;
    m_itemMgr->GetItem(id, &cell, true);
    if (cell) {
      cells.push_back(cell);
      held.push_back(cell);
    }
  }
  // The ids are already in their new order here; false tells that no cell was moved.
  if (cells.empty()) return false;
  m_list->MoveItems(&cells, p);
  return true;
}

// Touches just the listed ids that have a cell; the others pick up their state when their cell is
// made. The result is true even if no cell was updated.
bool ItemListCtrlLogic::RefreshItems(const ItemIdVector& ids) {
  if (ids.empty() || m_itemMgr == nullptr) return false;
  for (UINT32 id : ids) {
    if (!FindId(id)) continue;
    ATL::CComPtr<IOrvixItem> cell;
    m_itemMgr->GetItem(id, &cell, false);
    if (!cell) continue;
    ItemInfo info;
    m_itemMgr->GetItemInfo(id, &info);
    (void)cell->put_Highlight(info.isNew == 1 ? 1 : 0);
    // An empty name leaves the caption as it stands, and a missing icon path likewise leaves the
    // icon.
    if (!info.name.IsEmpty()) (void)cell->put_Caption(CZRBSTR(info.name));
    CZRStringW path;
    if (m_itemMgr->GetItemIconPath(id, &path)) (void)cell->put_IconPath(CZRBSTR(path));
    (void)cell->Redraw(0);
  }
  return true;
}

// Only the length is checked against m_ids, so newOrder has to hold the same ids rearranged. With
// fewer than two cells the new order is kept, but false is returned because there is nothing to
// rearrange on screen.
bool ItemListCtrlLogic::ResetItemIds(const ItemIdVector& newOrder) {
  if (m_list == nullptr || m_itemMgr == nullptr || newOrder.empty() || newOrder.size() != m_ids.size()) {
    return false;
  }
  m_ids = newOrder;
  const int n = m_list->GetItemCount();
  if (n > static_cast<int>(m_ids.size()) || n < 2) return false;
  OrvixItemVector cells;
  std::vector<ATL::CComPtr<IOrvixItem>> held;
  for (UINT32 id : m_ids) {
    // As many cells are gathered as the list now holds. With 100 ids and 30 cells, the first 30
    // cells found in the new order become the visible set, and some of them may be freshly made.
    if (static_cast<int>(cells.size()) >= n) break;
    ATL::CComPtr<IOrvixItem> cell;
    m_itemMgr->GetItem(id, &cell, true);
    if (!cell) continue;
    cells.push_back(cell);
    held.push_back(cell);
  }
  if (cells.empty()) return false;
  m_list->ResetItemOrder(&cells);
  // Cells that were just made have no icon path yet, so the whole front range goes through the
  // timer again.
  m_pendingFirst = 0;
  m_pendingLast = static_cast<int>(cells.size()) - 1;
  StartIconTimer();
  return true;
}

// The icon timer needs no stop here: if the ids are still gone at its next tick, the range start
// lies past the end and OnTimer stops it.
void ItemListCtrlLogic::Clear(bool purge) {
  m_highlightedId = 0;
  m_pendingHighlightId = 0;
  if (m_list != nullptr) m_list->RemoveAllItems(true);
  m_ids.clear();
  if (purge && m_itemMgr != nullptr) m_itemMgr->PurgeRemovedItems();
}

void ItemListCtrlLogic::GetItemIds(ItemIdVector* out) {
  // The ids go in front of whatever out already holds; the caller's entries are kept.
  if (out != nullptr) out->insert(out->begin(), m_ids.begin(), m_ids.end());
}

// Both ends are inclusive and are cut to the ids at hand: with 50 ids, 40 to 70 becomes 40 to 49
// and makes up to ten cells at index 40.
void ItemListCtrlLogic::CreateItemsInRange(int first, int last) {
  if (last < first || m_ids.empty()) return;
  const int n = static_cast<int>(m_ids.size());
  if (first < 0) first = 0;
  if (first >= n) return;
  if (last < 0 || last >= n) last = n - 1;
  (void)CreateItems(ItemIdVector(m_ids.begin() + first, m_ids.begin() + last + 1), first);
  // The pending range becomes the span of old and new, with -1 standing for none: 5 to 20 joined
  // by 21 to 40 gives 5 to 40. A timer already running simply carries on over the wider range.
  if (m_pendingFirst < 0 || m_pendingFirst > first) m_pendingFirst = first;
  if (m_pendingLast < 0 || m_pendingLast < last) m_pendingLast = last;
  StartIconTimer();
}

void ItemListCtrlLogic::GetItemRect(UINT32 id, RECT* out) {
  const int at = IndexOfId(id);
  if (m_list != nullptr && at >= 0) m_list->GetItemRect(at, out);
}

bool ItemListCtrlLogic::CanDragItems(SelectSet*, IOrvixItem*, int) { return true; }
bool ItemListCtrlLogic::OnDrop(SelectSet*, IOrvixItem*, int) { return true; }
bool ItemListCtrlLogic::OnDragEnter(SelectSet*, IOrvixItem*, int) { return true; }
bool ItemListCtrlLogic::OnDragOverItem(SelectSet*, IOrvixItem*, int) { return true; }
bool ItemListCtrlLogic::OnDragLeave() { return true; }
bool ItemListCtrlLogic::OnDragOver(SelectSet*, IOrvixItem*, int) { return true; }
bool ItemListCtrlLogic::CanDropOn(SelectSet*, IOrvixItem*) { return false; }

// The result decides the caption: ItemListCtrl::OnRenameDone writes the new name to the cell only
// on true.
bool ItemListCtrlLogic::OnRename(IOrvixItem* cell, BSTR name) {
  if (cell == nullptr || name == nullptr) return false;
  UINT32 id = 0;
  if (FAILED(cell->get_Id(&id))) return false;
  return OXSetName(id, name) != FALSE;
}

void ItemListCtrlLogic::GetDragSource(ItemDragData* data) {
  if (data != nullptr) data->sourceLogic = this;
}

bool ItemListCtrlLogic::CanDropAt(ItemDragData*) { return true; }
void ItemListCtrlLogic::OnCut() {}
void ItemListCtrlLogic::OnPaste(POINT) {}
void ItemListCtrlLogic::ShowItemMenu() {}
void ItemListCtrlLogic::ShowSelectionMenu() {}
void ItemListCtrlLogic::OnItemOpened(RightButtonMenu*) {}
bool ItemListCtrlLogic::CanRename() { return true; }
void ItemListCtrlLogic::OnSelectionChanged(IOrvixItem*) {}
void ItemListCtrlLogic::OnListCreated() {}

bool ItemListCtrlLogic::HasNoFocusItem() {
  SelectSet* set = GetSelectSet();
  return set != nullptr && set->GetFocusItem() == nullptr;
}

bool ItemListCtrlLogic::IsEditable() { return true; }

bool ItemListCtrlLogic::CreateItems(ItemIdVector ids, int index) {
  if (ids.empty() || m_itemMgr == nullptr) return false;
  OrvixItemVector batch;
  std::vector<ATL::CComPtr<IOrvixItem>> held;
  for (UINT32 id : ids) {
    ATL::CComPtr<IOrvixItem> cell;
    m_itemMgr->GetItem(id, &cell, true);
    if (!cell) continue;
    // The pending id is used up by the first matching cell, so making that cell again later does
    // not light it again.
    if (id == m_pendingHighlightId) {
      m_itemMgr->OnItemOpened(id);
      (void)cell->put_Highlight(1);
      m_pendingHighlightId = 0;
    }
    (void)cell->put_Dimmed(0);
    (void)cell->put_Selected(0);
    (void)cell->SetHidden(FALSE);
    batch.push_back(cell);
    held.push_back(cell);
  }
  if (!batch.empty() && m_list != nullptr) m_list->AddItem(&batch, index);
  // True says the request was valid, not that a cell was made; ids without a cell are passed over.
  return true;
}

void ItemListCtrlLogic::StartIconTimer() {
  // Setting the timer again on every call would push its next tick back during steady scrolling.
  // The flag is set only when the interval takes, so a failed start is tried again by the next
  // call.
  if (m_iconTimerRunning) return;
  m_iconTimer.Erase(kIconTimer);
  if (m_iconTimer.SetInterval(kIconTimerMs, kIconTimer)) m_iconTimerRunning = true;
}

void ItemListCtrlLogic::StopIconTimer() {
  m_pendingFirst = -1;
  m_pendingLast = -1;
  m_iconTimerRunning = false;
  m_iconTimer.Erase(kIconTimer);
}

HRESULT ItemListCtrlLogic::OnTimer(UINT timerId) {
  if (timerId != kIconTimer) return S_OK;
  const int from = m_pendingFirst;
  const int to = m_pendingLast;
  if (from > to) {
    StopIconTimer();
    return S_OK;
  }
  // Steps share their border index. For 0 to 49 the ticks cover 0 to 20, 20 to 40 and 40 to 49,
  // and the last one stops the timer.
  int next = from + kIconBatch;
  bool final = false;
  if (next >= to) {
    next = to;
    final = true;
  }
  m_pendingFirst = next;
  const int n = static_cast<int>(m_ids.size());
  // Ids may have been removed since the range was set. With 0 to 49 pending and 10 ids left, the
  // first tick is cut to 0 to 9 and the second starts at 20 and ends here.
  if (from >= n) {
    StopIconTimer();
    return S_OK;
  }
  if (next >= n) next = n - 1;
  if (m_itemMgr != nullptr) {
    for (int i = std::max(from, 0); i <= next; ++i) {
      const UINT32 id = m_ids[i];
      ATL::CComPtr<IOrvixItem> cell;
      m_itemMgr->GetItem(id, &cell, false);
      CZRStringW path;
      if (cell && m_itemMgr->GetItemIconPath(id, &path)) (void)cell->put_IconPath(CZRBSTR(path));
    }
  }
  if (final) StopIconTimer();
  return S_OK;
}

int ItemListCtrlLogic::IndexOfId(UINT32 id) {
  const auto it = std::find(m_ids.begin(), m_ids.end(), id);
  return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
}

void ItemListCtrlLogic::LocateItem(UINT32 id) {
  if (id == 0 || m_list == nullptr) return;
  const int at = IndexOfId(id);
  if (at >= 0) m_list->ScrollToItem(at);
}

bool ItemListCtrlLogic::HighlightNewItem(const ItemIdVector& ids) {
  if (m_itemMgr == nullptr) return false;
  UINT32 found = 0;
  // Searched from the back, so the last new id in the batch is the one lit.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    if (m_itemMgr->IsNewItem(*it)) {
      found = *it;
      break;
    }
  }
  // Without a new id the earlier highlight stays as it is.
  if (found == 0) return false;
  if (m_highlightedId != 0) {
    ATL::CComPtr<IOrvixItem> cell;
    m_itemMgr->GetItem(m_highlightedId, &cell, false);
    if (cell && m_list != nullptr) {
      ATL::CComPtr<ILXElement> parent;
      // The earlier cell goes dark only while it is still a child of this list; under another
      // parent its highlight is left alone.
      if (SUCCEEDED(cell->GetParentElement(&parent)) && parent.IsEqualObject(m_list)) (void)cell->put_Highlight(0);
    }
  }
  m_highlightedId = found;
  m_pendingHighlightId = found;
  return true;
}

SelectSet* ItemListCtrlLogic::GetSelectSet() { return m_list != nullptr ? m_list->GetSelectSet() : nullptr; }

bool ItemListCtrlLogic::CreateRightButtonMenu() {
  if (m_list == nullptr) return false;
  // One menu object serves every request and has Create called on it each time. If the host window
  // cannot be had, the object stays for the next try.
  if (!m_menu) m_menu = std::make_unique<RightButtonMenu>();
  ATL::CComPtr<ILXElement> window;
  if (FAILED(m_list->GetHostWindow(&window))) return false;
  m_menu->Create(window, this);
  return true;
}
