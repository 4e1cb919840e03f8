// Keyboard layout and global hotkeys: virtual keys to scan codes and key
// names over a US keyboard, and the machine's one table of registered
// hotkeys, which every program shares (sim holds combinations for others).
#pragma once

#include "winapi/types.h"

#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2

#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000

extern "C++" {

// MAPVK_VK_TO_VSC: the key's scan code on a US keyboard (the keypad's for
// the navigation keys, as Windows answers), 0 for a key without one;
// MAPVK_VSC_TO_VK the other way; MAPVK_VK_TO_CHAR the unshifted character
// of a letter, digit or punctuation key. 0 for any other map type.
UINT WINAPI MapVirtualKeyW(UINT code, UINT mapType);
// The name of the key in bits 16 to 23 (scan code) and bit 24 (extended) of
// lParam: "Ctrl", "Alt", "D", "F1", "Num 7", "Home" (extended 0x47). Copies
// at most size - 1 units and a zero; answers the units copied, 0 (with
// ERROR_INVALID_PARAMETER for a bad buffer) when the key has no name.
int WINAPI GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size);

// Registers a hotkey (MOD_* modifiers, virtual key) for the window, or for
// the calling thread's queue with a null window. FALSE with
// ERROR_HOTKEY_ALREADY_REGISTERED when any program holds the combination or
// the window already has that id; ERROR_INVALID_WINDOW_HANDLE for a handle
// that is not a window. Pressing it posts WM_HOTKEY (wParam the id, lParam
// the modifiers in the low word and the key in the high word). A window's
// hotkeys go with it.
BOOL WINAPI RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
// FALSE with ERROR_HOTKEY_NOT_REGISTERED when the window has no such id.
BOOL WINAPI UnregisterHotKey(HWND hwnd, int id);

}  // extern "C++"
