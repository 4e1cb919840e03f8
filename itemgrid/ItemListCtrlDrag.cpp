// ItemListCtrl: drag and drop between lists. The source list answers the
// drag query with an invisible stand-in, dims the dragged cells and has the
// drag manager draw them; a list under the cursor shows an insert mark and
// asks its strategy where a drop may go. The drag record is the source's
// own: a drop target accepts it only while it is the live record of the
// current drag, never a block of the right size.
#include <algorithm>

#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "itemgrid/DragDropManager.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/SelectSet.h"
#include "winapi/input.h"
#include "winapi/ole.h"
#include "winapi/rect.h"

namespace {

constexpr LONG kIndicatorSide = 52;
// As a handler's answer, S_FALSE makes the dispatcher's drag path go on to the base class, so a
// list without a selection set gets the default drag handling.
constexpr HRESULT kNoSelectSet = S_FALSE;

// The result word holds the address of the sender's DWORD, not the effect itself. A null address
// is skipped, so callers need no check of their own.
void SetEffect(LXMessage* message, DWORD effect) {
  if (auto* out = reinterpret_cast<DWORD*>(message->words[LXDRAG_WORD_RESULT])) *out = effect;
}

}  // namespace

// The word from the message is compared as an address and not read through, so a stale or foreign
// pointer is turned away without touching its memory. Once the source clears s_liveDrag, later
// drag messages get null here.
ItemDragData* ItemListCtrl::DragDataOf(const LXMessage* message) {
  if (message == nullptr || s_liveDrag == nullptr) return nullptr;
  if (message->words[LXDRAG_WORD_ORIGIN] != LXDRAG_ORIGIN_FRAMEWORK) return nullptr;
  if (reinterpret_cast<ItemDragData*>(message->words[LXDRAG_WORD_DATA]) != s_liveDrag) return nullptr;
  return s_liveDrag;
}

// Drops a drag without the steps of OnEndDrag: the logic is not told, and dimming and selection
// stay as they are. The static drop-list pointer is cleared before the early return, because a
// list that is merely a target has no record but may still be the current one. Releasing
// m_dragFocusItem makes a later OnEndDrag return at once.
void ItemListCtrl::WithdrawDrag() {
  if (s_currentDropList == this) s_currentDropList = nullptr;
  if (!m_dragData) return;
  if (s_liveDrag == m_dragData.get()) s_liveDrag = nullptr;
  m_dragData.reset();
  // InstanceIfCreated keeps a withdrawal from creating a manager just to end a drag in it.
  if (DragDropManager* m = DragDropManager::InstanceIfCreated()) {
    m->EndDrag();
    m->m_bDragging = false;
  }
  m_dragEndListener.Detach();
  m_dragFocusItem.Release();
}

HRESULT ItemListCtrl::OnDragQuery(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  if (!m_selectSet || m_selectSet->GetFocusItem() == nullptr) return E_FAIL;
  if (!m_dragIndicator) {
    ATL::CComPtr<ILXFrame> frame;
    if (!Util::QueryPlatformService(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)) ||
        FAILED(frame->Create(GetFrame(), 0))) {
      return E_FAIL;
    }
    (void)frame->SetSize(kIndicatorSide, kIndicatorSide);
    (void)frame->SetMouseTransparent(TRUE);
    (void)frame->SetAlpha(0);
    // Stored after Create has succeeded, so a failed attempt leaves the member empty and the next
    // query tries again.
    m_dragIndicator = frame;
  }
  // The square is centred over the press point with its bottom edge on it: a press at (200, 300)
  // gives (174, 248), which is then turned into client coordinates.
  POINT at{m_pressPoint.x - kIndicatorSide / 2, m_pressPoint.y - kIndicatorSide};
  (void)ScreenToClient(&at);
  (void)m_dragIndicator->SetPosition(at.x, at.y);
  (void)m_dragIndicator->SetHidden(FALSE);
  // The pointer put in word 4 carries a reference of its own, so a release by the receiver does
  // not use up the one m_dragIndicator holds.
  m_dragIndicator.p->AddRef();
  message->words[4] = reinterpret_cast<LXWORD>(static_cast<ILXElement*>(m_dragIndicator.p));
  return S_OK;
}

HRESULT ItemListCtrl::OnBeginDrag(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  if (m_dragIndicator) (void)m_dragIndicator->SetHidden(TRUE);
  if (!m_selectSet) return kNoSelectSet;
  OrvixItemVector dragged;
  m_selectSet->GetItems(&dragged, true, true);
  // S_OK rather than S_FALSE: with nothing selected, no record is published and the default
  // handling is kept out as well.
  if (dragged.empty()) return S_OK;
  ClearInsertMark();
  m_dragData = std::make_unique<ItemDragData>();
  m_dragData->source = m_selectSet.get();
  s_liveDrag = m_dragData.get();
  // The message carries the record's size and address, while m_dragData stays the owner. The
  // address is good until OnEndDrag or WithdrawDrag frees the record.
  message->words[5] = static_cast<LXWORD>(sizeof(ItemDragData));
  message->words[6] = reinterpret_cast<LXWORD>(m_dragData.get());
  if (m_logic != nullptr) m_logic->GetDragSource(m_dragData.get());
  std::vector<IOrvixItem*> cells;
  for (IOrvixItem* cell : dragged) {
    (void)cell->put_Dimmed(1);
    cells.push_back(cell);
  }
  IOrvixItem* focus = m_selectSet->GetFocusItem();
  Singlton<DragDropManager>::Instance()->CreateDragImage(0, cells, focus, m_pressPoint);
  // The source counts as the first list under the cursor, so entering another list makes
  // OnDragEnter clear the source's mark and notify it.
  s_currentDropList = this;
  // A listener left from an earlier drag is detached before the new focus cell is watched.
  // m_dragFocusItem also serves as the flag by which OnEndDrag knows that this list is the source.
  m_dragEndListener.Detach();
  m_dragFocusItem = focus;
  if (focus != nullptr) (void)m_dragEndListener.AddMessageListener(focus, LXM_DRAGEND, &ItemListCtrl::OnFocusCellDragEnd);
  return S_OK;
}

// The end of a drag can arrive through this listener as well as through the dispatcher. Whichever
// comes second finds m_dragFocusItem released and does nothing.
HRESULT ItemListCtrl::OnFocusCellDragEnd(LXMessage* message, BOOL* handled, LXWORD*, LXWORD) {
  return OnEndDrag(nullptr, message, 0, 0, handled);
}

HRESULT ItemListCtrl::OnEndDrag(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  // Only the source acts, once: its own record is the one it frees.
  if (!m_dragFocusItem) return S_OK;
  // The logic's callback and the releases below could give up the last outside reference while
  // members are still in use.
  ATL::CComPtr<IItemListCtrl> keep(this);
  // The shared pointer goes before the record it points to, so DragDataOf cannot match freed
  // memory.
  if (s_liveDrag == m_dragData.get()) s_liveDrag = nullptr;
  m_dragData.reset();
  if (ItemListCtrl* current = s_currentDropList) {
    current->ResetInsertMark();
    s_currentDropList = nullptr;
  }
  ClearInsertMark();
  DragDropManager* manager = Singlton<DragDropManager>::Instance();
  manager->EndDrag();
  manager->m_bDragging = false;
  if (m_selectSet) {
    // The logic is called while the cells are still selected and dimmed. The selection is read
    // again afterwards, since the callback may have changed it.
    if (m_logic != nullptr) (void)m_logic->OnDragEnd(m_selectSet.get(), 0, 4);
    OrvixItemVector dragged;
    m_selectSet->GetItems(&dragged, true, true);
    for (IOrvixItem* cell : dragged) (void)cell->put_Dimmed(0);
    m_selectSet->Clear();
  }
  m_dragEndListener.Detach();
  m_dragFocusItem.Release();
  return S_OK;
}

HRESULT ItemListCtrl::OnDragEnter(ILXElement* sender, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  if (s_currentDropList != nullptr && s_currentDropList != this) {
    // The old list is held because its notification may lead to its release.
    ATL::CComPtr<IItemListCtrl> keepOld(s_currentDropList);
    s_currentDropList->ClearInsertMarkAndNotify();
  }
  s_currentDropList = this;
  // Refusal is written first, so the failing return below leaves no drop allowed.
  SetEffect(message, DROPEFFECT_NONE);
  if (DragDataOf(message) == nullptr) return E_FAIL;
  SetEffect(message, DROPEFFECT_MOVE);
  if (CellOf(sender) != nullptr) m_dragOverItem = true;
  return S_OK;
}

// Moving between the list and its cells also produces leave messages. A cell's leave just resets
// the flag, and the list's own leave is ignored while a cell is entered or the cursor is still
// inside the list's rectangle. The mark therefore goes when the cursor has really left, or when
// its position can't be read.
HRESULT ItemListCtrl::OnDragLeave(ILXElement* sender, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (CellOf(sender) != nullptr) {
    m_dragOverItem = false;
    return S_OK;
  }
  if (m_dragOverItem) return S_OK;
  POINT cursor{};
  RECT screen{};
  if (GetCursorPos(&cursor) && SUCCEEDED(GetScreenRect(&screen)) && PtInRect(&screen, cursor)) return S_OK;
  ClearInsertMark();
  if (m_logic != nullptr) (void)m_logic->OnDragLeave();
  return S_OK;
}

// Tells a drop into a cell from a drop between cells. For the first, intoCell is true and
// insertIndex stays -1. For the second, the result is the cell at the insert index, or null past
// the end: with 5 items, index 5 returns null but still reports 5.
IOrvixItem* ItemListCtrl::DropTargetAt(POINT screen, SelectSet* source, bool* intoCell, int* insertIndex) {
  *intoCell = false;
  *insertIndex = -1;
  if (!m_grid) return nullptr;
  POINT at = screen;
  (void)ScreenToClient(&at);
  const int hit = m_grid->HitTest(at);
  // A cell that the logic refuses as a container is not the end of it: the point is then treated
  // as an insert position.
  if (hit >= 0 && hit < static_cast<int>(m_items.size()) && m_logic != nullptr &&
      m_logic->CanDropOn(source, m_items[hit])) {
    *intoCell = true;
    return m_items[hit];
  }
  *insertIndex = m_grid->IndexFromPoint(at);
  if (*insertIndex >= 0 && *insertIndex < static_cast<int>(m_items.size())) return m_items[*insertIndex];
  return nullptr;
}

HRESULT ItemListCtrl::OnDragOver(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  SetEffect(message, DROPEFFECT_NONE);
  ItemDragData* data = DragDataOf(message);
  if (data == nullptr || m_logic == nullptr || data->source == nullptr) return E_FAIL;
  // Here words 6 and 7 are the cursor in screen coordinates, whereas OnBeginDrag puts the record's
  // address in word 6.
  POINT cursor{static_cast<int>(message->words[6]), static_cast<int>(message->words[7])};
  if (!m_logic->CanDropAt(data)) {
    ClearInsertMark();
    // Scrolling goes on even where no drop may go, so the user can reach a place further along
    // that takes one.
    AutoScrollAt(&cursor);
    return E_FAIL;
  }
  SetEffect(message, DROPEFFECT_MOVE);
  bool intoCell = false;
  int index = -1;
  IOrvixItem* target = DropTargetAt(cursor, data->source, &intoCell, &index);
  // The logic has the last word on the exact target and can take back the move effect set above.
  if (!m_logic->OnDragOver(data->source, target, intoCell ? 1 : 0)) {
    ClearInsertMark();
    SetEffect(message, DROPEFFECT_NONE);
  } else if (intoCell) {
    ClearInsertMark();
  } else {
    SetInsertMark(index);
  }
  AutoScrollAt(&cursor);
  return S_OK;
}

HRESULT ItemListCtrl::OnDrop(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  SetEffect(message, DROPEFFECT_NONE);
  ItemDragData* data = DragDataOf(message);
  if (data == nullptr || m_logic == nullptr || data->source == nullptr) return E_FAIL;
  ClearInsertMark();
  const POINT cursor{static_cast<int>(message->words[6]), static_cast<int>(message->words[7])};
  bool intoCell = false;
  int index = -1;
  IOrvixItem* target = DropTargetAt(cursor, data->source, &intoCell, &index);
  if (!intoCell) {
    // The dragged (dimmed) cells themselves are no target.
    target = nullptr;
    // The search runs forward from the insert index to the first cell that is not dimmed. With
    // index 2 and cells 2 and 3 dragged, the target is cell 4. A negative index skips the loop,
    // and null then stands for no following cell.
    for (int i = std::max(index, 0); index >= 0 && i < static_cast<int>(m_items.size()); ++i) {
      UINT32 dimmed = 0;
      (void)m_items[i]->get_Dimmed(&dimmed);
      if (dimmed == 0) {
        target = m_items[i];
        break;
      }
    }
  }
  DragDropManager* manager = Singlton<DragDropManager>::Instance();
  manager->EndDrag();
  // The question is asked again at the moment of the drop rather than relying on the last
  // drag-over. The drag image is ended before the logic runs, while m_bDragging stays set until it
  // returns.
  if (m_logic->CanDropAt(data)) (void)m_logic->OnDrop(data->source, target, intoCell ? 1 : 0);
  manager->m_bDragging = false;
  return S_OK;
}
