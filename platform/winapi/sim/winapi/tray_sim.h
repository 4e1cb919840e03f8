// The notification area of the simulated taskbar, for tests and the host:
// the icons present with their tip, icon and balloon, and mouse activity on
// an icon, delivered to its owner window as the callback message.
//
// The icons live with the taskbar: when "Shell_TrayWnd" goes away (the shell
// restarts) they go too, and their owners must add them again on
// "TaskbarCreated", as on Windows. Icons of destroyed windows are dropped.
// UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winapi/types.h"

namespace sim::tray {

// A balloon shows from its request for its time-out held within these
// bounds (the documented ones of uTimeout), then goes by itself; the screen
// composer draws it above the taskbar at its icon.
inline constexpr UINT kBalloonShortestMs = 10000;
inline constexpr UINT kBalloonLongestMs = 30000;

struct Balloon {
  std::u16string title;
  std::u16string text;
  DWORD flags = 0;    // dwInfoFlags
  UINT timeout = 0;   // uTimeout as given, in ms
  HICON icon = nullptr;  // the icon handle the request carried (may be null)
  ULONGLONG shownAt = 0;  // GetTickCount64 at the request
};

struct Icon {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;  // 0 until NIF_MESSAGE
  HICON icon = nullptr;      // the handle of the last NIF_ICON, null for none
  std::u16string iconPath;   // its file, read when it was given; empty for none
  std::u16string tip;
  DWORD state = 0;
  UINT version = 0;
  std::optional<Balloon> balloon;
  unsigned iconChanges = 0;  // NIF_ICON requests since the add (the add's included)
};

// The icons, in the order they were added.
std::vector<Icon> Icons();
std::optional<Icon> Find(HWND owner, UINT id);

enum class Mouse { Click, DoubleClick, RightClick, Hover };

// Sends the mouse messages of the gesture to the owner's callback message,
// synchronously: a click is WM_LBUTTONDOWN, WM_LBUTTONUP; a double click
// adds WM_LBUTTONDBLCLK, WM_LBUTTONUP; a right click WM_RBUTTONDOWN,
// WM_RBUTTONUP (then WM_CONTEXTMENU for NOTIFYICON_VERSION and later); a
// hover WM_MOUSEMOVE. Before NOTIFYICON_VERSION_4 wParam is the icon's id
// and lParam the mouse message; with it LOWORD(lParam) is the message,
// HIWORD(lParam) the id and wParam the point. False when the icon does not
// exist or has no callback message.
bool Inject(HWND owner, UINT id, Mouse gesture, POINT at = POINT{0, 0});

// The screen rectangle of the icon's 16 x 16 pixels in the taskbar's
// notification area, nothing while it does not show there (hidden, no
// taskbar, unknown). The taskbar takes the mouse there as a user gives it:
// moves, presses and releases over an icon reach its owner as by Inject.
std::optional<RECT> IconRect(HWND owner, UINT id);

// The handle table of LoadImageW / CopyIcon: the file of a live icon handle
// (empty for an unknown one) and how many icon handles are live.
std::u16string IconPath(HICON icon);
size_t LiveIconCount();

}  // namespace sim::tray
