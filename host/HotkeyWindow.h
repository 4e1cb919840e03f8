// The host's hotkey window "OrvixHotkeyHandler": it holds global hotkeys 3
// and 4, registered from roaming numbers 3 and 4 (HOTKEYF modifiers × 256 +
// virtual key) when the user logs in, and hotkey 4 again whenever roaming
// number 4 is written. A registration that fails is logged and kept in the
// window's record. One per process, on the UI thread.
#pragma once

#include <vector>

#include <windows.h>

namespace host {

class HotkeyWindow {
 public:
  static constexpr int kHotkeyIds[] = {3, 4};

  struct Failure {
    int id;
    DWORD stored;
    DWORD error;
  };

  // Creates the window once and follows logins and roaming number 4; null
  // when the window cannot be made.
  static HWND Create();
  static void Destroy();
  static HWND Window();

  // Registers the hotkey from its roaming number (0: none), replacing the
  // one it had; false when the registration failed.
  static bool Register(int id);
  static std::vector<Failure> Failures();
  // How many times a hotkey's WM_HOTKEY arrived.
  static int Presses(int id);
};

}  // namespace host
