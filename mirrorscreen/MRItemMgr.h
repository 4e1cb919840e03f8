// CMRItemMgr: the item source of every mirror grid. It turns a desktop item
// of the mirror model into the icon grid's record and cell. The model's
// records are read as copies under the model's lock, so a record the change
// worker replaces meanwhile is never read half-made; ItemInfo::data stays
// null (no pointer into the model's map leaves it).
//
// UI thread only.
#pragma once

#include <string>

#include "itemgrid/ItemMgr.h"

class FencesData;

class CMRItemMgr : public ItemMgr {
 public:
  // model null: the process's model.
  explicit CMRItemMgr(FencesData* model = nullptr);
  ~CMRItemMgr() override;

  void GetItemInfo(UINT32 id, ItemInfo* info) override;
  bool IsNewItem(UINT32 id) override;
  // Lighting a cell does not end the new state (MR.cache keeps none).
  void OnItemOpened(UINT32 id) override;
  bool CreateItem(UINT32 id, IOrvixItem** cell) override;

  const std::u16string& GetWindowsDir() const { return m_wsWindowsDir; }

 private:
  FencesData* Model() const;

  FencesData* m_model;
  std::u16string m_wsWindowsDir;
};
