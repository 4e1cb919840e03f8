// The favorites button of the navigation screen's search bar: the caption
// "收藏夹" with a shadow over a pressable part "PopFavorites" that opens the
// floating favorites panel beside itself. The button owns the panel from
// its first press until ClosePanel. UI thread only.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "core/LXPlatformCallbacks.h"
#include "core/TextPainter.h"
#include "favorites/NGFavoritesFrame.h"

struct IFavoritesCtrl : ILXControl {
  // Closes, destroys and lets go of the panel when there is one; S_OK always.
  STDMETHOD(ClosePanel)() PURE;
};
PANDREL_INTERFACE_ID(IFavoritesCtrl, "AFB06F16-F88A-45B1-AC91-AEB3730A34B3")

inline constexpr CLSID CLSID_CFavoritesCtrl = winapi::MakeGuid("{15E6391C-2049-4E44-A826-010702E43E7C}");

// A new button with one reference for the caller; false for a null out
// pointer or when it cannot be made.
bool CreateFavoritesCtrlObject(IFavoritesCtrl** out);

class ATL_NO_VTABLE CFavoritesCtrl : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                     public ATL::CComCoClass<CFavoritesCtrl, &CLSID_CFavoritesCtrl>,
                                     public TLXCustomControl<IFavoritesCtrl, ILXControl> {
  typedef TLXCustomControl<IFavoritesCtrl, ILXControl> Base;

 public:
  static constexpr UINT kJustHiddenTimer = 0x8000;

  CFavoritesCtrl();
  ~CFavoritesCtrl() override;

  DECLARE_REGISTRY_ENTRIES(CFavoritesCtrl)

  BEGIN_COM_MAP(CFavoritesCtrl)
    COM_INTERFACE_ENTRY(IFavoritesCtrl)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;
  STDMETHODIMP ClosePanel() override;

  // For the tests.
  NGFavoritesFrame* Panel() const;
  bool JustHidden() const { return m_justHidden; }
  const RECT& CaptionRect() const { return m_captionRect; }
  int CaptionFontSize() const { return m_painter.FontSize(); }

 private:
  HRESULT OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);
  HRESULT OnPanelHiding(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnTimer(UINT timerId);
  void ShowPanel();

  CComPtr<ILXFrame> m_pop;
  CComPtr<INGFavoritesFrame> m_panel;
  CLXMessageListenerPtr<CFavoritesCtrl> m_popMessages{this};
  CZRTimerCallbackPtr<CFavoritesCtrl> m_timer{this};
  CLXEventListenerHelper<CFavoritesCtrl> m_events{this};
  bool m_justHidden = false;
  CZRStringW m_caption{u"收藏夹"};
  RECT m_captionRect{};
  CShadowText m_painter;
};
