// Win32 popup menus: a menu is a list of entries (a command id, a text, flags)
// kept by this layer under an HMENU. TrackPopupMenu makes no window and
// waits for no input: it tells the owner as the system does (WM_INITMENUPOPUP,
// then WM_MEASUREITEM and WM_DRAWITEM for each owner-drawn entry), keeps the
// menu on the screen while the sim's hook runs (the screen composer draws
// it there) and answers the entry that the test's script chose
// (sim/winapi/menu_sim.h), 0 when it chose none.
#pragma once

#include "winapi/types.h"

#define MF_STRING 0x00000000u
#define MF_BYCOMMAND 0x00000000u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_CHECKED 0x00000008u
#define MF_POPUP 0x00000010u
#define MF_OWNERDRAW 0x00000100u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u

#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

#define ODT_MENU 1u

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif

typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;  // the menu, as an HMENU
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

extern "C++" {

HMENU WINAPI CreatePopupMenu();
// Also destroys the submenus of its MF_POPUP entries.
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI IsMenu(HMENU menu);
// uIDNewItem is the submenu's HMENU with MF_POPUP. With MF_OWNERDRAW the
// "text" is the entry's item data.
BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR uIDNewItem, LPCWSTR text);
// Before the entry at position (MF_BYPOSITION) or of command id; at the end
// for a position past the last (or -1).
BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR uIDNewItem, LPCWSTR text);
int WINAPI GetMenuItemCount(HMENU menu);
// The command id at a position; -1 (as UINT) for a submenu or no entry.
UINT WINAPI GetMenuItemID(HMENU menu, int position);
// The text of an entry; the copied length (0 for none).
int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int cch, UINT flags);
// With TPM_RETURNCMD: the chosen command id, 0 for none; without it TRUE
// when an entry was chosen (then WM_COMMAND with its id is sent to the
// owner). FALSE (ERROR_INVALID_PARAMETER) for a menu or owner that is none.
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

}  // extern "C++"
