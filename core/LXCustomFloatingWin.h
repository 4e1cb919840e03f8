// TLXCustomFloatingWin<I, B>: TLXCustomPopupWin plus the floating window's
// methods. See LXCustomElement.h for how the templates are used.
#pragma once

#include "core/LXCustomPopupWin.h"

// ILXFloatingWnd (uikit/LXWindow.h).
#define LXCUSTOM_FLOATINGWIN_METHODS(X)                             \
  X(ShowFloating, (BOOL show, BOOL noActivate), (show, noActivate)) \
  X(AttachPopup, (HWND popup), (popup))                             \
  X(SetTopMost, (BOOL topMost), (topMost))

template <class I, class B>
class ATL_NO_VTABLE TLXCustomFloatingWin : public TLXCustomPopupWin<I, B> {
  typedef TLXCustomPopupWin<I, B> _LXCustomBase;

 public:
  BEGIN_COM_MAP(TLXCustomFloatingWin)
    COM_INTERFACE_ENTRY_IID(__uuidof(ILXFloatingWnd), ILXFloatingWnd)
    COM_INTERFACE_ENTRY_CHAIN(_LXCustomBase)
  END_COM_MAP()

  LXCUSTOM_FLOATINGWIN_METHODS(LXCUSTOM_FORWARD)
};
