// NewMenuXp: the extensions of the REG_BINARY values of the ShellNew list key.
#pragma once

#include "mirrorscreen/NewMenu.h"

class NewMenuXp : public NewMenu {
 protected:
  void LoadEntries() override;
};
