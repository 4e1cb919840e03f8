// CMRItemListCtrlLogic: the behaviour of every mirror grid. Opening goes to
// the shell, a drop onto the Recycle Bin item recycles the real files, a
// drop onto a folder item moves them into that folder; the model follows
// when the shell change watcher reports the change.
//
// Moves never replace: an item whose name the folder already holds stays
// where it is, and a folder never moves into itself or below itself.
// Special items are never moved or recycled.
//
// UI thread only.
#pragma once

#include <string>

#include "itemgrid/ItemListCtrlLogic.h"

class FencesData;
struct DesktopItemInfo;

class CMRItemListCtrlLogic : public ItemListCtrlLogic {
 public:
  static constexpr int kCommandOpen = 0;
  static constexpr int kCommandClearNewMark = 6;
  static constexpr int kCommandRename = 11;
  static constexpr int kDropRecycle = 2;
  static constexpr int kDropIntoFolder = 3;

  // model null: the process's model.
  explicit CMRItemListCtrlLogic(FencesData* model = nullptr);
  ~CMRItemListCtrlLogic() override;

  bool OnMenuCommand(int command, POINT* point) override;
  bool OnContextMenu(POINT point) override;
  bool CanDragItems(SelectSet* source, IOrvixItem* focus, int mode) override;
  bool OnDrop(SelectSet* source, IOrvixItem* target, int mode) override;
  bool OnDragEnd(SelectSet* source, int reserved, int mode) override;
  bool CanDropOn(SelectSet* source, IOrvixItem* target) override;

  // Opens the focus cell's item and clears its new mark.
  virtual void OpenFocusItem();
  // Launches an item through the shell; false when it is unknown or the
  // launch failed.
  bool OpenItem(UINT32 id);
  void ClearFocusNewMark();
  void RecycleDroppedItems(SelectSet* source);
  void MoveDroppedItemsIntoFolder(SelectSet* source, IOrvixItem* target);
  void ClearDragSelection();

 protected:
  FencesData* Model() const;

 private:
  // The cells selected in all joined lists of the set.
  static OrvixItemVector JointCells(SelectSet* source);
  // The cell's record, copied; false for an unknown id.
  bool ReadItem(IOrvixItem* cell, DesktopItemInfo* out) const;

  FencesData* m_model;
};
