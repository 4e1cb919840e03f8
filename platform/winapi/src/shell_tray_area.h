// The taskbar's own face: where its start button, notification-area icons
// and clock sit, its picture for WM_PRINTCLIENT, and the mouse on its icons.
#pragma once

#include <optional>

#include "winapi/tray_sim.h"
#include "winapi/types.h"

namespace winapi::detail {

// The messages of the taskbar window that show or take input: true when
// the message was the taskbar's, its result in *result.
bool HandleTaskbarFaceMessage(HWND taskbar, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The owner's callback message of one mouse message on the icon, at a
// screen point (which NOTIFYICON_VERSION_4 passes on).
void DeliverTrayMouse(const sim::tray::Icon& icon, UINT mouseMessage, POINT at);

// The screen rectangle of the icon's 16 x 16 pixels while it shows.
std::optional<RECT> TrayIconScreenRect(HWND owner, UINT id);

}  // namespace winapi::detail
