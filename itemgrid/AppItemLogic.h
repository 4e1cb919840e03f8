// CAppItemLogic: the logic of an application cell (also of built-in
// applications and of items of no known kind). Given its cell, it shows the
// downloaded mark of an application that is downloaded but not installed,
// else its unread push count when there is one; with no unread message the
// badge is left as it is.
#pragma once

#include "itemgrid/ItemLogicBase.h"

class CAppItemLogic : public CItemLogicBase {
 public:
  CAppItemLogic();
  ~CAppItemLogic() override;

  void UpdateState() override;

  UINT32 AppId() const { return m_appId; }

 private:
  UINT32 m_appId = 0;
};
