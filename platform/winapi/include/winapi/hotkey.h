// System-wide hotkeys: a key combination registered for a window and an id.
// A combination is held by one registration at a time; a press posts
// WM_HOTKEY (wParam the id, lParam MAKELPARAM(modifiers, key)) to the window.
// A destroyed window's hotkeys are forgotten.
#pragma once

#include "winapi/types.h"

#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000

// FALSE with ERROR_HOTKEY_ALREADY_REGISTERED when the combination or the
// window's id is taken, ERROR_INVALID_WINDOW_HANDLE for a handle that is no
// window, ERROR_INVALID_FLAGS for other modifier bits, ERROR_INVALID_PARAMETER
// for key 0. A null window registers for the calling thread.
BOOL WINAPI RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
// FALSE with ERROR_HOTKEY_NOT_REGISTERED when the window holds no such id.
BOOL WINAPI UnregisterHotKey(HWND hwnd, int id);
