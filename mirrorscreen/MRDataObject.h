// CMRDataObject: the mirror's data object for a drag of its items; every
// IDataObject operation goes to its inner CZROleDataSource (E_FAIL without
// one). IDataObjectExtra's one operation does nothing.
#pragma once

#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "winapi/ole.h"

inline constexpr CLSID CLSID_MRDataObject = winapi::MakeGuid("{bb2bc084-a22b-46ea-ae13-66d3ff6b356d}");

struct IDataObjectExtra : IUnknown {
  STDMETHOD(ExtraOperation)(DWORD value) PURE;
};
PANDREL_INTERFACE_ID(IDataObjectExtra, "b54ea57a-900e-47eb-802e-cd712db27973")

class ATL_NO_VTABLE CMRDataObject : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                    public ATL::CComCoClass<CMRDataObject, &CLSID_MRDataObject>,
                                    public IDataObject,
                                    public IDataObjectExtra,
                                    public ATL::IProvideClassInfo2Impl<&CLSID_MRDataObject, nullptr> {
 public:
  DECLARE_REGISTRY_ENTRIES(CMRDataObject)
  BEGIN_COM_MAP(CMRDataObject)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IDataObjectExtra)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  CMRDataObject();
  virtual ~CMRDataObject();

  // A new data object holding one reference for the caller, with the block
  // stored as CF_HDROP (TYMED_HGLOBAL, owned by the data object). Null, and
  // the block freed, when it cannot be made.
  static ATL::CComPtr<IDataObject> ForFileDrop(HGLOBAL block);
  // The out-of-memory path of the constructor: while set, the inner data
  // source is not made.
  static void FailInnerCreation(bool fail);

  STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
  STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
  STDMETHOD(QueryGetData)(FORMATETC* pformatetc) override;
  STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
  STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
  STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
  STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
  STDMETHOD(DUnadvise)(DWORD dwConnection) override;
  STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) override;

  STDMETHOD(ExtraOperation)(DWORD value) override;

  bool HasInner() const { return m_inner != nullptr; }

 private:
  ATL::CComPtr<IDataObject> m_inner;
};
