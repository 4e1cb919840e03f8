// The host's two global hotkeys (ids 3 and 4 on its window
// "OrvixHotkeyHandler") while the new-user guide is shown: suspended when it
// shows, registered again from the roaming numbers 3 and 4 when it closes.
// Only the ids the suspension took away come back, and only values that name
// a key. UI thread only.
#pragma once

#include <cstdint>

#include "winapi/types.h"

class GuideHotkeys {
 public:
  static constexpr LPCWSTR kWindowName = u"OrvixHotkeyHandler";
  static constexpr int kFirstId = 3;
  static constexpr int kLastId = 4;

  // A roaming number of the account's settings: modifiers (hotkey-control
  // flags) x 256 + virtual key.
  using RoamNumberReader = DWORD (*)(int index);

  // Hotkey-control flags (1 Shift, 2 Ctrl, 4 Alt) to MOD_ flags; other bits
  // dropped.
  static UINT ToModFlags(UINT hotkeyFlags);

  // Unregisters ids 3 and 4 on the host's window; remembers those that were
  // there.
  void Suspend();
  // Registers the remembered ids again from their roaming numbers and forgets
  // them.
  void Restore();
  bool Suspended(int id) const { return (m_suspended & Bit(id)) != 0; }

  // Where the roaming numbers come from (tests; null: none, nothing comes
  // back).
  static RoamNumberReader SetRoamNumberReader(RoamNumberReader reader);

 private:
  static uint32_t Bit(int id) { return 1u << id; }
  static HWND HostWindow();

  uint32_t m_suspended = 0;
};
