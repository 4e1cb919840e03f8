// NewSearchResultItem: the row built from "toolbar.xml|icontextItem" with an
// icon, a caption and a group caption ("icon", "text", "classname" and the
// frame "clientframe"), used for application and file results and for the
// store and web-search rows. It reports the pointer entering (102) and
// leaving (103); selected it applies the layout's style "SearchItemSelect"
// and white captions, else "SearchItemUnSelect" and 0xFF333333.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "search/ISearchResultItem.h"
#include "search/SearchRowValues.h"
#include "sharedkit/ZRBSTR.h"

inline constexpr CLSID CLSID_NewSearchResultItem = winapi::MakeGuid("{5BB1A41F-3C49-4832-A3CF-F32B4479BA8A}");

class ATL_NO_VTABLE NewSearchResultItem : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                          public ATL::CComCoClass<NewSearchResultItem, &CLSID_NewSearchResultItem>,
                                          public TLXCustomControl<INewSearchResultItem, ILXControl> {
  typedef TLXCustomControl<INewSearchResultItem, ILXControl> Base;

 public:
  static constexpr DWORD kTextColor = 0xFF333333;
  static constexpr DWORD kSelectedColor = 0xFFFFFFFF;
  static constexpr const char16_t* kLayout = u"toolbar.xml|icontextItem";

  NewSearchResultItem();
  ~NewSearchResultItem() override;

  DECLARE_REGISTRY_ENTRIES(NewSearchResultItem)

  BEGIN_COM_MAP(NewSearchResultItem)
    COM_INTERFACE_ENTRY(INewSearchResultItem)
    COM_INTERFACE_ENTRY(ISearchResultItem)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  using Base::GetData;
  using Base::SetData;
  using Base::SetText;

  // E_FAIL when the layout cannot be loaded or lacks one of the four children.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP SetItemId(int id) override { return m_values.SetItemId(id); }
  STDMETHODIMP GetItemId(int* id) override { return m_values.GetItemId(id); }
  STDMETHODIMP SetIcon(BSTR path) override;
  STDMETHODIMP SetText(BSTR text) override;
  STDMETHODIMP GetText(BSTR* text) override;
  STDMETHODIMP SetTextColor(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetTextLeft(int) override { return E_NOTIMPL; }
  STDMETHODIMP SetTextTop(int) override { return E_NOTIMPL; }
  STDMETHODIMP Select() override;
  STDMETHODIMP Unselect() override;
  STDMETHODIMP SetCallback(ISearchResultItemCallback* callback) override { return m_values.SetCallback(callback); }
  STDMETHODIMP SetDisabled(int) override { return E_NOTIMPL; }
  STDMETHODIMP IsDisabled(int*) override { return E_NOTIMPL; }
  STDMETHODIMP GetFilePath(BSTR* path) override;
  STDMETHODIMP SetData(BSTR data) override { return m_values.SetData(data); }
  STDMETHODIMP GetData(BSTR* data) override { return m_values.GetData(data); }
  STDMETHODIMP SetFilePath(BSTR path) override;
  STDMETHODIMP SetClassName(BSTR text) override;
  STDMETHODIMP SetShellIcon(BSTR path) override;

  HRESULT GetClassName(BSTR* text);

 private:
  void ShowLook(DWORD color, LPCWSTR style);
  void DropShellIcon();

  ATL::CComPtr<ILXImageElement> m_icon;
  ATL::CComPtr<ILXTextElement> m_text;
  ATL::CComPtr<ILXTextElement> m_className;
  ATL::CComPtr<ILXFrame> m_clientFrame;
  CZRBSTR m_filePath;
  SearchRowValues m_values{-1};
  // The icon the file path's fill shows; the fill does not own it.
  HICON m_shellIcon = nullptr;
};
