// Window elements: ILXWin (the window host and the base of every window)
// <- ILXPopupWin <- ILXFloatingWnd <- ILXStandardWin, and the focus manager
// of a window.
//
// Every window element is drawn into a winapi window: its own top-level
// window (class "LXWindow", made when the element is created or first needs
// it, hidden until shown), or, for a window element created under a window
// host, the host's window. A window host is attached to a window made by
// someone else. A window element's rectangle is its window's rectangle.
#pragma once

#include "uikit/LXElement.h"

struct ILXWin : ILXControl {
  // Window host: binds the element to an existing window; the element's
  // rectangle is then that window's, and input at that window reaches the
  // element's tree. E_INVALIDARG for a handle that is not a window.
  STDMETHOD(AttachWindow)(HWND hwnd) PURE;
  STDMETHOD(DetachWindow)() PURE;
  // Removes then adds style bits and applies them with SetWindowPos
  // (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | swpFlags).
  STDMETHOD(ModifyStyle)(DWORD remove, DWORD add, UINT swpFlags) PURE;
  STDMETHOD(ModifyStyleEx)(DWORD remove, DWORD add, UINT swpFlags) PURE;
  STDMETHOD(GetStyle)(DWORD* style) PURE;
  STDMETHOD(GetExStyle)(DWORD* exStyle) PURE;
  // The window's text.
  STDMETHOD(SetTitle)(LPCWSTR title) PURE;
  STDMETHOD(GetTitle)(BSTR* title) PURE;
  // The window that owns this one (stays above it).
  STDMETHOD(SetOwnerWindow)(HWND owner) PURE;
  STDMETHOD(Activate)() PURE;
  STDMETHOD(IsActive)(BOOL* active) PURE;
  // Moves the window to the top of the z-order without activating it.
  STDMETHOD(BringToTop)() PURE;
  // The close request: event 256 is raised on the window first, with an
  // IZRData of "bExitProgram" (0 here) and "bCancelClose"; when a listener set
  // "bCancelClose" to 1 there or in the window's attribute of that name,
  // nothing happens (S_FALSE), else the window element is destroyed.
  // WM_CLOSE does the same.
  STDMETHOD(Close)() PURE;
};
PANDREL_INTERFACE_ID(ILXWin, "070D8469-C7A1-489A-ADCD-B234CE528731")

struct ILXPopupWin : ILXWin {
  // A popup that closes itself (hides, message 1108) when a press lands
  // outside it.
  STDMETHOD(SetAutoHide)(BOOL autoHide) PURE;
  STDMETHOD(GetAutoHide)(BOOL* autoHide) PURE;
  // Shows the window and runs the UI thread's messages until the window is
  // closed or EndModal is called (flags: 0). *result (may be null) is the
  // value given to EndModal, 0 for any other end. E_FAIL while this window
  // already runs modally. On the virtual clock the run also ends, logged,
  // when nothing is left to run: nothing else would ever end it.
  STDMETHOD(RunModal)(DWORD flags, LONG* result) PURE;
  // Ends the modal run with the result and closes the window (the close
  // request of ILXWin::Close).
  STDMETHOD(EndModal)(LONG result) PURE;
};
PANDREL_INTERFACE_ID(ILXPopupWin, "4FF1A1C0-C91E-4322-A068-77DA38B1C3D4")

// A floating window with the attribute "bHideOnDeactivate" = 1 hides when it
// loses activation: 480 first (the window's attribute "bCancelHide" is 0;
// a listener sets it to 1 to keep the window shown), then, once hidden, 481.
// 482 is raised each time such a window is shown.
inline constexpr DWORD LXE_FLOATING_HIDING = 480;
inline constexpr DWORD LXE_FLOATING_HIDDEN = 481;
inline constexpr DWORD LXE_FLOATING_SHOWN = 482;

struct ILXFloatingWnd : ILXPopupWin {
  // Shows (show true) or hides the window; noActivate keeps the active window.
  STDMETHOD(ShowFloating)(BOOL show, BOOL noActivate) PURE;
  // Makes this window the owner of popup, so that it stays above this one.
  STDMETHOD(AttachPopup)(HWND popup) PURE;
  STDMETHOD(SetTopMost)(BOOL topMost) PURE;
};
PANDREL_INTERFACE_ID(ILXFloatingWnd, "AC027D52-3C6B-4F51-8BEB-771B6A1C8166")

struct ILXStandardWin : ILXFloatingWnd {
  STDMETHOD(Minimize)() PURE;
  STDMETHOD(Maximize)() PURE;
  STDMETHOD(Restore)() PURE;
  STDMETHOD(SetResizable)(BOOL resizable) PURE;
  STDMETHOD(GetResizable)(BOOL* resizable) PURE;
  // The window's small (big false) or big icon: a picture path, kept as given.
  STDMETHOD(SetIcon)(BOOL big, LPCWSTR path) PURE;
  STDMETHOD(GetIcon)(BOOL big, BSTR* path) PURE;
};
PANDREL_INTERFACE_ID(ILXStandardWin, "5EF9D731-6286-480C-9084-7EED19371A70")

// The keyboard focus within one window: key messages go to the focused
// element (the window element itself when none).
struct ILXFocusMgr : IDispatch {
  STDMETHOD(SetFocusElement)(ILXElement* element) PURE;
  STDMETHOD(GetFocusElement)(ILXElement** element) PURE;
  STDMETHOD(ClearFocus)() PURE;
};
PANDREL_INTERFACE_ID(ILXFocusMgr, "A0628F96-C08C-476B-BECF-9CF312CAA06C")
