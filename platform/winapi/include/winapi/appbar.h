// The shell's application-bar messages (SHAppBarMessage), with the Win32
// names, values and record layout. The taskbar is the one bar there is; the
// simulated Windows desktop (sim/winapi/desktop_sim.h) decides where it sits
// and whether it hides itself.
#pragma once

#include "winapi/types.h"

// Messages.
#define ABM_NEW 0x00000000
#define ABM_REMOVE 0x00000001
#define ABM_QUERYPOS 0x00000002
#define ABM_SETPOS 0x00000003
#define ABM_GETSTATE 0x00000004
#define ABM_GETTASKBARPOS 0x00000005
#define ABM_ACTIVATE 0x00000006
#define ABM_GETAUTOHIDEBAR 0x00000007
#define ABM_SETAUTOHIDEBAR 0x00000008
#define ABM_WINDOWPOSCHANGED 0x0000009
#define ABM_SETSTATE 0x0000000a

// Notifications sent to a bar's callback message.
#define ABN_STATECHANGE 0x0000000
#define ABN_POSCHANGED 0x0000001
#define ABN_FULLSCREENAPP 0x0000002
#define ABN_WINDOWARRANGE 0x0000003

// States.
#define ABS_AUTOHIDE 0x0000001
#define ABS_ALWAYSONTOP 0x0000002

// Edges.
#define ABE_LEFT 0
#define ABE_TOP 1
#define ABE_RIGHT 2
#define ABE_BOTTOM 3

typedef struct _AppBarData {
  DWORD cbSize;
  HWND hWnd;
  UINT uCallbackMessage;
  UINT uEdge;
  RECT rc;
  LPARAM lParam;
} APPBARDATA, *PAPPBARDATA;

extern "C++" {

// ABM_GETSTATE: ABS_ALWAYSONTOP, with ABS_AUTOHIDE while the taskbar hides
// itself; 0 when there is no taskbar.
// ABM_GETTASKBARPOS: the taskbar's window, edge and screen rectangle into
// *data; TRUE, or FALSE when there is no taskbar.
// ABM_SETSTATE: data->lParam's ABS_AUTOHIDE bit turns auto-hide on or off
// (the work area changes and WM_SETTINGCHANGE is sent); TRUE.
// ABM_GETAUTOHIDEBAR: the auto-hiding bar of data->uEdge, here the taskbar
// when it hides itself at that edge, else null.
// The messages of other applications' bars are not supported: FALSE.
// A null data, or one whose cbSize is smaller than APPBARDATA, fails (0).
UINT_PTR WINAPI SHAppBarMessage(DWORD message, PAPPBARDATA data);

}  // extern "C++"
