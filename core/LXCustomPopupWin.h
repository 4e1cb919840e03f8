// TLXCustomPopupWin<I, B>: TLXCustomControl plus the window's and the popup
// window's methods, the drop target and the window's focus manager. See
// LXCustomElement.h for how the templates are used.
#pragma once

#include "core/LXCustomControl.h"
#include "winapi/ole.h"

// ILXWin and ILXPopupWin (uikit/LXWindow.h).
#define LXCUSTOM_WIN_METHODS(X)                                                       \
  X(AttachWindow, (HWND hwnd), (hwnd))                                                \
  X(DetachWindow, (), ())                                                             \
  X(ModifyStyle, (DWORD remove, DWORD add, UINT swpFlags), (remove, add, swpFlags))   \
  X(ModifyStyleEx, (DWORD remove, DWORD add, UINT swpFlags), (remove, add, swpFlags)) \
  X(GetStyle, (DWORD* style), (style))                                                \
  X(GetExStyle, (DWORD* exStyle), (exStyle))                                          \
  X(SetTitle, (LPCWSTR title), (title))                                               \
  X(GetTitle, (BSTR* title), (title))                                                 \
  X(SetOwnerWindow, (HWND owner), (owner))                                            \
  X(Activate, (), ())                                                                 \
  X(IsActive, (BOOL* active), (active))                                               \
  X(BringToTop, (), ())                                                               \
  X(Close, (), ())

#define LXCUSTOM_POPUPWIN_METHODS(X)          \
  X(SetAutoHide, (BOOL autoHide), (autoHide)) \
  X(GetAutoHide, (BOOL* autoHide), (autoHide)) \
  X(RunModal, (DWORD flags, LONG* result), (flags, result)) \
  X(EndModal, (LONG result), (result))

// IDropTarget (winapi/ole.h) and ILXFocusMgr: X(Interface, Name, (parameters), (arguments)).
#define LXCUSTOM_DROP_TARGET_METHODS(X)                                                        \
  X(IDropTarget, DragEnter, (IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect),     \
    (data, keyState, pt, effect))                                                              \
  X(IDropTarget, DragOver, (DWORD keyState, POINTL pt, DWORD* effect), (keyState, pt, effect)) \
  X(IDropTarget, DragLeave, (), ())                                                            \
  X(IDropTarget, Drop, (IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect),          \
    (data, keyState, pt, effect))

#define LXCUSTOM_FOCUS_MGR_METHODS(X)                                \
  X(ILXFocusMgr, SetFocusElement, (ILXElement* element), (element))  \
  X(ILXFocusMgr, GetFocusElement, (ILXElement** element), (element)) \
  X(ILXFocusMgr, ClearFocus, (), ())

template <class I, class B>
class ATL_NO_VTABLE TLXCustomPopupWin : public TLXCustomControl<I, B>,
                                        public IDropTarget,
                                        public ILXFocusMgr {
  typedef TLXCustomControl<I, B> _LXCustomBase;

 public:
  BEGIN_COM_MAP(TLXCustomPopupWin)
    COM_INTERFACE_ENTRY_IID(__uuidof(ILXWin), ILXWin)
    COM_INTERFACE_ENTRY_IID(__uuidof(ILXPopupWin), ILXPopupWin)
    COM_INTERFACE_ENTRY(IDropTarget)
    COM_INTERFACE_ENTRY(ILXFocusMgr)
    COM_INTERFACE_ENTRY_CHAIN(_LXCustomBase)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS
  LXCUSTOM_WIN_METHODS(LXCUSTOM_FORWARD)
  LXCUSTOM_POPUPWIN_METHODS(LXCUSTOM_FORWARD)
  LXCUSTOM_DROP_TARGET_METHODS(LXCUSTOM_FORWARD_SECONDARY)
  LXCUSTOM_FOCUS_MGR_METHODS(LXCUSTOM_FORWARD_SECONDARY)
};
