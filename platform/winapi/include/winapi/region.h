// Window regions and synchronous repaint requests, with the Win32 names.
//
// Only rectangular regions exist. A region made by CreateRectRgn belongs to
// the caller until it is handed to SetWindowRgn; from then on it belongs to
// the window (as on Windows), which frees it when it gets another region,
// none, or goes away. A region never handed over is freed with DeleteRgn.
#pragma once

#include "winapi/types.h"

// Region kinds answered by GetWindowRgnBox (the values of GDI's clip results).
#ifndef ERROR
#define ERROR 0
#endif
#ifndef NULLREGION
#define NULLREGION 1
#endif
#ifndef SIMPLEREGION
#define SIMPLEREGION 2
#endif

extern "C++" {

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
// A rectangle with rounded corners (ellipse width and height). Regions here
// are kept by their bounding rectangle, so the corners are not cut.
HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
// Frees a region that no window owns; FALSE for a null, unknown or owned one.
BOOL WINAPI DeleteRgn(HRGN region);

// The window's visible part becomes the region (window coordinates); null
// removes the region, so the whole window shows. Non-zero on success; a
// region that is not a live, unowned region is refused and left to its owner.
int WINAPI SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// The region's bounding rectangle: SIMPLEREGION (or NULLREGION when empty),
// ERROR (rect untouched) when the window has no region or is no window.
int WINAPI GetWindowRgnBox(HWND hwnd, LPRECT rect);

// Asks for a synchronous repaint of the window. Windows are painted by the
// framework when the screen is composed, so there is nothing pending to
// paint: the call only counts (sim::winapi::UpdateWindowCount) and answers
// TRUE for a window, FALSE otherwise.
BOOL WINAPI UpdateWindow(HWND hwnd);

}  // extern "C++"
