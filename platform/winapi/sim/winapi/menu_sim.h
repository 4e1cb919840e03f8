// Control of Win32 popup menus for tests: which entry the next
// TrackPopupMenu chooses, what every tracked menu held, and a hook that runs
// while a menu is tracked (after the owner was told, before the answer), as
// the owner's window would go on getting messages while a menu is open.
// Cleared by sim::winapi::Reset.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winapi/menu.h"

namespace sim::menus {

struct MenuEntry {
  UINT id = 0;  // 0 for a separator or submenu
  std::u16string text;
  UINT flags = 0;
  bool submenu = false;
};

struct TrackedMenu {
  HWND owner = nullptr;
  POINT point{0, 0};
  UINT flags = 0;
  std::vector<MenuEntry> entries;
  UINT chosen = 0;
};

// The next tracked menu chooses the entry with this command id (0: none, as
// a press outside). Each choice serves one menu; with none left, none is chosen.
void ChooseCommand(UINT id);
// The next tracked menu chooses the first enabled entry with this text.
void ChooseText(const std::u16string& text);
std::vector<TrackedMenu> TrackedMenus();
// Runs while each menu is tracked; empty to stop.
void WhileTracking(std::function<void(HMENU menu, HWND owner)> hook);
// Menus made and not destroyed.
size_t LiveMenus();
void Reset();

}  // namespace sim::menus
