#include "mirrorscreen/FriendsItemListCtrl.h"

#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FriendsData.h"
#include "winapi/input.h"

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
  if (message == nullptr || IsRenameEditShown()) return S_OK;
  const UINT key = static_cast<UINT>(message->words[4]);
  if (key != VK_DELETE || !m_selectSet) return S_OK;
  OrvixItemVector cells;
  m_selectSet->GetItems(&cells, false, false);
  std::vector<UINT32> ids;
  for (IOrvixItem* cell : cells) {
    UINT32 id = static_cast<UINT32>(-1);
    if (cell == nullptr || FAILED(cell->get_Id(&id))) continue;
    if (id != static_cast<UINT32>(-1)) ids.push_back(id);
  }
  // Ids first: each removal takes a cell out of the selection.
  for (UINT32 id : ids) (void)Friends()->RemoveContact(id);
  return S_OK;
}

STDMETHODIMP FriendsItemListCtrl::OnDestroy() {
  if (FencesData* model = Model()) model->m_bContactsDrag = false;
  return MRItemListCtrl::OnDestroy();
}
