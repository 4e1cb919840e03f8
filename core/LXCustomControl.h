// TLXCustomControl<I, B>: TLXCustomFrame plus the control's methods and the
// event supporter. See LXCustomElement.h for how the templates are used.
#pragma once

#include "core/LXCustomFrame.h"

// ILXControl (uikit/LXElement.h).
#define LXCUSTOM_CONTROL_METHODS(X)       \
  X(SetFocus, (), ())                     \
  X(KillFocus, (), ())                    \
  X(HasFocus, (BOOL* focused), (focused)) \
  X(SetText, (LPCWSTR text), (text))      \
  X(GetText, (BSTR* text), (text))        \
  X(GetControlState, (DWORD* state), (state))

// ILXEventSupporter: X(Interface, Name, (parameters), (arguments)).
#define LXCUSTOM_EVENT_SUPPORTER_METHODS(X)                                                         \
  X(ILXEventSupporter, AddEventListener, (DWORD eventId, ILXEventListener* listener),               \
    (eventId, listener))                                                                            \
  X(ILXEventSupporter, RemoveEventListener, (DWORD eventId, ILXEventListener* listener),            \
    (eventId, listener))                                                                            \
  X(ILXEventSupporter, FireEvent, (DWORD eventId, IUnknown* argument), (eventId, argument))         \
  X(ILXEventSupporter, HasEventListener, (DWORD eventId, BOOL* has), (eventId, has))                \
  X(ILXEventSupporter, RemoveEventListenerFromAll, (ILXEventListener* listener), (listener))

template <class I, class B>
class ATL_NO_VTABLE TLXCustomControl : public TLXCustomFrame<I, B>, public ILXEventSupporter {
  typedef TLXCustomFrame<I, B> _LXCustomBase;

 public:
  BEGIN_COM_MAP(TLXCustomControl)
    COM_INTERFACE_ENTRY_IID(__uuidof(ILXControl), ILXControl)
    COM_INTERFACE_ENTRY(ILXEventSupporter)
    COM_INTERFACE_ENTRY_CHAIN(_LXCustomBase)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS
  LXCUSTOM_CONTROL_METHODS(LXCUSTOM_FORWARD)
  LXCUSTOM_EVENT_SUPPORTER_METHODS(LXCUSTOM_FORWARD_SECONDARY)
};
