// Lookups of the Windows desktop's own windows, over which the library lays
// its frame: the taskbar "Shell_TrayWnd", the desktop window "Progman" and the
// desktop's list view ("SysListView32" titled "FolderView" under
// "SHELLDLL_DefView"), and the check of the system's icon-title font.
//
// Every answer is read from Windows at the moment of the call: the shell may
// restart at any time and its windows come back under new handles.
#pragma once

#include "winapi/types.h"

// The taskbar's edge in the appbar numbering, 0 left, 1 top, 2 right,
// 3 bottom: opposite the largest of its distances to the screen's edges, ties
// going to bottom, then right, then left. 3 when there is no taskbar.
int GetTaskbarEdge();

// The same rule for a taskbar rectangle on a screen of width x height.
int TaskbarEdgeOf(const RECT& taskbar, LONG width, LONG height);

// The top-level window of class "Progman" titled "Program Manager", or null.
HWND FindProgmanWindow();

// A window-enumeration callback: lParam points to the HWND that receives the
// desktop's list view. Skips windows without WS_VISIBLE; for a visible window
// with a "SHELLDLL_DefView" child whose "SysListView32" child is titled
// "FolderView", stores that list view and stops the enumeration.
BOOL CALLBACK FindDesktopListViewProc(HWND hwnd, LPARAM lParam);

// The desktop's list view, found as FindDesktopListViewProc finds it; null
// when there is none.
HWND FindDesktopListView();

// The window that hosts "SHELLDLL_DefView" (the parent of the list view's
// parent), or null.
HWND GetDesktopShellWindow();

// Registers a window class of that name (default procedure, the process's
// module, white background), creates a window of it (empty title, overlapped
// style, at 0,0 with size 0) and makes the desktop's list view its parent,
// keeping its style. Null for a null name or when the window cannot be made.
HWND CreateDesktopChildWindow(LPCWSTR className);

// True on Windows 6 (Vista) or later when the icon-title font is neither
// "SimSun" nor "宋体" (without regard to case); false on earlier versions, for
// those two faces and when the version cannot be read.
bool IsSimSunUiFont();

// The other reading: true on Windows 6 or later when the icon-title font is
// "SimSun" or "宋体"; false on earlier versions, for any other face and when
// the version cannot be read. For the painters whose rule is "when the face
// is SimSun" (the guide screen's names and prompt, the favorites caption).
bool IsIconTitleFontSimSun();
