/*
 * Overrides the mirror grid's key, drag and drop handlers so that they act on contacts. A drag
 * begun in this grid raises a flag in the shared model; OnDrop reads that flag to tell a reorder
 * of the selected cells from a file that comes from outside. Ending the drag or destroying the
 * list lowers it again. Deletions and dropped files go to the contacts data, while a reorder goes
 * to the list's logic and is followed by a new arrangement. When no contacts data was set, the
 * process's instance is used.
 */
#include "mirrorscreen/FriendsItemListCtrl.h"

#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MirrorFileDrop.h"
#include "uikit/LXTypes.h"
#include "winapi/ole.h"
#include "winapi/input.h"

// CreateInstance hands back an object with no reference yet; the smart pointer takes the first
// one. The pointer stored in out carries no reference, so it is good only while the caller or
// someone else holds the list.
ATL::CComPtr<IItemListCtrl> CreateFriendsItemListCtrl(FriendsData* data, FencesData* model, FriendsItemListCtrl** out) {
  ATL::CComObject<FriendsItemListCtrl>* object = nullptr;
  if (FAILED(ATL::CComObject<FriendsItemListCtrl>::CreateInstance(&object)) || object == nullptr) return {};
  object->SetModel(model);
  object->SetFriendsData(data);
  ATL::CComPtr<IItemListCtrl> list(object);
  if (out != nullptr) *out = object;
  return list;
}

FriendsData* FriendsItemListCtrl::Friends() const {
  return m_friends != nullptr ? m_friends : FriendsData::GetInstance();
}

HRESULT FriendsItemListCtrl::OnKeyDown(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  // While a name is being edited, Delete belongs to the edit box and must not remove contacts.
  if (message == nullptr || IsRenameEditShown()) return S_OK;
  const UINT key = static_cast<UINT>(message->words[4]);
  if (key != VK_DELETE || !m_selectSet) return S_OK;
  OrvixItemVector cells;
  m_selectSet->GetItems(&cells, false, false);
  std::vector<UINT32> ids;
  for (IOrvixItem* cell : cells) {
    UINT32 id = static_cast<UINT32>(-1);
    if (cell == nullptr || FAILED(cell->get_Id(&id))) continue;
    // An id of -1 stands for no contact, so a cell that still has it is passed over.
    if (id != static_cast<UINT32>(-1)) ids.push_back(id);
  }
  // Ids first: each removal takes a cell out of the selection.
  for (UINT32 id : ids) (void)Friends()->RemoveContact(id);
  return S_OK;
}

HRESULT FriendsItemListCtrl::OnBeginDrag(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (FencesData* model = Model()) model->m_bContactsDrag = true;
  return S_OK;
}

HRESULT FriendsItemListCtrl::OnEndDrag(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (FencesData* model = Model()) model->m_bContactsDrag = false;
  return S_OK;
}

HRESULT FriendsItemListCtrl::OnDragEnter(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) { return S_OK; }

HRESULT FriendsItemListCtrl::OnDragLeave(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) { return S_OK; }

HRESULT FriendsItemListCtrl::OnDragOver(ILXElement*, LXMessage* message, LXWORD, LXWORD, BOOL*) {
  if (message == nullptr) return S_OK;
  // The message word carries the address of the caller's drop effect, which may be null; the
  // scroll below happens either way.
  if (auto* out = reinterpret_cast<DWORD*>(message->words[LXDRAG_WORD_RESULT])) *out = DROPEFFECT_MOVE;
  POINT point = DropPoint(message);
  AutoScrollAt(&point);
  return S_OK;
}

HRESULT FriendsItemListCtrl::PrepareDragData(LXMessage*) { return S_OK; }

HRESULT FriendsItemListCtrl::OnDrop(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) {
  if (message == nullptr) return S_OK;
  // Holds the list alive to the end of the method, since the base handler or the contacts data may
  // lead to its release.
  ATL::CComPtr<IItemListCtrl> keep(this);
  const LXWORD origin = message->words[LXDRAG_WORD_ORIGIN];
  const LXWORD kind = message->words[LXDRAG_WORD_SIZE];
  const LXWORD data = message->words[LXDRAG_WORD_DATA];
  // The mirror list tidies the drag's marks; an outside block of no kind
  // it takes leaves the desktop folder alone.
  LXMessage tidy = *message;
  tidy.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_OUTSIDE;
  tidy.words[LXDRAG_WORD_SIZE] = 0;
  (void)MRItemListCtrl::OnDrop(sender, &tidy, w1, w2, handled);
  // The flag is tested before the origin, so a drag begun among the contacts is a reorder whatever
  // the message says about its source.
  if (FencesData* model = Model(); model != nullptr && model->m_bContactsDrag) return ReorderSelection(message);
  // Mirror items dropped here stay where they were.
  if (origin != LXDRAG_ORIGIN_OUTSIDE || kind != LXDRAG_KIND_OUTSIDE || data == 0) return S_OK;
  const auto* block = reinterpret_cast<const LXOutsideDropData*>(data);
  if (block->kind != LXDROP_DATAOBJECT) return S_OK;
  auto* object = reinterpret_cast<IDataObject*>(block->dataObjectOrCount);
  if (object == nullptr) return E_FAIL;
  FriendsData* friends = Friends();
  // Asked before the data object is read, so nothing is extracted for a file that would be
  // refused.
  if (!friends->TakesDroppedFiles()) return S_OK;
  // The medium is released inside, whatever it held.
  const std::u16string name = MirrorFileDrop::LastDroppedName(object);
  if (!name.empty()) (void)friends->TakeDroppedFile(name);
  return S_OK;
}

// Moves the selected ids to the drop point. The caller has checked message for null. An empty
// selection is an error, while cells that give no id are just left out of the move.
HRESULT FriendsItemListCtrl::ReorderSelection(const LXMessage* message) {
  if (!m_selectSet) return S_OK;
  OrvixItemVector cells;
  m_selectSet->GetItems(&cells, false, false);
  if (cells.empty()) return E_FAIL;
  ItemIdVector ids;
  for (IOrvixItem* cell : cells) {
    UINT32 id = 0;
    if (cell != nullptr && SUCCEEDED(cell->get_Id(&id))) ids.push_back(id);
  }
  UINT32 hit = static_cast<UINT32>(-1);
  ATL::CComPtr<IOrvixItem> target;
  (void)HitTest(DropPoint(message), &hit, &target);
  // The order lives in the list only; the next load is the folder's.
  if (m_logic != nullptr) {
    (void)m_logic->MoveItemIds(ids, hit);
    // The move changes the order of the ids, so the cells have to be laid out again to show it.
    ArrangeItems(-1, -1, false, -1);
  }
  return S_OK;
}

POINT FriendsItemListCtrl::DropPoint(const LXMessage* message) {
  return POINT{static_cast<LONG>(message->words[6]), static_cast<LONG>(message->words[7])};
}

STDMETHODIMP FriendsItemListCtrl::OnDestroy() {
  // The flag lives in the model, not in the list. Left raised, it would make another list on the
  // same model treat an outside file as a reorder.
  if (FencesData* model = Model()) model->m_bContactsDrag = false;
  return MRItemListCtrl::OnDestroy();
}
