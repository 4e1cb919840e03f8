// The receiver of a context menu's choice: the list strategies and the app
// screen's background menu.
#pragma once

#include "winapi/types.h"

struct RightButtonMenuEventListener {
  // command: the chosen entry's row of the command table (RightButtonMenu.h),
  // 14 for a name the table lacks; point: the cursor (screen coordinates)
  // when the menu was shown. The menu ignores the answer.
  virtual bool OnMenuCommand(int command, POINT* point) = 0;

 protected:
  ~RightButtonMenuEventListener() = default;
};
