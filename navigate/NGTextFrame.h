// The navigation page's link category rows: per category a label (its icon
// and caption) and then its text links, the link columns and gap fitted to
// the width the page offers and the rows to the height; what does not fit
// is hidden. A click opens the link's address (http and https only) and
// reports its tag.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "atl/atlcom.h"
#include "core/JsonValue.h"
#include "core/LXCustomFrame.h"
#include "core/LXMessageListenerHelper.h"
#include "sharedkit/ZRString.h"

struct INGTextFrame : ILXFrame {
  STDMETHOD(Reload)() PURE;
  STDMETHOD(Refresh)() PURE;
  STDMETHOD(ClearItems)() PURE;
};
PANDREL_INTERFACE_ID(INGTextFrame, "B3D1E6A4-7F28-4C59-8E0D-91A2C4F65B37")

// Its own class id: the icon grid keeps A06F203C-….
inline constexpr CLSID CLSID_NGTextFrame = winapi::MakeGuid("{5E2B7A91-3C64-4D8F-9A1E-6B0C2D47F813}");

class ATL_NO_VTABLE NGTextFrame : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                  public ATL::CComCoClass<NGTextFrame, &CLSID_NGTextFrame>,
                                  public TLXCustomFrame<INGTextFrame, ILXFrame>,
                                  public ILXCalcSizeSupporter,
                                  public ATL::IProvideClassInfo2Impl<&CLSID_NGTextFrame, nullptr> {
  typedef TLXCustomFrame<INGTextFrame, ILXFrame> Base;

 public:
  static constexpr LONG kLinkWidth = 91;
  static constexpr LONG kLinkHeight = 25;
  static constexpr LONG kRowGap = 3;
  static constexpr LONG kMaxGap = 50;
  static constexpr int kIconCount = 10;
  static const char16_t* const kCategoryIcons[kIconCount];

  NGTextFrame();
  ~NGTextFrame() override;

  DECLARE_REGISTRY_ENTRIES(NGTextFrame)

  BEGIN_COM_MAP(NGTextFrame)
    COM_INTERFACE_ENTRY(INGTextFrame)
    COM_INTERFACE_ENTRY(ILXCalcSizeSupporter)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) override;

  STDMETHODIMP Reload() override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP ClearItems() override;

  // Message 109 of a link: opens its site.
  HRESULT OnLinkClick(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

  // For the tests.
  LONG Columns() const { return m_columns; }
  LONG Rows() const { return m_rows; }
  LONG HorizontalGap() const { return m_gapX; }
  ILXButton* Link(uint32_t siteId) const;
  // Null for a category that got no label.
  ILXButton* Label(size_t category) const;
  size_t LinkCount() const { return m_links.size(); }
  size_t LabelCount() const { return m_labels.size(); }

 private:
  bool BuildItems();
  bool CreateLabels();
  bool CreateLink(const NavIconSite& site);
  void PlaceItems(const std::vector<std::vector<uint32_t>>& categories);

  std::map<uint32_t, ATL::CComPtr<ILXButton>> m_links;
  // Index i is category i's label, empty when it could not be made.
  std::vector<ATL::CComPtr<ILXButton>> m_labels;
  CLXMessageListenerHelper<NGTextFrame> m_messages{this};
  LONG m_gapX = 0;
  LONG m_gapY = kRowGap;
  LONG m_columns = 0;
  LONG m_rows = 0;
};
