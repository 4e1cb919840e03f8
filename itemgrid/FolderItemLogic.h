// CFolderItemLogic: the logic of a folder cell; its painter draws the folder
// picture with a thumbnail of its first four applications. A folder's badge
// comes from the item update manager, not from its logic.
#pragma once

#include "itemgrid/ItemLogicBase.h"

class CFolderItemLogic : public CItemLogicBase {
 public:
  CFolderItemLogic();
  ~CFolderItemLogic() override;
};
