// CMRDropSource: the drop source of a drag of mirror items.
#pragma once

#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "winapi/ole.h"

inline constexpr CLSID CLSID_MRDropSource = winapi::MakeGuid("{03766b5e-bd09-44db-8f92-510517ac2155}");

class ATL_NO_VTABLE CMRDropSource : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                    public ATL::CComCoClass<CMRDropSource, &CLSID_MRDropSource>,
                                    public IDropSource,
                                    public ATL::IProvideClassInfo2Impl<&CLSID_MRDropSource, nullptr> {
 public:
  DECLARE_REGISTRY_ENTRIES(CMRDropSource)
  BEGIN_COM_MAP(CMRDropSource)
    COM_INTERFACE_ENTRY(IDropSource)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  // Escape cancels; the left button still down goes on; else the drop.
  STDMETHOD(QueryContinueDrag)(BOOL fEscapePressed, DWORD grfKeyState) override;
  STDMETHOD(GiveFeedback)(DWORD dwEffect) override;
};
