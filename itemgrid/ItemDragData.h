// The drag data of the icon grid: the block that a list that starts a drag
// allocates and the framework carries in its drag messages, so that every
// list under the cursor can read it.
#pragma once

class SelectSet;
struct IItemListCtrlLogic;

struct ItemDragData {
  // The dragged selection: the source list's set.
  SelectSet* source = nullptr;
  // The source list's strategy (IItemListCtrlLogic::GetDragSource writes it).
  IItemListCtrlLogic* sourceLogic = nullptr;
  // Not written.
  void* reserved[4] = {};
};
