// What of the screen changed since the last look: the windows' own changes
// (a window moved, resized, shown, hidden, restacked, given a region, gone),
// the tracked menus, and the framework's changed elements.
#pragma once

#include <string>
#include <vector>

#include "winapi/types.h"

namespace sim::display {

class ScreenDamage {
 public:
  // The rectangles that changed since the last call (screen coordinates,
  // unmerged). The first call reports the whole screen.
  std::vector<RECT> Take(const RECT& screen);

 private:
  struct WindowShot {
    HWND hwnd = nullptr;
    RECT rect{0, 0, 0, 0};
    RECT region{0, 0, 0, 0};
    bool hasRegion = false;
  };
  struct MenuShot {
    RECT rect{0, 0, 0, 0};
    int openPosition = -1;
  };

  static void Snap(HWND first, std::vector<WindowShot>& out);

  bool m_first = true;
  DWORD m_desktopColor = 0;
  std::vector<WindowShot> m_windows;  // visible windows, bottom of the z-order last
  std::vector<MenuShot> m_menus;
};

}  // namespace sim::display
