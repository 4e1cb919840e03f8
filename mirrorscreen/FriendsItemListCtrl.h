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
  // A drag of contacts only reorders them here: it raises the contacts-drag
  // flag (the mirror grids refuse it), shows no picture and offers no file
  // outside the screen.
  HRESULT OnBeginDrag(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnEndDrag(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnDragEnter(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnDragLeave(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT OnDragOver(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  HRESULT PrepareDragData(LXMessage* message) override;
  // Contacts dropped among themselves move there (not stored); a file
  // another program drops becomes a contact (the last of several); the
  // framework's own file list is not taken here.
  HRESULT OnDrop(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;
  // A contacts drag that ends with the list leaves no flag behind.
  STDMETHODIMP OnDestroy() override;

 private:
  FriendsData* Friends() const;
  HRESULT ReorderSelection(const LXMessage* message);
  static POINT DropPoint(const LXMessage* message);
  FriendsData* m_friends = nullptr;
};

ATL::CComPtr<IItemListCtrl> CreateFriendsItemListCtrl(FriendsData* data, FencesData* model = nullptr,
                                                      FriendsItemListCtrl** out = nullptr);
