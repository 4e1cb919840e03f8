// The notification area of the taskbar (Shell_NotifyIconW) and the icon
// handles that go into it (LoadImageW for icon files, CopyIcon, DestroyIcon),
// with the Win32 names, values and record layout. The simulated taskbar
// (sim/winapi/desktop_sim.h) holds the icons; sim/winapi/tray_sim.h shows
// them to tests and injects mouse activity on them.
#pragma once

#include <cstddef>

#include "winapi/com.h"
#include "winapi/types.h"

// Messages of Shell_NotifyIconW.
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

// Which fields of the record a message carries.
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020
#define NIF_REALTIME 0x00000040
#define NIF_SHOWTIP 0x00000080

// Balloon icons and options (dwInfoFlags).
#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003
#define NIIF_USER 0x00000004
#define NIIF_ICON_MASK 0x0000000F
#define NIIF_NOSOUND 0x00000010
#define NIIF_LARGE_ICON 0x00000020

// Icon states (dwState, dwStateMask).
#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

// uVersion of NIM_SETVERSION.
#define NOTIFYICON_VERSION 3
#define NOTIFYICON_VERSION_4 4

// Notifications to the callback message besides the mouse messages.
#define NIN_SELECT (WM_USER + 0)
#define NIN_KEYSELECT (WM_USER + 1)
#define NIN_BALLOONSHOW (WM_USER + 2)
#define NIN_BALLOONHIDE (WM_USER + 3)
#define NIN_BALLOONTIMEOUT (WM_USER + 4)
#define NIN_BALLOONUSERCLICK (WM_USER + 5)

typedef struct _NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// The record sizes of the versions, on this (64-bit) build: 952 bytes up to
// dwInfoFlags, 968 up to guidItem, 976 in all.
#define NOTIFYICONDATAW_V2_SIZE (offsetof(NOTIFYICONDATAW, dwInfoFlags) + sizeof(DWORD))
#define NOTIFYICONDATAW_V3_SIZE (offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID))
// The version-2 size as 32-bit Windows counts it (pointers of 4 bytes).
// Callers written for that build pass it; it is read as the version-2 layout
// of this build.
#define NOTIFYICONDATAW_V2_SIZE_32 936

extern "C++" {

// NIM_ADD: a new icon (hWnd, uID) with the fields uFlags names; FALSE when
// the icon exists or there is no taskbar window "Shell_TrayWnd".
// NIM_MODIFY: changes the fields uFlags names; NIF_INFO with an empty szInfo
// takes the balloon away. NIM_DELETE: removes the icon. NIM_SETVERSION: the
// icon's uVersion (0, NOTIFYICON_VERSION or NOTIFYICON_VERSION_4) decides how
// mouse activity reaches the callback message. NIM_SETFOCUS: TRUE.
// Every message but NIM_ADD fails on an icon that does not exist.
// cbSize must be one of 936 (see above), NOTIFYICONDATAW_V2_SIZE,
// NOTIFYICONDATAW_V3_SIZE or sizeof(NOTIFYICONDATAW); fields beyond it are
// not read. Texts are cut at their field's last character when unterminated.
// The shell notes the icon's file when it is given, so the caller may destroy
// its handle afterwards.
// Failures set ERROR_INVALID_PARAMETER (bad record) or ERROR_FILE_NOT_FOUND
// (no taskbar, no such icon).
BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData);

}  // extern "C++"

// LoadImageW.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

extern "C++" {

// IMAGE_ICON with LR_LOADFROMFILE only: name is a file path (mapped drives);
// the file must start with an icon directory header (reserved 0, type 1, at
// least one image) and the handle remembers the path and the size asked for
// (LR_DEFAULTSIZE or 0 gives 32 by 32). The pixels are not decoded here.
// Null on failure with ERROR_FILE_NOT_FOUND or ERROR_BAD_FORMAT; other types
// and resources of modules give ERROR_INVALID_PARAMETER. Destroy the icon
// with DestroyIcon (LR_SHARED icons too: this layer keeps no shared cache).
HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
// A new handle of the same icon; null for an unknown handle.
HICON WINAPI CopyIcon(HICON hIcon);
// FALSE (ERROR_INVALID_HANDLE) for an unknown handle.
BOOL WINAPI DestroyIcon(HICON hIcon);

}  // extern "C++"
