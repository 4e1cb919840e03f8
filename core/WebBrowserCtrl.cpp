#include "core/WebBrowserCtrl.h"

STDMETHODIMP WebBrowserCtrl::Create(ILXElement* parent, DWORD flags) { return Base::Create(parent, flags); }

OBJECT_ENTRY_AUTO(CLSID_WebBrowserCtrl, WebBrowserCtrl)
