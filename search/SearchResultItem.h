// SearchResultItem: the base of the text and separator rows of the search
// popup's result list. It keeps an item id and a data string for its owner,
// reports the pointer moving over it (101) and leaving it (103) to its
// callback, and when selected shows the selection fill (0xFF4694CC). The
// kinds derived from it change what they show; see ISearchResultItem.h.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "search/ISearchResultItem.h"
#include "search/SearchRowValues.h"
#include "sharedkit/ZRBSTR.h"

inline constexpr CLSID CLSID_SearchResultItem = winapi::MakeGuid("{02F95027-C7D0-41F1-A1CD-F970417FDA70}");

class ATL_NO_VTABLE SearchResultItem : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                       public ATL::CComCoClass<SearchResultItem, &CLSID_SearchResultItem>,
                                       public TLXCustomControl<ISearchResultItem, ILXControl> {
  typedef TLXCustomControl<ISearchResultItem, ILXControl> Base;

 public:
  static constexpr DWORD kSelectionColor = 0xFF4694CC;

  DECLARE_REGISTRY_ENTRIES(SearchResultItem)

  BEGIN_COM_MAP(SearchResultItem)
    COM_INTERFACE_ENTRY(ISearchResultItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  using Base::GetData;
  using Base::SetData;
  using Base::SetText;

  // Makes the selection fill; creation succeeds without it.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP SetItemId(int id) override { return m_values.SetItemId(id); }
  STDMETHODIMP GetItemId(int* id) override { return m_values.GetItemId(id); }
  STDMETHODIMP SetIcon(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP SetText(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetText(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetTextColor(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetTextLeft(int) override { return E_NOTIMPL; }
  STDMETHODIMP SetTextTop(int) override { return E_NOTIMPL; }
  STDMETHODIMP Select() override;
  STDMETHODIMP Unselect() override;
  STDMETHODIMP SetCallback(ISearchResultItemCallback* callback) override { return m_values.SetCallback(callback); }
  STDMETHODIMP SetDisabled(int) override { return E_NOTIMPL; }
  STDMETHODIMP IsDisabled(int*) override { return E_POINTER; }
  STDMETHODIMP GetFilePath(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(BSTR data) override { return m_values.SetData(data); }
  STDMETHODIMP GetData(BSTR* data) override { return m_values.GetData(data); }

 protected:
  ISearchResultItem* ThisRow() { return static_cast<ISearchResultItem*>(this); }

 private:
  SearchRowValues m_values{0};
  ATL::CComPtr<ILXColorFill> m_selectionFill;
};
