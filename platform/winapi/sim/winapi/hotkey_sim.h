// Test control of hotkeys: what is registered, and a press of one.
#pragma once

#include <vector>

#include "winapi/types.h"

namespace sim::winapi {

struct RegisteredHotkey {
  HWND hwnd = nullptr;
  int id = 0;
  UINT modifiers = 0;  // MOD_ flags, MOD_NOREPEAT dropped
  UINT key = 0;
};

// In registration order.
std::vector<RegisteredHotkey> RegisteredHotkeys();
// Posts WM_HOTKEY for the combination to its window (or its thread); false
// when nobody holds it.
bool PressHotkey(UINT modifiers, UINT key);

}  // namespace sim::winapi
