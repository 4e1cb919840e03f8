// The navigation page's grid of site buttons (NGItem): one per icon site of
// the navigation data, in two rows, the columns and gap fitted to the width
// the page offers; those that do not fit are hidden. A click opens the
// site's address (http and https only) and reports its tag.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "atl/atlcom.h"
#include "core/LXCustomFrame.h"
#include "core/LXMessageListenerHelper.h"
#include "core/JsonValue.h"
#include "navigate/NGItem.h"
#include "sharedkit/ZRString.h"

struct INGIconFrame : ILXFrame {
  STDMETHOD(Reload)() PURE;
  STDMETHOD(Refresh)() PURE;
  STDMETHOD(SetItemIcon)(uint32_t siteId, const CZRStringW* iconPath) PURE;
  STDMETHOD(ClearItems)() PURE;
};
PANDREL_INTERFACE_ID(INGIconFrame, "432F35C5-2778-4DDF-B278-947C06000275")

inline constexpr CLSID CLSID_NGIconFrame = winapi::MakeGuid("{A06F203C-4251-4F68-8175-CB55918B23A1}");

class ATL_NO_VTABLE NGIconFrame : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public ATL::CComCoClass<NGIconFrame, &CLSID_NGIconFrame>,
                                  public TLXCustomFrame<INGIconFrame, ILXFrame>,
                                  public ILXCalcSizeSupporter,
                                  public ATL::IProvideClassInfo2Impl<&CLSID_NGIconFrame, nullptr> {
  typedef TLXCustomFrame<INGIconFrame, ILXFrame> Base;

 public:
  static constexpr LONG kCellWidth = 74;
  static constexpr LONG kCellHeight = 78;
  static constexpr LONG kRowGap = 10;
  static constexpr LONG kMaxGap = 50;

  NGIconFrame();
  ~NGIconFrame() override;

  DECLARE_REGISTRY_ENTRIES(NGIconFrame)

  BEGIN_COM_MAP(NGIconFrame)
    COM_INTERFACE_ENTRY(INGIconFrame)
    COM_INTERFACE_ENTRY(ILXCalcSizeSupporter)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  // The size calculation: fits the columns and the gap, sets the margins.
  STDMETHODIMP CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) override;

  STDMETHODIMP Reload() override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP SetItemIcon(uint32_t siteId, const CZRStringW* iconPath) override;
  STDMETHODIMP ClearItems() override;

  // For the tests.
  LONG Columns() const { return m_columns; }
  LONG HorizontalGap() const { return m_gapX; }
  INGItem* Item(uint32_t siteId) const;
  size_t ItemCount() const { return m_items.size(); }
  // Message 109 of a button: opens its site.
  HRESULT OnItemClick(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

 private:
  bool BuildItems();
  bool AddSiteItem(const NavIconSite* site);
  void PlaceItems(const std::vector<uint32_t>& ids);

  std::map<uint32_t, ATL::CComPtr<INGItem>> m_items;
  LONG m_rows = 2;
  CLXMessageListenerHelper<NGIconFrame> m_messages{this};
  LONG m_gapX = 0;
  LONG m_gapY = 0;
  LONG m_columns = 0;
  LONG m_fittedRows = 0;
};

// Opens a site's or link's address with the shell and reports its tag; only
// http and https addresses are opened (the tag is reported either way).
void OpenNavigationSite(const NavIconSite& site, LPCWSTR logTag);
// The model's site named by the integer "id" of the element's data; null
// without data, id or site.
const NavIconSite* SiteOfElement(ILXElement* element);
