// CRecentAppItem: one cell of the recent row: the application's 16-pixel
// logo with its name beside it, a plate under the pointer and under a press,
// and framework event 0 when a press is released inside the cell.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/TextPainter.h"
#include "sharedkit/ZRString.h"
#include "uikit/LXObjects.h"

struct IRecentAppItem : ILXControl {
  STDMETHOD(SetApp)(UINT32 appId) PURE;
  STDMETHOD(GetAppId)(UINT32* appId) PURE;
  STDMETHOD(UpdateIcon)() PURE;
};
PANDREL_INTERFACE_ID(IRecentAppItem, "8B0D07B2-4DC6-4753-932E-3234A4CFD5BD")

inline constexpr CLSID CLSID_RecentAppItem = winapi::MakeGuid("{339E411B-4893-4144-98A9-2A0E9B7A3360}");

// The event a cell fires when it is clicked.
inline constexpr DWORD kRecentItemClick = 0;

class ATL_NO_VTABLE CRecentAppItem : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public ATL::CComCoClass<CRecentAppItem, &CLSID_RecentAppItem>,
                                     public TLXCustomControl<IRecentAppItem, ILXControl>,
                                     public ATL::IProvideClassInfo2Impl<&CLSID_RecentAppItem, nullptr> {
  typedef TLXCustomControl<IRecentAppItem, ILXControl> Base;

 public:
  static constexpr uint32_t kNoApp = 0xFFFFFFFFu;

  CRecentAppItem();
  ~CRecentAppItem() override;

  DECLARE_REGISTRY_ENTRIES(CRecentAppItem)

  BEGIN_COM_MAP(CRecentAppItem)
  COM_INTERFACE_ENTRY(IRecentAppItem)
  COM_INTERFACE_ENTRY_CHAIN(Base)
  COM_INTERFACE_ENTRY(IProvideClassInfo)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP SetApp(UINT32 appId) override;
  STDMETHODIMP GetAppId(UINT32* appId) override;
  STDMETHODIMP UpdateIcon() override;

  // For the tests.
  const CZRStringW& Name() const { return m_name; }
  bool IsPressed() const { return m_pressed; }
  ILXImageElement* Picture() const { return m_picture; }
  int NameFontSize() const { return m_namePainter.FontSize(); }

  // The name's text box in a cell's rectangle: higher when the icon-title
  // face is SimSun.
  static RECT NameBox(const RECT& cell);

 private:
  void LoadNameAndLogo();
  HRESULT DrawName(LXMessage* message);
  // The plate of that picture (created on first use) as the background.
  void ShowBackground(ATL::CComPtr<ILXImage>& image, LPCWSTR file);

  uint32_t m_appId = kNoApp;
  bool m_pressed = false;
  POINT m_releasePoint{};
  CShadowText m_namePainter;
  CZRStringW m_name;
  ATL::CComPtr<ILXImageElement> m_picture;
  ATL::CComPtr<ILXImage> m_hoverBackground;
  ATL::CComPtr<ILXImage> m_pressedBackground;
  CLXEventListenerHelper<CRecentAppItem> m_events{this};
};
