// AppScreenItemMgr: the app screen's item source. Names, 48-pixel icons and
// new marks come from the application-position service; cells are drawn cut
// as the clipboard helper says, and get their place mode from the screen's
// mode and the application's folder.
//
// UI thread only.
#pragma once

#include "appscreen/ClipBoardHelper.h"
#include "appscreen/IAppScreen.h"
#include "itemgrid/ItemMgr.h"

class AppScreenItemMgr : public ItemMgr, public CClipBoardHelper::Listener {
 public:
  AppScreenItemMgr() = default;
  ~AppScreenItemMgr() override;

  void SetOwnerScreen(IAppScreen* screen) { m_owner = screen; }
  IAppScreen* GetOwnerScreen() const { return m_owner; }

  // ItemMgr
  void GetItem(UINT32 id, IOrvixItem** cell, bool create) override;
  void GetItemInfo(UINT32 id, ItemInfo* info) override;
  bool GetItemIconPath(UINT32 id, CZRStringW* out) override;
  bool IsNewItem(UINT32 id) override;
  void OnItemOpened(UINT32 id) override;
  bool IsItemRemoved(UINT32 id) override;
  bool CreateItem(UINT32 id, IOrvixItem** cell) override;

  // CClipBoardHelper::Listener
  void OnCutItemsChanged(const CClipBoardHelper::IdVector& ids) override;
  void OnCutItemsCleared(const CClipBoardHelper::IdVector& ids) override;

  // The place mode of an application shown in a screen mode; 0 when none.
  static UINT32 PlaceModeFor(int screenMode, UINT32 folderOfApp);

 private:
  // Not counted: the screen embeds this manager.
  IAppScreen* m_owner = nullptr;
};
