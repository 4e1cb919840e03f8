// RightButtonMenu: the context menus of the icon grid and of the app
// screen's background, built from one table of commands. The owner calls
// Create before each menu (showing gives the menu object up), adds commands
// by their table row, and shows it at the cursor; the chosen entry's row and
// the cursor point reach the listener.
//
//   menu.Create(hostElement, this);
//   menu.AddCommand(RightButtonMenu::kOpen, true);
//   menu.AddCommand(RightButtonMenu::kSeparator, true);
//   menu.AddCommand(RightButtonMenu::kRefresh, true);
//   menu.ShowAtCursor();
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/LXEventListenerHelper.h"
#include "itemgrid/RightButtonMenuEventListener.h"
#include "uikit/uikit.h"

class RightButtonMenu {
 public:
  // Rows of the command table; kSeparator adds a separator and kNone
  // nothing (it is also the answer for a name the table lacks).
  static constexpr int kOpen = 0;
  static constexpr int kShareApp = 1;
  static constexpr int kRemove = 2;
  static constexpr int kCut = 3;
  static constexpr int kNewFolder = 4;
  static constexpr int kAddLocal = 5;
  static constexpr int kRefresh = 6;
  static constexpr int kPaste = 7;
  static constexpr int kChangeBackground = 8;
  static constexpr int kMessageCenter = 9;
  static constexpr int kSort = 10;
  static constexpr int kRename = 11;
  static constexpr int kCancelSort = 12;
  static constexpr int kSeparator = 13;
  static constexpr int kNone = 14;


  RightButtonMenu();
  virtual ~RightButtonMenu();
  RightButtonMenu(const RightButtonMenu&) = delete;
  RightButtonMenu& operator=(const RightButtonMenu&) = delete;

  // A new menu object whose popup belongs to the host's window; the listener
  // is kept when that succeeds. After a failure nothing is built or shown.
  void Create(ILXElement* host, RightButtonMenuEventListener* listener);
  // Releases the menu object being built and makes a new one.
  [[nodiscard]] bool CreateMenuObject(ILXElement* host);
  // A table row (enabled or shown disabled), a separator for kSeparator,
  // nothing for kNone or beyond.
  void AddCommand(int command, bool enabled);
  void AddTableItem(int command, bool enabled);
  void AddSeparator();
  // Pops the menu up at the cursor and gives the menu object up: until the
  // next Create nothing is added or shown.
  void ShowAtCursor();

  // The row whose command name is name; kNone when none is.
  static int CommandFromName(LPCWSTR name);
  // The cursor point of the last ShowAtCursor.
  void GetCursorPoint(POINT* out) const;

 private:
  HRESULT OnMenuEvent(ILXElement* entry);
  HRESULT OnMenuClosed(ILXElement* menu);

  RightButtonMenuEventListener* m_listener = nullptr;
  CLXEventListenerHelper<RightButtonMenu> m_events{this};
  ATL::CComPtr<ILXPopupMenu> m_menu;
  // The framework keeps no open menu alive: the shown one is held until it
  // closes or another is shown.
  ATL::CComPtr<ILXPopupMenu> m_shown;
  POINT m_cursor{0, 0};
};
