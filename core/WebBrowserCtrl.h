// WebBrowserCtrl: the web page control. A registered control class that a
// layout may name as an element; it has no behaviour of its own: its
// creation builds nothing (the element stays empty), everything else is the
// framework control's. The platform's web pages are shown by the browser
// server elsewhere (the navigation screen's search page). Nothing in the
// library creates one by its class id; a layout that names it does.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"

// The control's own interface: the framework control's methods, nothing more.
struct IWebBrowserCtrl : ILXControl {};
PANDREL_INTERFACE_ID(IWebBrowserCtrl, "DA42CBD2-3860-4501-8020-3B2614182090")

inline constexpr CLSID CLSID_WebBrowserCtrl = winapi::MakeGuid("{A29A49CF-A8E1-466A-B260-CC33148739CD}");

class ATL_NO_VTABLE WebBrowserCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public ATL::CComCoClass<WebBrowserCtrl, &CLSID_WebBrowserCtrl>,
                                     public TLXCustomControl<IWebBrowserCtrl, ILXControl>,
                                     public ATL::IProvideClassInfo2Impl<&CLSID_WebBrowserCtrl, nullptr> {
  typedef TLXCustomControl<IWebBrowserCtrl, ILXControl> Base;

 public:
  DECLARE_REGISTRY_ENTRIES(WebBrowserCtrl)

  BEGIN_COM_MAP(WebBrowserCtrl)
    COM_INTERFACE_ENTRY(IWebBrowserCtrl)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  // The creation notification builds no layout and no child. It is still
  // handed to the inner element: in this framework the notification is also
  // what puts the element into its parent, and without it the element would
  // fall out of the layout that names it.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
};
