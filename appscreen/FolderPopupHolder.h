// FolderPopupHolder: the app screen's one folder popup window. The page's
// list logic opens a folder's card through it; the screen closes it when it
// goes. Virtual so that a list can be tested against a holder of its own.
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "winapi/types.h"

class AppScreenItemMgr;
class CClipBoardHelper;
class FolderPopupWin;

class FolderPopupHolder {
 public:
  FolderPopupHolder();
  virtual ~FolderPopupHolder();
  FolderPopupHolder(const FolderPopupHolder&) = delete;
  FolderPopupHolder& operator=(const FolderPopupHolder&) = delete;

  virtual void SetClipBoardHelper(CClipBoardHelper* helper) { m_clipBoardHelper = helper; }
  virtual void SetItemMgr(AppScreenItemMgr* mgr) { m_itemMgr = mgr; }
  // Opens the folder in the card beside the anchor (screen coordinates);
  // false only when there is no popup window.
  virtual bool Open(const RECT* anchor, UINT32 folderId, bool flag);
  virtual void HidePopup();
  virtual void Close();

  FolderPopupWin* GetPopup() const { return m_popup; }

 private:
  void CreatePopup();

  FolderPopupWin* m_popup = nullptr;
  CClipBoardHelper* m_clipBoardHelper = nullptr;
  AppScreenItemMgr* m_itemMgr = nullptr;
};
