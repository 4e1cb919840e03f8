// ItemMgr: turns an item id into its cell control and keeps the cell while
// the grid needs it. Each screen derives a manager that knows where its items
// come from (application positions, the desktop model); list strategies ask
// it for cells.
//
// The map holds one reference to each cell; a cell handed out carries one
// more, which the caller releases. One manager hands out one cell per id. A
// cell stays in the map after it has left its list, until the manager learns
// that the item is gone (IsItemRemoved) or is itself destroyed.
//
// UI thread only.
#pragma once

#include <map>

#include "atl/atlbase.h"
#include "itemgrid/IOrvixItem.h"
#include "itemgrid/ItemInfo.h"

class ItemMgr {
 public:
  ItemMgr();
  // Destroys every cell the manager still holds: a manager goes with its
  // screen, and a cell left alive would stay filed with the update manager.
  virtual ~ItemMgr();

  ItemMgr(const ItemMgr&) = delete;
  ItemMgr& operator=(const ItemMgr&) = delete;

  // The cell of an id, with a reference for the caller. Without a cell and
  // with create false, *cell is left as the caller set it; with create true
  // the cell is made through CreateItem and kept. Nothing for a null out.
  virtual void GetItem(UINT32 id, IOrvixItem** cell, bool create);
  // Fills the record; the base knows nothing.
  virtual void GetItemInfo(UINT32 id, ItemInfo* info);
  // The record's icon path; true.
  virtual bool GetItemIconPath(UINT32 id, CZRStringW* out);
  // Whether the record's new flag is 1.
  virtual bool IsNewItem(UINT32 id);
  // The item's new mark has been seen: the derived manager clears it at its
  // source.
  virtual void OnItemOpened(UINT32 id);
  // True when the item no longer exists at its source; the base never says so.
  virtual bool IsItemRemoved(UINT32 id);
  // A new cell filled from GetItemInfo (id, kind, caption); the base asks the
  // platform core for the cell class. Derived managers call the base first.
  virtual bool CreateItem(UINT32 id, IOrvixItem** cell);

  // Destroys and forgets the cells of every id whose item is gone.
  void PurgeRemovedItems();
  // The same for one id.
  void RemoveItem(UINT32 id);

  // How many cells the manager holds.
  size_t GetCellCount() const { return m_items.size(); }
  // Calls fn(id, cell) for every cell held, in id order.
  template <class Fn>
  void ForEachCell(Fn&& fn) const {
    for (const auto& [id, cell] : m_items) fn(id, cell.p);
  }

 private:
  static void DestroyCell(IOrvixItem* cell);

  std::map<UINT32, ATL::CComPtr<IOrvixItem>> m_items;
};
