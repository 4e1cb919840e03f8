/*
 * Maps an item's numeric kind to a newly allocated logic object that the caller owns.
 */
#include "itemgrid/ItemLogicFactory.h"

#include <new>

#include "itemgrid/AppItemLogic.h"
#include "itemgrid/FolderItemLogic.h"
#include "itemgrid/ItemType.h"
#include "itemgrid/NativeItemLogic.h"

std::unique_ptr<CItemLogicBase> CreateItemLogic(UINT32 type) {
  // ItemType is based on UINT32, so the cast is defined for any number; 4 (BuiltInApp) or 77 lands
  // in default.
  switch (static_cast<ItemType>(type)) {
    case ItemType::LocalProgram:
      return std::unique_ptr<CItemLogicBase>(new (std::nothrow) CNativeItemLogic());
    case ItemType::Folder:
      return std::unique_ptr<CItemLogicBase>(new (std::nothrow) CFolderItemLogic());
    default:
      return std::unique_ptr<CItemLogicBase>(new (std::nothrow) CAppItemLogic());
  }
}
