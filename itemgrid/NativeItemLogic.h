// CNativeItemLogic: the logic of a local program's cell (every item of the
// mirror screen); its painter draws the Windows shell's icon of the path.
// Such a cell gets no badge from its logic.
#pragma once

#include "itemgrid/ItemLogicBase.h"

class CNativeItemLogic : public CItemLogicBase {
 public:
  CNativeItemLogic();
  ~CNativeItemLogic() override;
};
