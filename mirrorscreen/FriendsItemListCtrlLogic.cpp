/*
 * Builds the right-click menu of a contact and carries out its one command. OnContextMenu
 * remembers the cell that was hit and keeps the menu, and OnRemoveClick later joins that cell's
 * contact with the selected ones and removes them from the contacts data. Both the cell and the
 * menu are held as members because the click arrives after OnContextMenu has returned.
 */
#include "mirrorscreen/FriendsItemListCtrlLogic.h"

#include <algorithm>
#include <vector>

#include "core/LXElementCreate.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "uikit/LXObjects.h"
#include "winapi/window.h"

CFriendsItemListCtrlLogic::CFriendsItemListCtrlLogic(FriendsData* data, FencesData* model)
    : CMRItemListCtrlLogic(model), m_friends(data) {}

CFriendsItemListCtrlLogic::~CFriendsItemListCtrlLogic() {
  // The listener goes first, so that closing the menu cannot call back into an object that is
  // being destroyed.
  m_events.RemoveAll();
  if (m_menu) (void)m_menu->CloseMenu();
  m_menu.Release();
  m_menuCell.Release();
}

FriendsData* CFriendsItemListCtrlLogic::Friends() const {
  return m_friends != nullptr ? m_friends : FriendsData::GetInstance();
}

bool CFriendsItemListCtrlLogic::OnContextMenu(POINT point) {
  auto* list = dynamic_cast<MRItemListCtrl*>(GetItemList());
  if (list == nullptr) return false;
  UINT32 id = static_cast<UINT32>(-1);
  ATL::CComPtr<IOrvixItem> cell;
  if (!list->HitTest(point, &id, &cell) || !cell || id == static_cast<UINT32>(-1)) return false;
  m_menuCell = cell;
  ATL::CComPtr<ILXPopupMenu> menu;
  // From here on a contact was hit, so the result is true even when the menu cannot be built.
  if (!Util::NewLXPopupMenu(&menu) || !menu || FAILED(menu->Create(nullptr, 0))) return true;
  ATL::CComPtr<ILXMenuItem> item;
  if (FAILED(menu->CreateItem(&item)) || !item) {
    (void)menu->Destroy();
    return true;
  }
  (void)item->SetName(kRemoveName);
  (void)item->SetText(kRemoveText);
  if (FAILED(menu->AppendItem(item))) {
    (void)menu->Destroy();
    return true;
  }
  (void)item->Show(SW_SHOW);
  (void)m_events.AddEventListener(item, LXE_MENUITEM, &CFriendsItemListCtrlLogic::OnRemoveClick);
  // The earlier menu is closed only once its successor is complete; a failure above leaves it in
  // place.
  if (m_menu) (void)m_menu->CloseMenu();
  m_menu = menu;
  (void)menu->PopupAt(point.x, point.y, 0);
  return true;
}

HRESULT CFriendsItemListCtrlLogic::OnRemoveClick(ILXElement*) {
  if (!m_menuCell) return S_OK;
  // Ids are gathered before anything is removed, because a removal can change the selection being
  // walked.
  std::vector<UINT32> ids;
  if (SelectSet* set = GetSelectSet()) {
    OrvixItemVector cells;
    set->GetItems(&cells, false, false);
    for (IOrvixItem* cell : cells) {
      UINT32 id = static_cast<UINT32>(-1);
      if (cell != nullptr && SUCCEEDED(cell->get_Id(&id)) && id != static_cast<UINT32>(-1)) ids.push_back(id);
    }
  }
  // A right click on an unselected contact leaves it out of the selection.
  UINT32 clicked = static_cast<UINT32>(-1);
  // Adds the clicked contact unless the selection has it. With 3 and 5 selected, a click on 7
  // removes 3, 5 and 7; a click on 5 removes 3 and 5.
  if (SUCCEEDED(m_menuCell->get_Id(&clicked)) && clicked != static_cast<UINT32>(-1) &&
      std::find(ids.begin(), ids.end(), clicked) == ids.end()) {
    ids.push_back(clicked);
  }
  // Released before the removals, so this object does not keep a removed cell alive and a second
  // click finds nothing to do.
  m_menuCell.Release();
  for (UINT32 id : ids) (void)Friends()->RemoveContact(id);
  return S_OK;
}
