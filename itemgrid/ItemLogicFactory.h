// The logic of an item kind: applications and built-in applications get
// CAppItemLogic, local programs CNativeItemLogic, folders CFolderItemLogic,
// and any other value (0 among them) CAppItemLogic. Null without memory.
#pragma once

#include <memory>

#include "itemgrid/ItemLogicBase.h"

std::unique_ptr<CItemLogicBase> CreateItemLogic(UINT32 type);
