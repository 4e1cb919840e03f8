// The system cursors and the current cursor of the UI thread. Only the
// system's own cursors exist (LoadCursorW with a null module); the current
// one can be read through sim/winapi/cursor_sim.h.
#pragma once

#include "winapi/types.h"

#define PANDREL_CURSOR_ID(id) reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id))
#define IDC_ARROW PANDREL_CURSOR_ID(32512)
#define IDC_IBEAM PANDREL_CURSOR_ID(32513)
#define IDC_WAIT PANDREL_CURSOR_ID(32514)
#define IDC_CROSS PANDREL_CURSOR_ID(32515)
#define IDC_SIZEALL PANDREL_CURSOR_ID(32646)
#define IDC_NO PANDREL_CURSOR_ID(32648)
#define IDC_HAND PANDREL_CURSOR_ID(32649)
#define IDC_APPSTARTING PANDREL_CURSOR_ID(32650)

extern "C++" {

// Null (ERROR_RESOURCE_NAME_NOT_FOUND) for a module's own cursors and for an
// id that is not a system cursor. The same id always gives the same handle.
HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// The cursor it replaced (the arrow at first); null hides the cursor.
HCURSOR WINAPI SetCursor(HCURSOR hCursor);
HCURSOR WINAPI GetCursor();

}  // extern "C++"
