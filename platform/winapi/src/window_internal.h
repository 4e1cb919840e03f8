// Steps of window management that the window, position and message sources share.
#pragma once

#include <optional>
#include <string_view>

#include "winapi/window.h"

namespace winapi::detail {

// The thread a window belongs to (0 for the desktop and the message root,
// which any thread may call); empty when it is not a window.
std::optional<DWORD> WindowThread(HWND hwnd);

// Sends on the window's own thread, or without waiting to another thread:
// notices (activation, focus) that must never block the caller.
void NotifyWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Copies text into a caller's buffer of maxCount characters with its
// terminator, cut to fit; the characters copied.
int CopyTextOut(std::u16string_view text, LPWSTR buffer, int maxCount);

// Takes activation and focus away from a window (and its children) that was
// hidden, minimized or is being destroyed.
void DropActivation(HWND hwnd);

}  // namespace winapi::detail
