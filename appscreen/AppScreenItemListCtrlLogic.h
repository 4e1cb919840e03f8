// AppScreenItemListCtrlLogic: the behaviour of the app screen's lists. It
// opens applications, built-in applications and folders, shows the menus,
// removes with confirmations, shares, cuts and pastes, creates and renames
// folders, and decides drops within the folder limits. Every change goes to
// the application-position service; the list changes when the service
// reports it back through the five change callbacks this strategy follows.
//
// The paged view embeds one for the page list (container id -1); the
// folder's list derives from it with the folder's id as container.
//
// UI thread only.
#pragma once

#include <string>

#include "appscreen/AppScreenRules.h"
#include "core/LXMessageListenerHelper.h"
#include "itemgrid/ItemListCtrlLogic.h"

class CClipBoardHelper;
class FolderPopupHolder;

class AppScreenItemListCtrlLogic : public ItemListCtrlLogic {
 public:
  // The message a folder's cell sends when its open card is to close.
  static constexpr UINT kCloseFolderMessage = 1102;
  static constexpr size_t kRunParamChars = 260;

  AppScreenItemListCtrlLogic();
  ~AppScreenItemListCtrlLogic() override;

  void SetClipBoardHelper(CClipBoardHelper* helper) { m_clipBoard = helper; }
  CClipBoardHelper* GetClipBoardHelper() const { return m_clipBoard; }
  void SetFolderPopup(FolderPopupHolder* holder) { m_folderPopup = holder; }
  FolderPopupHolder* GetFolderPopup() const { return m_folderPopup; }
  void SetContainerId(UINT32 id) { m_containerId = id; }
  UINT32 GetContainerId() const { return m_containerId; }

  // ItemListCtrlLogic
  bool OnMenuCommand(int command, POINT* point) override;
  bool OnDrop(SelectSet* source, IOrvixItem* target, int mode) override;
  bool OnDragEnd(SelectSet* source, int reserved, int mode) override;
  bool OnDragOver(SelectSet* source, IOrvixItem* cell, int intoCell) override;
  bool CanDropOn(SelectSet* source, IOrvixItem* target) override;
  void OnCut() override;
  void OnPaste(POINT point) override;
  void ShowItemMenu() override;
  void ShowSelectionMenu() override;

  virtual void RegisterAppPosCallbacks();
  virtual void UnregisterAppPosCallbacks();
  virtual void NewFolder(POINT point);
  virtual void RenameSelected();
  virtual void RemoveSelected();
  virtual void ShareSelected();
  virtual void OpenSelected(POINT point);
  virtual void RefreshView();

  void LoadPage();
  void OpenApp(UINT32 id);
  void OpenBuiltInApp(UINT32 id);
  void OpenFolder(IOrvixItem* cell, UINT32 folderId);
  void RemoveItem(IOrvixItem* cell);
  void ConfirmRemoveFolder(IOrvixItem* cell);
  void ConfirmRemoveApp(IOrvixItem* cell, UINT32 kind);
  void ConfirmRemoveApps(const OrvixItemVector& cells);
  int GetIdsInListOrder(const OrvixItemVector& cells, ItemIdVector* out);
  bool AreAllProtected(SelectSet* selection);
  bool CanRemoveItems(IOrvixItem* const* cells, int count);
  static bool FolderHasBuiltIn(UINT32 folderId);
  void ReportOpenClick(UINT32 id);

  // The service's callbacks; the user data is the strategy.
  static void CALLBACK OnAppsAdded(const DWORD* containers, DWORD containerCount, const DWORD* items, DWORD itemCount,
                                   DWORD beforeId, void* user);
  static void CALLBACK OnAppsRemoved(const DWORD* containers, DWORD containerCount, const DWORD* items,
                                     DWORD itemCount, void* user);
  static void CALLBACK OnAppsMoved(const DWORD* containers, DWORD containerCount, const DWORD* items, DWORD itemCount,
                                   DWORD beforeId, void* user);
  static void CALLBACK OnAppsReload(void* user);
  static void CALLBACK OnAppsUpdated(const DWORD* containers, DWORD containerCount, const DWORD* items,
                                     DWORD itemCount, void* user);

  bool IsWatchingFolderCell() const { return m_messages.IsAttached(); }

 protected:
  // A box with the list's window as owner; the caption of "OD_TIP" unless given.
  int ShowBox(const std::u16string& text, UINT flags, const char16_t* caption = nullptr);
  bool IsNamed(const DWORD* containers, DWORD count) const;
  // Sorts ids that would go into a folder: applications and local programs
  // to move, whether a folder is among them, the protected ones' names.
  static void SortForFolder(const ItemIdVector& ids, ItemIdVector* move, bool* hasFolder,
                            std::u16string* protectedNames);
  // Whether the ids to move may go into the folder: none, the first already
  // in it, or all of them with its count within the limit.
  static bool FitsInFolder(const ItemIdVector& ids, UINT32 folderId);
  // The dragged ids dropped onto a folder's cell, with its notices; false
  // when nothing moved.
  bool DropIntoFolder(const ItemIdVector& ids, UINT32 folderId);
  HRESULT OnFolderCellMessage(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  CClipBoardHelper* m_clipBoard = nullptr;
  FolderPopupHolder* m_folderPopup = nullptr;
  UINT32 m_containerId = appscreen::kNoId;
  CLXMessageListenerHelper<AppScreenItemListCtrlLogic> m_messages{this};
};
