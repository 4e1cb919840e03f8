// IItemListCtrlLogic: the behaviour strategy of an item list. The list draws,
// lays out, selects and drags cells; the strategy owns the ids the list
// shows, the item manager that makes their cells, the context menu and
// everything that means something (opening, renaming, dropping, cutting,
// pasting). ItemListCtrlLogic is the base every screen's strategy derives.
//
// UI thread only.
#pragma once

#include <vector>

#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/RightButtonMenuEventListener.h"

class ItemMgr;
struct ItemDragData;

using ItemIdVector = std::vector<UINT32>;

struct IItemListCtrlLogic : RightButtonMenuEventListener {
  virtual ~IItemListCtrlLogic() = default;

  // The list this strategy drives (one reference held) and the source of
  // its cells.
  virtual void SetItemList(IItemListCtrl* list) = 0;
  virtual void SetItemMgr(ItemMgr* mgr) = 0;
  virtual ItemMgr* GetItemMgr() = 0;
  // A right click on the list at a screen point.
  virtual bool OnContextMenu(POINT point) = 0;
  // The ids change: inserted before beforeId (appended when it is not
  // listed), removed (purge: their cells may go too), moved, refreshed, or
  // given a new order of the same length.
  virtual bool InsertItemIds(const ItemIdVector& ids, UINT32 beforeId, bool locate) = 0;
  virtual bool RemoveItemIds(const ItemIdVector& ids, bool purge) = 0;
  virtual bool MoveItemIds(const ItemIdVector& ids, UINT32 beforeId) = 0;
  virtual bool RefreshItems(const ItemIdVector& ids) = 0;
  virtual bool ResetItemIds(const ItemIdVector& newOrder) = 0;
  virtual void Clear(bool purge) = 0;
  // Inserts a copy of every id at the front of the caller's vector.
  virtual void GetItemIds(ItemIdVector* out) = 0;
  // The list asks for the cells of the indices first..last (lazy creation).
  virtual void CreateItemsInRange(int first, int last) = 0;
  // The cell slot of an id in list coordinates; untouched when not listed.
  virtual void GetItemRect(UINT32 id, RECT* out) = 0;
  // Drag and drop: the source list's set and strategy travel in the drag
  // data; the target list asks its strategy what a drop means.
  virtual bool CanDragItems(SelectSet* source, IOrvixItem* focus, int mode) = 0;
  virtual bool OnDrop(SelectSet* source, IOrvixItem* target, int mode) = 0;
  virtual bool OnDragEnd(SelectSet* source, int reserved, int mode) = 0;
  virtual bool OnDragEnter(SelectSet* source, IOrvixItem* target, int mode) = 0;
  virtual bool OnDragOverItem(SelectSet* source, IOrvixItem* target, int mode) = 0;
  virtual bool OnDragLeave() = 0;
  virtual bool OnDragOver(SelectSet* source, IOrvixItem* cell, int intoCell) = 0;
  virtual bool CanDropOn(SelectSet* source, IOrvixItem* target) {
    (void)source;
    (void)target;
    return true;
  }
  virtual bool OnRename(IOrvixItem* cell, BSTR name) = 0;
  virtual void GetDragSource(ItemDragData* data) = 0;
  virtual bool CanDropAt(ItemDragData* data) = 0;
  virtual void OnCut() = 0;
  virtual void OnPaste(POINT point) = 0;
  virtual int GetIdCount() = 0;
  virtual bool FindId(UINT32 id) = 0;
};
