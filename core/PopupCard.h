// PopupCard: a popup window that opens below an anchor rectangle by fading
// in while it unfolds downwards from its top edge, takes the keyboard focus
// once it is fully open, and folds back up while fading out when it is
// hidden or when its parent frame reports message 908. A registered control
// class ("PopupCard.PopupCard.1"); a derived card replaces the placement
// (GetCardRect) and the hook before showing (OnBeforeShow).
//
//   ATL::CComQIPtr<IPopupCard> card(element);   // created (and sized) first
//   card->SetAnchorRect(&buttonScreenRect);
//   card->ShowCard();
//   ...
//   card->HideCard();
//
// The card's size is read from its window when it is created, so a card is
// created (its layout loaded) before it is shown.
#pragma once

#include "atl/atlcom.h"
#include "core/LXCustomPopupWin.h"
#include "core/LXListeners.h"

// The card's own operations, after the popup window's.
struct IPopupCard : ILXPopupWin {
  // Called first by ShowCard; its result is ignored. The plain card answers
  // E_FAIL, a derived card may prepare itself here.
  STDMETHOD(OnBeforeShow)() PURE;
  STDMETHOD(SetAnchorRect)(const RECT* anchor) PURE;
  // The card's screen rectangle: below the anchor, left edges aligned.
  STDMETHOD(GetCardRect)(RECT* cardRect) PURE;
  STDMETHOD(ShowCard)() PURE;
  STDMETHOD(HideCard)() PURE;
};
PANDREL_INTERFACE_ID(IPopupCard, "F80152E6-F492-4B97-983E-6C02102D4479")

inline constexpr CLSID CLSID_PopupCard = winapi::MakeGuid("{38B9AEA7-F342-4044-ABC7-F0B370021FD2}");

class ATL_NO_VTABLE PopupCard : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                public ATL::CComCoClass<PopupCard, &CLSID_PopupCard>,
                                public TLXCustomPopupWin<IPopupCard, ILXPopupWin>,
                                public ATL::IProvideClassInfo2Impl<&CLSID_PopupCard, nullptr> {
  typedef TLXCustomPopupWin<IPopupCard, ILXPopupWin> Base;

 public:
  // The message from the parent frame that closes the card.
  static constexpr UINT kCloseMessage = 908;

  PopupCard();
  ~PopupCard() override;

  DECLARE_REGISTRY_ENTRIES(PopupCard)

  BEGIN_COM_MAP(PopupCard)
    COM_INTERFACE_ENTRY(IPopupCard)
    COM_INTERFACE_ENTRY_CHAIN(Base)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  // Hides the card and records its size.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  // Message 908 from the parent frame closes the card (not while it opens);
  // everything else goes to the framework's handling.
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP OnBeforeShow() override;
  STDMETHODIMP SetAnchorRect(const RECT* anchor) override;
  STDMETHODIMP GetCardRect(RECT* cardRect) override;
  STDMETHODIMP ShowCard() override;
  STDMETHODIMP HideCard() override;

  HRESULT OnAnimationEvent(LONG code, LONG value);

  // For tests: the state behind the card.
  [[nodiscard]] SIZE CardSize() const { return m_size; }
  [[nodiscard]] bool IsShowing() const { return m_showing != 0; }
  [[nodiscard]] bool IsHiding() const { return m_hiding != 0; }

 private:
  bool IsFromParentFrame(ILXElement* sender);

  SIZE m_size{0, 0};
  RECT m_anchor{0, 0, 0, 0};
  int32_t m_showing = 0;
  int32_t m_hiding = 0;
  CLXAnimationEventPtr<PopupCard> m_animation{this};
};
