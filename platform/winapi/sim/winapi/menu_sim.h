// Control of Win32 popup menus for tests: which entry the next
// TrackPopupMenu chooses, what every tracked menu held, and a hook that runs
// while a menu is up (after the owner was told, before the answer), as the
// owner's window would go on getting messages while a menu is open.
//
// While the hook runs the menu is on the screen: ShownMenus() lists it with
// its place (kept on the screen) and its entries' rectangles, and the GUI
// framework's screen composer draws it above every window, so a screen
// picture taken inside the hook shows it. OpenSubmenu opens a submenu beside
// its entry, as a hover on the entry would. A picture of an open menu with
// its submenu:
//
//   sim::menus::ChooseCommand(0);  // then dismissed: nothing chosen
//   sim::menus::WhileTracking([&](HMENU menu, HWND) {
//     (void)sim::menus::OpenSubmenu(menu, 2);  // the entry at position 2
//     sim::uikit::WriteScreenPng(file);
//   });
//   ... the code that calls TrackPopupMenu ...
//   sim::menus::WhileTracking(nullptr);  // the caller unbinds what it bound
//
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
// From inside the hook: the menu being tracked answers this command id (0:
// nothing chosen, as a press outside), whatever was scripted for it; a
// person's choice while the menu is up.
void AnswerTrackedMenu(UINT id);
std::vector<TrackedMenu> TrackedMenus();
// Runs while each menu is tracked, with the menu shown; empty to stop. Whoever
// binds a hook removes it again when done (pairs of calls).
void WhileTracking(std::function<void(HMENU menu, HWND owner)> hook);

// A menu as it stands on the screen while it is tracked. Entries are 24
// pixels high, separators 7; an owner-drawn entry has the size its owner
// measured. The width fits the longest text and its accelerator (the text
// after a tab).
struct ShownMenu {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  RECT rect{0, 0, 0, 0};  // screen coordinates, the 1-pixel border within
  std::vector<MenuEntry> entries;
  std::vector<RECT> entryRects;  // screen coordinates, one per entry
  int openPosition = -1;         // the entry whose submenu is open, -1 for none
};
inline constexpr LONG kMenuEntryHeight = 24;
inline constexpr LONG kMenuSeparatorHeight = 7;
inline constexpr LONG kMenuMinWidth = 140;
// The menus on the screen now: the tracked menu first, then its open
// submenus in order; empty when no menu is tracked.
std::vector<ShownMenu> ShownMenus();
// Opens the submenu of the entry at position of a shown menu beside that
// entry (to its left when the screen's right edge is near), closing the
// submenus open under that menu first; the owner hears WM_INITMENUPOPUP with
// the submenu and the position. False (nothing happens) when the menu is
// not shown or the entry has no submenu. For hooks (WhileTracking).
bool OpenSubmenu(HMENU menu, int position);
// Menus made and not destroyed.
size_t LiveMenus();
void Reset();

}  // namespace sim::menus
