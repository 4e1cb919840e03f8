// FolderItemListCtrlLogic: the app screen's list behaviour inside an open
// folder's card: its own background menu (paste, refresh), paste into the
// folder within the limit of 20 applications, refusal of folders and
// built-ins, and the card's window hidden when a drag leaves the list. The
// system folder takes nothing from elsewhere, by paste or by drop.
//
// UI thread only.
#pragma once

#include <memory>

#include "appscreen/AppScreenItemListCtrlLogic.h"

struct IFolderFrame;
class FolderFrame;

class FolderItemListCtrlLogic : public AppScreenItemListCtrlLogic {
 public:
  FolderItemListCtrlLogic();
  ~FolderItemListCtrlLogic() override;

  bool OnMenuCommand(int command, POINT* point) override;
  bool OnContextMenu(POINT point) override;
  bool OnDragLeave() override;
  void OnPaste(POINT point) override;
  void RegisterAppPosCallbacks() override;
  void UnregisterAppPosCallbacks() override;
  // The empty-folder text follows the count of the folder's ids.
  bool InsertItemIds(const ItemIdVector& ids, UINT32 beforeId, bool locate) override;
  bool RemoveItemIds(const ItemIdVector& ids, bool purge) override;
  void Clear(bool purge) override;

  // The frame that embeds the logic; one reference held until unregistering.
  void SetOwnerFrame(FolderFrame* frame);
  FolderFrame* GetOwnerFrame() const { return m_ownerFrame; }
  void ShowFolderMenu();
  void ShowTip(const std::u16string& text);
  // A screen point in the list's host window's coordinates.
  POINT ScreenToListPoint(POINT point);

 private:
  bool CreateFolderMenu();
  void FollowCount();

  std::unique_ptr<RightButtonMenu> m_folderMenu;
  FolderFrame* m_ownerFrame = nullptr;
};
