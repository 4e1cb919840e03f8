// The desktop facade: the free functions through which the exports and every
// subsystem reach the desktop frame's screen manager, title bar, tray and
// addin manager. Each one fetches the frame, takes its part and forwards the
// call, or gives a fixed value while that part does not exist (before
// Desk_Init, after Desk_Exit): -1 for keys, ids and states, 0 for results,
// false for flags; setters do nothing and out values are left untouched.
//
// A key is a screen or toolbar key: group in the high 16 bits, order in the
// low 16 bits.
//
// UI thread only.
#pragma once

#include "winapi/types.h"

struct ScreenInfo;
struct ILXElement;
struct ILXFrame;

// ---- the frame
// Brings the frame up (screen manager, title bar, tray, addin manager) and
// takes it down again.
void Desk_Init();
void Desk_Exit();

// ---- screen manager
// The window whose region the switch animation clips, shows and hides.
void Desk_SetSwitchOption(HWND hostWindow);
// Writes the background window's element with a reference added (null when
// it has none); out untouched without a screen manager.
void Desk_GetBackgroundElement(ILXFrame** out);
// The background's wallpaper setter: 1 applied, 0 refused or no screen manager.
int Desk_SetWallPaper(UINT count, LPCWSTR const* paths, int interval, UINT fitMode, UINT randomOrder);
// The new screen key, or -1 (taken key, null info, no screen manager).
int Desk_AddScreen(const ScreenInfo* info, int screenId, int group, int order);
void Desk_RemoveScreen(int key);
// Sends the taskbar its minimise-all hotkey and shows the platform's screens;
// the current key after the call (also when one was shown already), 0
// without a screen manager.
int Desk_ShowOrvixScreens();
// Switches with the current message time; the current key after the call,
// 0 without a screen manager.
int Desk_SwitchToScreen(int key);
int Desk_SwitchToScreenId(int screenId);
void Desk_SwitchToNextScreen();
void Desk_SwitchToPrevScreen();
// The current screen key; -1 without a screen manager.
int Desk_GetCurrentScreen();
// The order (low 16 bits) of a key that a screen has, else -1.
int Desk_GetScreenOrder(int key);
// The screen id of a key; -1 when no screen has that key or there is no
// screen manager.
int Desk_GetScreenId(int key);
// Copies the eight texts: 1 when found, 0 else.
int Desk_GetScreenInfo(int key, ScreenInfo* out);

// ---- title bar
// Fills *rect with the screen rectangle of the navigation-bar button of the
// screen with that id (untouched when there is none); 0 without a screen
// manager or title bar. Handed to the shell-aid library.
int Desk_GetNavButtonRectById(int screenId, RECT* rect);
int Desk_GetNavButtonRect(int key, RECT* rect);
// The title bar's "RightPanel" element with a reference added: the owner of
// the toolbar addins' popups and cards.
int Desk_GetTitleBarOwner(ILXElement** owner);
// The element joins the toolbar under key group << 16 | order.
int Desk_AddToolbarElement(ILXElement* element, int group, int order);
// Rectangle and hidden flag of the toolbar element of the key (each only
// when its pointer is not null); an unknown key leaves both untouched.
int Desk_GetToolbarElementState(int key, RECT* rect, int* hidden);

// ---- addin manager
// The wallpaper addin's setter (count paths, slide interval in ms, mode,
// no-history flag); 0 without an addin manager or a wallpaper addin.
int Desk_SetWallPaperByAddin(int count, BSTR* paths, int interval, int mode, bool flag);
// Applies the wallpaper history's current setting again: 1 when a stored
// picture list was applied, 0 otherwise or without the wallpaper addin.
int Desk_RevertWallPaper();
// The shell-restart sets of addins.
void Desk_LoadScreenAddins();
void Desk_UnloadScreenAddins();
void Desk_LoadToolbarAddins();
void Desk_UnloadToolbarAddins();

// ---- tray
// The item id group << 16 | order, or -1 when that id exists or there is no tray.
int Desk_TrayAddMenuItem(LPCWSTR text, LPCWSTR icon, int group, int order);
void Desk_TrayRemoveMenuItem(int itemId);
// True when the item exists.
bool Desk_TrayCheckMenuItem(int itemId, bool enabled);
// The new state's id, -1 without a tray.
int Desk_TrayPushState(LPCWSTR icon, int flash);
int Desk_TrayGetTopState();
void Desk_TrayRemoveState(int stateId);
void Desk_TraySetStateText(int stateId, LPCWSTR text);
void Desk_TrayShowBalloon(LPCWSTR title, LPCWSTR text, LPCWSTR iconFile, int timeoutMs);
