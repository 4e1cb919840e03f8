// CEnumFORMATETC: an enumerator over its own copy of a list of formats.
#pragma once

#include <vector>

#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "winapi/ole.h"

class ATL_NO_VTABLE CEnumFORMATETC : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public IEnumFORMATETC {
 public:
  BEGIN_COM_MAP(CEnumFORMATETC)
    COM_INTERFACE_ENTRY(IEnumFORMATETC)
  END_COM_MAP()

  // A new enumerator over a copy of the formats, one reference for the caller.
  static HRESULT Create(const std::vector<FORMATETC>& formats, IEnumFORMATETC** out);

  STDMETHOD(Next)(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override;
  STDMETHOD(Skip)(ULONG celt) override;
  STDMETHOD(Reset)() override;
  STDMETHOD(Clone)(IEnumFORMATETC** ppenum) override;

  size_t Position() const { return m_position; }

 private:
  std::vector<FORMATETC> m_formats;
  size_t m_position = 0;
};
