// MRItemListCtrl: drag and drop within and between the mirror grids, files
// dropped by other programs, and the drag of files out of the screen.
#include <algorithm>

#include "core/ClickReport.h"
#include "core/Log.h"
#include "itemgrid/DragDropManager.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/SelectBox.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FileDropList.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MRDataObject.h"
#include "mirrorscreen/MRDropSource.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MirrorFileDrop.h"
#include "mirrorscreen/MirrorUtil.h"
#include "winapi/clock.h"
#include "winapi/ole.h"
#include "winapi/window.h"

namespace {

constexpr UINT32 kSpecial = static_cast<UINT32>(DesktopItemType::Special);
constexpr UINT32 kFolder = static_cast<UINT32>(DesktopItemType::Folder);
constexpr LONG kOpaque = 255;
constexpr UINT32 kNoItem = static_cast<UINT32>(-1);

// The result word holds the address of a DWORD; a zero word means there is no place for an effect,
// and nothing is written.
void SetEffect(LXMessage* message, DWORD effect) {
  if (auto* out = reinterpret_cast<DWORD*>(message->words[LXDRAG_WORD_RESULT])) *out = effect;
}

// Words 6 and 7 are the pointer's x and y in drag-over and drop messages only. OnBeginDrag fills
// word 6 of its own message with the record's address, so this must not be used there.
POINT CursorOf(const LXMessage* message) {
  return POINT{static_cast<LONG>(message->words[6]), static_cast<LONG>(message->words[7])};
}

DragDropManager* Picture() { return Singlton<DragDropManager>::Instance(); }

}  // namespace

STDMETHODIMP MRItemListCtrl::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                           LXWORD reserved) {
  // The base class handles the message in every case, even when the preparation fails. A drag out
  // of the rename edit is left without file data.
  if (message != nullptr && message->Id() == LXM_DRAGOUT && !IsRenameElement(sender)) {
    ATL::CComPtr<IItemListCtrl> keep(this);
    (void)PrepareDragData(message);
  }
  return ItemListCtrl::HandleMessage(sender, message, handled, result, reserved);
}

OrvixItemVector MRItemListCtrl::DraggedCells() const {
  OrvixItemVector cells;
  if (m_selectSet) m_selectSet->GetItems(&cells, false, true);
  return cells;
}

// Asks the record in the model, not this list's own selection, because the drag may have begun in
// another grid. Without a live record no cell counts as dragged.
bool MRItemListCtrl::IsDraggedCell(IOrvixItem* cell) {
  MirrorDragSelection* record = Model()->GetDragSelection();
  if (cell == nullptr || record == nullptr || record->selectSet == nullptr) return false;
  OrvixItemVector dragged;
  record->selectSet->GetItems(&dragged, false, true);
  return std::find(dragged.begin(), dragged.end(), cell) != dragged.end();
}

// Also forgets the hover, so the next cell has to go through the whole delay again before it
// becomes the target.
void MRItemListCtrl::ReleaseDropTarget() {
  if (m_dropTarget) (void)m_dropTarget->put_Selected(0);
  m_dropTarget.Release();
  m_hoverCell.Release();
  m_hoverRunning = false;
}

HRESULT MRItemListCtrl::OnDragQuery(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) {
  // Nothing selected: no drag starts.
  if (DraggedCells().empty()) return E_FAIL;
  return ItemListCtrl::OnDragQuery(sender, message, w1, w2, handled);
}

HRESULT MRItemListCtrl::OnBeginDrag(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  if (m_selectBox) m_selectBox->Hide();
  if (m_dragIndicator) (void)m_dragIndicator->SetHidden(TRUE);
  const OrvixItemVector cells = DraggedCells();
  // DraggedCells is empty when there is no select set, so m_selectSet needs no further null check
  // below this line.
  if (cells.empty()) return E_FAIL;
  FencesData* model = Model();
  auto record = std::make_unique<MirrorDragSelection>();
  record->selectSet = m_selectSet.get();
  record->logic = m_logic;
  record->list = static_cast<IItemListCtrl*>(this);
  // Drop targets find the record in the model; the message names it only
  // so that the framework hands it to them as this drag's.
  message->words[5] = static_cast<LXWORD>(sizeof(MirrorDragSelection));
  // The address stays valid when the unique_ptr moves into the model below. OnDrop compares it
  // with the model's record to recognise this drag.
  message->words[6] = reinterpret_cast<LXWORD>(record.get());
  model->ClearDragSelection();
  model->SetDragSelection(std::move(record));
  std::vector<IOrvixItem*> images;
  m_dimmedCells.clear();
  for (IOrvixItem* cell : cells) {
    // These references let FinishMirrorDrag restore the opacity even of cells that the drop has
    // taken out of the list.
    m_dimmedCells.emplace_back(cell);
    (void)cell->SetAlpha(kDraggedAlpha);
    (void)cell->put_Highlight(0);
    images.push_back(cell);
  }
  HWND hwnd = nullptr;
  (void)GetWindowHandle(&hwnd);
  const DWORD position = GetMessagePos();
  // GetMessagePos packs signed 16-bit coordinates. The SHORT casts keep points left of or above
  // the primary monitor: 0xFFF6 becomes -10, not 65526.
  const POINT at{static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position))};
  IOrvixItem* focus = m_selectSet->GetFocusItem();
  Picture()->CreateDragImage(reinterpret_cast<DWORD_PTR>(hwnd), images, focus != nullptr ? focus : cells.front(), at);
  return S_OK;
}

// Moves a cell through two stages: m_hoverCell while its delay runs, then m_dropTarget, which is
// shown selected. Leaving the cell for empty space, a dragged cell or another cell ends either
// stage.
HRESULT MRItemListCtrl::OnDragOver(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  FencesData* model = Model();
  model->m_pPressedCell.Release();
  SetEffect(message, model->m_bContactsDrag ? DROPEFFECT_NONE : DROPEFFECT_MOVE);
  POINT point = CursorOf(message);
  // Scrolling works on a copy of the point; the hit test below reads the pointer from the message
  // again.
  AutoScrollAt(&point);
  UINT32 id = kNoItem;
  ATL::CComPtr<IOrvixItem> cell;
  const bool onCell = HitTest(CursorOf(message), &id, &cell);
  // A dragged cell is no candidate, so the items in motion never light up as their own target.
  IOrvixItem* candidate = onCell && cell && !IsDraggedCell(cell) ? cell.p : nullptr;
  if (m_dropTarget && candidate != m_dropTarget) ReleaseDropTarget();
  if (candidate == nullptr) {
    m_hoverCell.Release();
    m_hoverRunning = false;
    return S_OK;
  }
  if (candidate == m_dropTarget) return S_OK;
  const DWORD now = GetTickCount();
  // A different cell starts its own delay; the time spent over the previous one does not count.
  if (!m_hoverRunning || candidate != m_hoverCell) {
    m_hoverCell = candidate;
    m_hoverRunning = true;
    m_hoverTick = now;
  } else if (now - m_hoverTick < kHoverMs) {
    // Each message inside the delay restarts it, so the cell becomes the target when a message
    // comes at least kHoverMs after the previous one over the same cell. The unsigned difference
    // stays right when the tick count wraps.
    m_hoverTick = now;
  } else {
    m_dropTarget = candidate;
    (void)m_dropTarget->put_Selected(1);
    m_hoverCell.Release();
    m_hoverRunning = false;
  }
  return S_OK;
}

HRESULT MRItemListCtrl::OnDragEnter(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  // OnDragLeave and OnDrop send the matching FALSE; a new way to end the drag over this list has
  // to send it too.
  BroadcastToItems(TRUE);
  ClearInsertMark();
  return S_OK;
}

HRESULT MRItemListCtrl::OnDragLeave(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) {
  // A cell's own leave is no leave of the list.
  if (IsOwnFrame(sender)) {
    ReleaseDropTarget();
    ClearInsertMark();
    BroadcastToItems(FALSE);
  }
  return ItemListCtrl::OnDragLeave(sender, message, w1, w2, handled);
}

HRESULT MRItemListCtrl::OnEndDrag(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  FinishMirrorDrag();
  return S_OK;
}

// Reached from the end message and, after a drop, from the OnDrop of the receiving list. It may
// run twice for one drag: the second time the record is gone and the dimmed list is empty, so the
// logic hears of the end once.
void MRItemListCtrl::FinishMirrorDrag() {
  ATL::CComPtr<IItemListCtrl> keep(this);
  FencesData* model = Model();
  MirrorDragSelection* record = model->GetDragSelection();
  // Only the list that began the drag may clear the record; an end message reaching another list
  // leaves it alone. The record belongs to the model, so it must not be read after the clear.
  const bool mine = record != nullptr && record->list == static_cast<IItemListCtrl*>(this);
  if (mine) model->ClearDragSelection();
  for (auto& cell : m_dimmedCells) (void)cell->SetAlpha(kOpaque);
  m_dimmedCells.clear();
  ReleaseDropTarget();
  DragDropManager* picture = Picture();
  picture->EndDrag();
  if (mine && m_logic != nullptr && m_selectSet) (void)m_logic->OnDragEnd(m_selectSet.get(), 0, 4);
  picture->m_bDragging = false;
}

HRESULT MRItemListCtrl::OnDrop(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  ATL::CComPtr<IItemListCtrl> keep(this);
  ClearInsertMark();
  BroadcastToItems(FALSE);
  Picture()->EndDrag();
  // No path below raises the effect again, so the sender reads DROPEFFECT_NONE even for a drop
  // that was taken.
  SetEffect(message, DROPEFFECT_NONE);
  FencesData* model = Model();
  const LXWORD origin = message->words[LXDRAG_WORD_ORIGIN];
  const LXWORD data = message->words[LXDRAG_WORD_DATA];
  if (origin == LXDRAG_ORIGIN_FRAMEWORK) {
    MirrorDragSelection* record = model->GetDragSelection();
    // Only the live record of this process's mirror drag; any other block
    // (an icon grid's, a stale one) is refused.
    if (record == nullptr || data != reinterpret_cast<LXWORD>(record)) {
      ReleaseDropTarget();
      return E_FAIL;
    }
    // Handling the drop can show a message box, during which the end message may clear the record,
    // so the work goes on with a copy. The copy holds plain pointers and keeps neither the set nor
    // the list alive.
    const MirrorDragSelection copy = *record;
    DropMirrorItems(copy, CursorOf(message));
    // The source's pressed cell may have left its list with the drop, and
    // with it the end message: the source ends its drag now.
    if (model->GetDragSelection() == record) {
      // Skipped when the source has already ended its drag and the model no longer holds this
      // record. A source of another list type fails the cast and is left to its own end message.
      if (auto* source = dynamic_cast<MRItemListCtrl*>(copy.list)) source->FinishMirrorDrag();
    }
    return S_OK;
  }
  ReleaseDropTarget();
  // Origin, size word and address are all checked before the block is read as LXOutsideDropData.
  if (origin != LXDRAG_ORIGIN_OUTSIDE || message->words[LXDRAG_WORD_SIZE] != LXDRAG_KIND_OUTSIDE || data == 0) {
    return E_FAIL;
  }
  const auto* block = reinterpret_cast<const LXOutsideDropData*>(data);
  // Outside files go to the desktop folder whichever cell lies under the pointer.
  const std::u16string desktop = Util::GetDesktopFolderPath();
  if (block->kind == LXDROP_FILELIST) {
    std::vector<std::u16string> paths;
    // The whole list is read before the first file is taken, so a refused list leaves no part of
    // it behind.
    if (!FileDropList::ReadFrameworkList(*block, &paths)) {
      LogWrite(u"file", __LINE__, u"func", 2, u"MirrorScreen", u"file list refused: a path runs past its block");
      return E_FAIL;
    }
    for (const std::u16string& path : paths) MirrorFileDrop::TakeFile(path, desktop, true);
    return S_OK;
  }
  if (block->kind == LXDROP_DATAOBJECT) {
    // The framework keeps its reference to the data object.
    const std::u16string name =
        MirrorFileDrop::LastDroppedName(reinterpret_cast<IDataObject*>(block->dataObjectOrCount));
    // Signed in with the contacts shown, a dropped file becomes a contact.
    if (FriendsData* contacts = FriendsData::InstanceIfCreated(); contacts != nullptr && contacts->TakesDroppedFiles()) {
      // The contacts claim the drop even when it yields no name; it does not go on to the desktop.
      if (!name.empty()) (void)contacts->TakeDroppedFile(name);
      return S_OK;
    }
    MirrorFileDrop::TakeFile(name, desktop, false);
    return S_OK;
  }
  return E_FAIL;
}

// Tries the cell under the pointer as Recycle Bin, then as folder; a drop anywhere else only
// reorders the grids and touches no file.
void MRItemListCtrl::DropMirrorItems(const MirrorDragSelection& record, POINT point) {
  FencesData* model = Model();
  UINT32 hitId = kNoItem;
  ATL::CComPtr<IOrvixItem> cell;
  const bool onCell = HitTest(point, &hitId, &cell);
  if (onCell && cell) (void)cell->put_Selected(0);
  ReleaseDropTarget();
  OrvixItemVector dragged;
  if (record.selectSet != nullptr) record.selectSet->GetItems(&dragged, false, true);
  std::vector<UINT32> ids;
  for (IOrvixItem* item : dragged) {
    UINT32 id = 0;
    if (SUCCEEDED(item->get_Id(&id))) ids.push_back(id);
  }
  // Dropping items 5 and 7 onto item 7 changes nothing. The check also guarantees RearrangeDropped
  // an insertion point that is not among the moved ids.
  if (ids.empty() || std::find(ids.begin(), ids.end(), hitId) != ids.end()) return;
  if (onCell && cell) {
    DesktopItemInfo item;
    const bool known = model->GetItemInfo(hitId, &item);
    // An id of 0 counts as no bin, so it must not match a hit. The bin is known by its id alone
    // and needs no model record.
    if (model->GetRecycleBinId() != 0 && hitId == static_cast<UINT32>(model->GetRecycleBinId())) {
      (void)ReportClick("0x8001e6e");
      // A pending tip uses up this drop: the user sees the tip and nothing is recycled.
      // ShowPendingTip clears its state, so the next drop goes through. The folder case below
      // works alike.
      if (!ShowPendingTip() && m_logic != nullptr) {
        (void)m_logic->OnDrop(record.selectSet, cell, CMRItemListCtrlLogic::kDropRecycle);
      }
      return;
    }
    if (known && item.type == kFolder) {
      if (!ShowPendingTip() && m_logic != nullptr) {
        (void)m_logic->OnDrop(record.selectSet, cell, CMRItemListCtrlLogic::kDropIntoFolder);
      }
      return;
    }
  }
  RearrangeDropped(record, ids, hitId);
}

// Takes the ids out of every fence and the desktop, then inserts them here, so that an item sits
// in one grid only. Lists the drag did not involve are merely arranged again.
void MRItemListCtrl::RearrangeDropped(const MirrorDragSelection& record, const std::vector<UINT32>& ids,
                                      UINT32 beforeId) {
  FencesData* model = Model();
  const ItemIdVector moved(ids.begin(), ids.end());
  for (auto& [fenceId, fence] : model->GetFenceMap()) {
    if (!fence.frame) continue;
    IItemListCtrlLogic* logic = fence.frame->GetItemListLogic();
    IItemListCtrl* list = fence.frame->GetItemList();
    if (logic == nullptr || list == nullptr) continue;
    (void)logic->RemoveItemIds(moved, true);
    list->ArrangeItems(-1, -1, false, -1);
  }
  IItemListCtrlLogic* desktopLogic = model->GetDesktopLogic();
  IItemListCtrl* desktopList = model->m_pDesktopList;
  if (desktopLogic != nullptr && desktopList != nullptr) {
    (void)desktopLogic->RemoveItemIds(moved, true);
    desktopList->ArrangeItems(-1, -1, false, -1);
  }
  // Has to follow the removals, which also cover this list: inserting first would let them take
  // the items out again. beforeId survives them because DropMirrorItems refuses a drop onto a
  // dragged item.
  if (m_logic != nullptr) (void)m_logic->InsertItemIds(moved, beforeId, false);
  ArrangeItems(-1, -1, false, -1);
  IItemListCtrl* self = static_cast<IItemListCtrl*>(this);
  const char* report = "0x8001e65";
  // The same-list test comes first: a move within the desktop reports 0x8001e68, although the
  // desktop test would match it too. The initial code remains for a move between two fences.
  if (record.list == self) {
    report = "0x8001e68";
  } else if (record.list == desktopList) {
    report = "0x8001e67";
  } else if (self == desktopList) {
    report = "0x8001e66";
  }
  (void)ReportClick(report);
  // The layout is written after the frame that shows the drop.
  model->SaveSoon();
}

// Fills words 4 and 5 with the data object and the drop source. If either is already set, the
// message is left as it is with S_FALSE.
HRESULT MRItemListCtrl::PrepareDragData(LXMessage* message) {
  if (message->words[4] != 0 || message->words[5] != 0) return S_FALSE;
  const OrvixItemVector cells = DraggedCells();
  if (cells.empty()) return E_FAIL;
  std::vector<std::u16string> paths;
  for (IOrvixItem* cell : cells) {
    DesktopItemInfo item;
    // Special items are no files: a target would take them for files and move them.
    if (!ReadItem(cell, &item) || item.type == kSpecial || item.wsFullPath.empty()) continue;
    // One unusable item does not stop the others: a folder dragged together with a special item
    // goes out alone.
    paths.push_back(item.wsFullPath);
  }
  if (paths.empty()) return E_FAIL;
  const std::u16string list = FileDropList::Join(paths);
  HGLOBAL block = FileDropList::Build(list, FileDropList::ExactBytes(list));
  if (block == nullptr) return E_FAIL;
  ATL::CComPtr<IDataObject> data = CMRDataObject::ForFileDrop(block);
  ATL::CComObject<CMRDropSource>* source = nullptr;
  if (!data || FAILED(ATL::CComObject<CMRDropSource>::CreateInstance(&source)) || source == nullptr) return E_FAIL;
  // CreateInstance returns the object with a reference count of zero; this pointer takes its first
  // reference.
  ATL::CComPtr<IDropSource> dropSource(source);
  // Detach passes both references to the message. They are stored only once both objects exist, so
  // a failure above leaves the two words zero.
  message->words[4] = reinterpret_cast<LXWORD>(data.Detach());
  message->words[5] = reinterpret_cast<LXWORD>(dropSource.Detach());
  return S_OK;
}
