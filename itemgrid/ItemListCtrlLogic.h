// ItemListCtrlLogic: the base behaviour strategy of an item list. It keeps
// every id the list shows, in display order, and makes cells only for the
// range the list asks for, inserting them in one batch and then handing them
// their icon paths 21 at a time from a 10 ms timer. The newest item its
// source marks as new is lit once its cell exists and scrolled into view.
//
// Every operation is virtual: the app screen's, the category block's, the
// folder's and the mirror screen's strategies derive from it; OnDragEnd has
// no body.
//
// The list keeps a plain pointer to its strategy: the strategy's destructor
// takes itself out of the list that still points at it.
//
// UI thread only.
#pragma once

#include <memory>

#include "core/LXPlatformCallbacks.h"
#include "itemgrid/IItemListCtrlLogic.h"

class RightButtonMenu;

class ItemListCtrlLogic : public IItemListCtrlLogic {
 public:
  static constexpr UINT kIconTimer = 1001;
  static constexpr UINT kIconTimerMs = 10;
  // Indices handed their icon path per tick, beyond the first.
  static constexpr int kIconBatch = 20;

  ItemListCtrlLogic();
  ~ItemListCtrlLogic() override;
  ItemListCtrlLogic(const ItemListCtrlLogic&) = delete;
  ItemListCtrlLogic& operator=(const ItemListCtrlLogic&) = delete;

  // RightButtonMenuEventListener: not handled.
  bool OnMenuCommand(int command, POINT* point) override;

  // IItemListCtrlLogic
  void SetItemList(IItemListCtrl* list) override;
  void SetItemMgr(ItemMgr* mgr) override { m_itemMgr = mgr; }
  ItemMgr* GetItemMgr() override { return m_itemMgr; }
  bool OnContextMenu(POINT point) override;
  bool InsertItemIds(const ItemIdVector& ids, UINT32 beforeId, bool locate) override;
  bool RemoveItemIds(const ItemIdVector& ids, bool purge) override;
  bool MoveItemIds(const ItemIdVector& ids, UINT32 beforeId) override;
  bool RefreshItems(const ItemIdVector& ids) override;
  bool ResetItemIds(const ItemIdVector& newOrder) override;
  void Clear(bool purge) override;
  void GetItemIds(ItemIdVector* out) override;
  void CreateItemsInRange(int first, int last) override;
  void GetItemRect(UINT32 id, RECT* out) override;
  bool CanDragItems(SelectSet* source, IOrvixItem* focus, int mode) override;
  bool OnDrop(SelectSet* source, IOrvixItem* target, int mode) override;
  bool OnDragEnd(SelectSet* source, int reserved, int mode) override = 0;
  bool OnDragEnter(SelectSet* source, IOrvixItem* target, int mode) override;
  bool OnDragOverItem(SelectSet* source, IOrvixItem* target, int mode) override;
  bool OnDragLeave() override;
  bool OnDragOver(SelectSet* source, IOrvixItem* cell, int intoCell) override;
  // No cell takes items dropped onto it.
  bool CanDropOn(SelectSet* source, IOrvixItem* target) override;
  // The cell's id renamed at the application-position service.
  bool OnRename(IOrvixItem* cell, BSTR name) override;
  void GetDragSource(ItemDragData* data) override;
  bool CanDropAt(ItemDragData* data) override;
  void OnCut() override;
  void OnPaste(POINT point) override;
  int GetIdCount() override { return static_cast<int>(m_ids.size()); }
  bool FindId(UINT32 id) override { return IndexOfId(id) >= 0; }

  // The strategy's own operations.
  // The menus for one item and for several.
  virtual void ShowItemMenu();
  virtual void ShowSelectionMenu();
  // A view's background menu before it is shown, for entries of the strategy.
  virtual void OnItemOpened(RightButtonMenu* menu);
  virtual bool CanRename();
  virtual void OnSelectionChanged(IOrvixItem* cell);
  virtual void OnListCreated();
  // Whether the list's selection has no focus item (false without a list or set).
  virtual bool HasNoFocusItem();
  virtual bool IsEditable();
  // The cells of the ids, made (or taken) from the item manager and added
  // to the list at index in one batch; the pending new item is lit.
  virtual bool CreateItems(ItemIdVector ids, int index);
  virtual void StartIconTimer();
  virtual void StopIconTimer();
  virtual HRESULT OnTimer(UINT timerId);
  virtual int IndexOfId(UINT32 id);
  // Scrolls the list to the item (nothing for 0 or an unlisted id).
  virtual void LocateItem(UINT32 id);
  // Lights the last new item of the ids once its cell exists; the item lit
  // before goes dark.
  virtual bool HighlightNewItem(const ItemIdVector& ids);

  // The list's selection (null without a list).
  SelectSet* GetSelectSet();
  // The context menu, made on first use, started over for a new menu.
  bool CreateRightButtonMenu();

  IItemListCtrl* GetItemList() const { return m_list; }
  UINT32 GetHighlightedId() const { return m_highlightedId; }
  UINT32 GetPendingHighlightId() const { return m_pendingHighlightId; }
  bool IsIconTimerRunning() const { return m_iconTimerRunning; }
  // The indices still waiting for their icon path, -1 when none.
  int PendingIconFirst() const { return m_pendingFirst; }
  int PendingIconLast() const { return m_pendingLast; }

 protected:
  ItemMgr* m_itemMgr = nullptr;
  std::unique_ptr<RightButtonMenu> m_menu;
  IItemListCtrl* m_list = nullptr;
  CZRTimerCallbackPtr<ItemListCtrlLogic> m_iconTimer{this};
  bool m_iconTimerRunning = false;
  int m_pendingFirst = -1;
  int m_pendingLast = -1;
  ItemIdVector m_ids;
  UINT32 m_highlightedId = 0;
  UINT32 m_pendingHighlightId = 0;
};
