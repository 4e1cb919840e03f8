// CFriendsItemMgr: the contacts grid's item manager; it makes the cells of
// the contacts of FriendsData and keeps their new mark in memory.
//
// UI thread only.
#pragma once

#include "itemgrid/ItemMgr.h"

class FriendsData;

class CFriendsItemMgr : public ItemMgr {
 public:
  explicit CFriendsItemMgr(FriendsData* data) : m_data(data) {}

  void GetItemInfo(UINT32 id, ItemInfo* info) override;
  bool IsNewItem(UINT32 id) override;
  // Opening a dropped contact clears its new mark (not stored).
  void OnItemOpened(UINT32 id) override;
  // An unknown id still gets a cell, without a caption.
  bool CreateItem(UINT32 id, IOrvixItem** cell) override;

 private:
  FriendsData* m_data;
};
