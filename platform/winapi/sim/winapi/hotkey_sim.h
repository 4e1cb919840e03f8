// Test control of the machine's hotkey table.
#pragma once

#include <vector>

#include "winapi/types.h"

namespace sim::winapi {

// Another program holds (or, false, lets go of) the combination (MOD_* bits
// without MOD_NOREPEAT, virtual key): RegisterHotKey of it fails.
void HoldHotkeyElsewhere(UINT modifiers, UINT virtualKey, bool held = true);

struct RegisteredHotkey {
  HWND hwnd;
  int id;
  UINT modifiers;  // MOD_* bits without MOD_NOREPEAT
  UINT virtualKey;
};
// This process's registrations, in registration order.
std::vector<RegisteredHotkey> RegisteredHotkeys();

// The user presses the combination: WM_HOTKEY is posted to its owner in this
// process. False when nobody here holds it.
bool PressHotkey(UINT modifiers, UINT virtualKey);

}  // namespace sim::winapi
