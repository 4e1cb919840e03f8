#include "core/PopupCard.h"

#include "uikit/LXAnimation.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_PopupCard, PopupCard)

namespace {

// A fade and its slide take the same number of steps, so the card is fully
// folded exactly when it is fully transparent; a reversal mid-way takes
// only the steps the alpha still has to go.
LONG FadeInLength(LONG fromAlpha) { return (255 - fromAlpha) / 40 + 1; }
LONG FadeOutLength(LONG fromAlpha) { return fromAlpha / 40 + 1; }

RECT FoldedToTop(const RECT& rect) { return RECT{rect.left, rect.top, rect.right, rect.top}; }

bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == nullptr || b == nullptr) return false;
  ATL::CComPtr<IUnknown> ua;
  ATL::CComPtr<IUnknown> ub;
  if (FAILED(a->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ua))) ||
      FAILED(b->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ub)))) {
    return false;
  }
  return ua == ub;
}

}  // namespace

PopupCard::PopupCard() = default;

// The animation holder unbinds and lets its listener go with the members,
// the inner element goes with the template.
PopupCard::~PopupCard() = default;

STDMETHODIMP PopupCard::Create(ILXElement* parent, DWORD flags) {
  // Handed on although the card builds nothing: in this framework the
  // notification is what makes the card's window and puts it into a parent.
  (void)Base::Create(parent, flags);
  (void)SetHidden(TRUE);
  m_animation.SetMethod(&PopupCard::OnAnimationEvent);
  SIZE size{0, 0};
  if (SUCCEEDED(GetSize(&size))) m_size = size;
  return S_OK;
}

STDMETHODIMP PopupCard::OnDestroy() {
  m_animation.SetMethod(nullptr);
  return Base::OnDestroy();
}

STDMETHODIMP PopupCard::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                      LXWORD reserved) {
  if (message != nullptr && message->Id() == kCloseMessage && IsFromParentFrame(sender)) {
    // While it opens the card ignores the request; it would otherwise fold
    // away under the pointer that just opened it.
    if (m_showing == 0) {
      IPopupCard* card = this;
      (void)card->HideCard();
    }
    if (result != nullptr) *result = 0;
    return S_OK;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

bool PopupCard::IsFromParentFrame(ILXElement* sender) {
  if (sender == nullptr) return false;
  ATL::CComPtr<ILXElement> parent;
  if (FAILED(GetParentElement(&parent)) || !parent) return false;
  ATL::CComQIPtr<ILXFrame> parentFrame(parent);
  if (!parentFrame) return false;
  return SameObject(parentFrame, sender);
}

STDMETHODIMP PopupCard::OnBeforeShow() { return E_FAIL; }

STDMETHODIMP PopupCard::SetAnchorRect(const RECT* anchor) {
  if (anchor == nullptr) return E_POINTER;
  m_anchor = *anchor;
  return S_OK;
}

STDMETHODIMP PopupCard::GetCardRect(RECT* cardRect) {
  if (cardRect == nullptr) return E_POINTER;
  cardRect->left = m_anchor.left;
  cardRect->top = m_anchor.bottom;
  cardRect->right = cardRect->left + m_size.cx;
  cardRect->bottom = cardRect->top + m_size.cy;
  return S_OK;
}

STDMETHODIMP PopupCard::ShowCard() {
  // Through the interface, so that a derived card's versions run.
  IPopupCard* card = this;
  (void)card->OnBeforeShow();
  ILXElement* self = ThisElement();
  (void)Util::LX::StopLightInLightOut(self);
  (void)Util::LX::StopSlideFrame(self);
  const bool fresh = m_showing == 0 && m_hiding == 0;
  LONG startAlpha = 0;
  if (fresh) {
    (void)SetAlpha(0);
  } else if (FAILED(GetAlpha(&startAlpha))) {
    startAlpha = 0;
  }
  RECT cardRect{0, 0, 0, 0};
  (void)card->GetCardRect(&cardRect);
  RECT startRect = FoldedToTop(cardRect);
  if (fresh) {
    (void)SetRect(startRect);
  } else {
    (void)GetRect(&startRect);
  }
  const LONG length = FadeInLength(startAlpha);
  (void)Util::LX::LightInLightOut(self, startAlpha, 255, length, 0, 0, 0, TRUE, TRUE, nullptr);
  (void)Util::LX::SlideFrame(self, startRect, cardRect, length, -100, 0, 0, 0, TRUE, TRUE, m_animation);
  m_hiding = 0;
  m_showing = 1;
  (void)Show(SW_SHOWNA);
  return S_OK;
}

STDMETHODIMP PopupCard::HideCard() {
  ILXElement* self = ThisElement();
  (void)Util::LX::StopLightInLightOut(self);
  (void)Util::LX::StopSlideFrame(self);
  LONG alpha = 0;
  if (FAILED(GetAlpha(&alpha))) alpha = 0;
  RECT rect{0, 0, 0, 0};
  (void)GetRect(&rect);
  const LONG length = FadeOutLength(alpha);
  (void)Util::LX::LightInLightOut(self, alpha, 0, length, 0, 0, 0, TRUE, TRUE, nullptr);
  (void)Util::LX::SlideFrame(self, rect, FoldedToTop(rect), length, 0, 0, 0, 0, TRUE, TRUE, m_animation);
  m_showing = 0;
  m_hiding = 1;
  return S_OK;
}

HRESULT PopupCard::OnAnimationEvent(LONG code, LONG /*value*/) {
  if (code != LXA_FINISHED) return S_OK;
  if (m_showing != 0) {
    HWND hwnd = nullptr;
    if (SUCCEEDED(GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)::SetFocus(hwnd);
    m_showing = 0;
  } else if (m_hiding != 0) {
    (void)Show(SW_HIDE);
    m_hiding = 0;
  }
  return S_OK;
}
