// ItemInfo: the record through which a data source describes one item of the
// icon grid. The caller constructs it empty; an item manager fills what it
// knows.
#pragma once

#include "itemgrid/ItemType.h"
#include "sharedkit/ZRString.h"

struct ItemInfo {
  ItemType type = ItemType::Unknown;
  // The caption under the icon, also its tooltip.
  CZRStringW name;
  // The icon picture (the app screen gives the 48-pixel icon).
  CZRStringW iconPath;
  // The target's full path (mirror screen only).
  CZRStringW path;
  // 1 when the item is new (installed or added and not yet seen); any other
  // value means not new.
  UINT32 isNew = 0;
  // The data source's own record of the item (mirror screen only); not owned.
  void* data = nullptr;
};
