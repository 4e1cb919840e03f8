// TLXCustomStandardWin<I, B>: TLXCustomFloatingWin plus the standard
// window's methods. See LXCustomElement.h for how the templates are used.
#pragma once

#include "core/LXCustomFloatingWin.h"

// ILXStandardWin (uikit/LXWindow.h).
#define LXCUSTOM_STANDARDWIN_METHODS(X)          \
  X(Minimize, (), ())                            \
  X(Maximize, (), ())                            \
  X(Restore, (), ())                             \
  X(SetResizable, (BOOL resizable), (resizable)) \
  X(GetResizable, (BOOL* resizable), (resizable)) \
  X(SetIcon, (BOOL big, LPCWSTR path), (big, path)) \
  X(GetIcon, (BOOL big, BSTR* path), (big, path))

template <class I, class B>
class ATL_NO_VTABLE TLXCustomStandardWin : public TLXCustomFloatingWin<I, B> {
  typedef TLXCustomFloatingWin<I, B> _LXCustomBase;

 public:
  BEGIN_COM_MAP(TLXCustomStandardWin)
    COM_INTERFACE_ENTRY_IID(__uuidof(ILXStandardWin), ILXStandardWin)
    COM_INTERFACE_ENTRY_CHAIN(_LXCustomBase)
  END_COM_MAP()

  LXCUSTOM_STANDARDWIN_METHODS(LXCUSTOM_FORWARD)
};
