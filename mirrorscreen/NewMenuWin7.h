// NewMenuWin7: the extensions of the "Classes" multi-string of the ShellNew
// list key.
#pragma once

#include "mirrorscreen/NewMenu.h"

class NewMenuWin7 : public NewMenu {
 protected:
  void LoadEntries() override;
};
