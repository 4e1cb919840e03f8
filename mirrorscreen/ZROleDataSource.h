// CZROleDataSource: a general data object that keeps formats and media in
// insertion order. Entries are found by clipboard format alone (first match);
// every stored medium is the data source's, released when its entry is
// replaced and when the object goes.
//
// UI thread (single-threaded object); it can be created plain or aggregated.
#pragma once

#include <vector>

#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "winapi/ole.h"

inline constexpr CLSID CLSID_ZROleDataSource = winapi::MakeGuid("{2b647183-37b6-4efe-9128-b4d30ad06c44}");

// What GetData answers when the medium types asked for miss the stored one.
#ifndef DV_E_LINDEX
#define DV_E_LINDEX (static_cast<HRESULT>(0x80040068L))
#endif

class ATL_NO_VTABLE CZROleDataSource : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                       public ATL::CComCoClass<CZROleDataSource, &CLSID_ZROleDataSource>,
                                       public IDataObject,
                                       public ATL::IProvideClassInfo2Impl<&CLSID_ZROleDataSource, nullptr> {
 public:
  DECLARE_REGISTRY_ENTRIES(CZROleDataSource)
  DECLARE_AGGREGATABLE(CZROleDataSource)
  BEGIN_COM_MAP(CZROleDataSource)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  struct Entry {
    FORMATETC format{};
    STGMEDIUM medium{};
    DWORD owned = 0;  // the fRelease of SetData
  };

  CZROleDataSource() = default;
  virtual ~CZROleDataSource();

  // A fresh copy of a stored medium (by its type): S_OK, or the failure's code.
  static HRESULT CopyMedium(const FORMATETC& format, const STGMEDIUM& from, STGMEDIUM* to);

  STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
  STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
  STDMETHOD(QueryGetData)(FORMATETC* pformatetc) override;
  STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
  STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
  STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
  STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
  STDMETHOD(DUnadvise)(DWORD dwConnection) override;
  STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) override;

  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  Entry* Find(CLIPFORMAT format);
  HRESULT Get(FORMATETC* format, DWORD tymeds, STGMEDIUM* out);

  std::vector<Entry> m_entries;
};
