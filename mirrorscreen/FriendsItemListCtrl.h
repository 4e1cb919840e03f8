// FriendsItemListCtrl: the contacts fence's grid. A mirror grid whose keys
// do nothing but Delete, which removes the selected contacts and their
// shortcut files (their icons stay), and whose drops from other programs
// become contacts instead of desktop files.
//
// UI thread only.
#pragma once

#include "mirrorscreen/MRItemListCtrl.h"

class FriendsData;

class ATL_NO_VTABLE FriendsItemListCtrl : public MRItemListCtrl {
 public:
  // The contacts it acts on; null: the process's contacts.
  void SetFriendsData(FriendsData* data) { m_friends = data; }

  HRESULT OnKeyDown(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  // A file another program drops becomes a contact (the last of several);
  // the framework's own file list is not taken here.
  HRESULT OnDrop(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  // A contacts drag that ends with the list leaves no flag behind.
  STDMETHODIMP OnDestroy() override;

 private:
  FriendsData* Friends() const;
  FriendsData* m_friends = nullptr;
};

ATL::CComPtr<IItemListCtrl> CreateFriendsItemListCtrl(FriendsData* data, FencesData* model = nullptr,
                                                      FriendsItemListCtrl** out = nullptr);
