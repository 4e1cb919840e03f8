// CFriendsItemListCtrlLogic: the contacts grid's logic. The mirror logic but
// for its right-click menu, which holds one entry that removes the chosen
// contacts from the fence.
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/LXEventListenerHelper.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "uikit/LXMenu.h"

class FriendsData;

class CFriendsItemListCtrlLogic : public CMRItemListCtrlLogic {
 public:
  static constexpr LPCWSTR kRemoveName = u"Remove";
  static constexpr LPCWSTR kRemoveText = u"从分区移除";

  // data null: the process's contacts.
  explicit CFriendsItemListCtrlLogic(FriendsData* data = nullptr, FencesData* model = nullptr);
  ~CFriendsItemListCtrlLogic() override;

  // On a contact: the menu; anywhere else nothing (false).
  bool OnContextMenu(POINT point) override;
  // Removes the selected contacts and the one the menu was opened on.
  HRESULT OnRemoveClick(ILXElement* sender);

 private:
  FriendsData* Friends() const;
  FriendsData* m_friends;
  ATL::CComPtr<IOrvixItem> m_menuCell;
  // The open menu lives while it is held.
  ATL::CComPtr<ILXPopupMenu> m_menu;
  CLXEventListenerHelper<CFriendsItemListCtrlLogic> m_events{this};
};
