#include "core/FloatingCardMgr.h"

#include <algorithm>

#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "uikit/LXAnimation.h"
#include "winapi/input.h"
#include "winapi/rect.h"
#include "winapi/window.h"

namespace {

// A card that would reach past the screen's right or bottom edge is moved
// back onto it (the head stands near the screen's right edge), never past
// its left or top edge.
RECT KeptOnScreen(RECT card) {
  const RECT screen = GetScreenRect();
  const LONG dx = std::max<LONG>(0, card.right - screen.right);
  const LONG dy = std::max<LONG>(0, card.bottom - screen.bottom);
  const LONG moveX = std::min<LONG>(dx, std::max<LONG>(0, card.left - screen.left));
  const LONG moveY = std::min<LONG>(dy, std::max<LONG>(0, card.top - screen.top));
  return RECT{card.left - moveX, card.top - moveY, card.right - moveX, card.bottom - moveY};
}

constexpr LPCWSTR kTipWndLayout = u"pandrel.xml|tipwnd";
constexpr LPCWSTR kClientArea = u"ClientArea";
constexpr LPCWSTR kCancelClose = u"bCancelClose";

// Both ends of a fade and its slide take the same number of steps, so the
// window is fully folded exactly when it is fully transparent.
LONG FadeInLength(LONG fromAlpha) { return (255 - fromAlpha) / 40 + 1; }
LONG FadeOutLength(LONG fromAlpha) { return fromAlpha / 40 + 1; }

RECT FoldedToTop(const RECT& rect) { return RECT{rect.left, rect.top, rect.right, rect.top}; }

void Log(LPCWSTR func, int line, LPCWSTR text) {
  LogWriteText(u"FloatingCardMgr.cpp", line, func, 2, u"FloatingCardMgr", text);
}

}  // namespace

FloatingCardMgr::~FloatingCardMgr() = default;

void FloatingCardMgr::Init() {
  m_timer.SetMethod(&FloatingCardMgr::OnTimer);
  m_animation.SetMethod(&FloatingCardMgr::OnAnimationEvent);
}

void FloatingCardMgr::Uninit() {
  // No card is closed here: the providers hid theirs in their own teardown,
  // and a provider that did not may already be gone.
  m_timer.Erase(0);
  m_timerId = 0;
  m_timer.SetMethod(nullptr);
  m_animation.SetMethod(nullptr);
  m_messages.SetMethods(nullptr, nullptr);
  if (m_tipWnd) {
    ATL::CComQIPtr<ILXMessageSupporter> supporter(m_tipWnd);
    if (supporter && m_messages.Get() != nullptr) (void)supporter->RemoveMessageListener(m_messages);
    (void)Util::LX::StopLightInLightOut(m_tipWnd);
    (void)Util::LX::StopSlideFrame(m_tipWnd);
  }
  m_events.RemoveAll();
  m_tipWnd.Release();
  m_provider = nullptr;
  m_showing = 0;
  m_hiding = 0;
  m_holdCount = 0;
}

bool FloatingCardMgr::ShowCard(RECT anchor, IFloatingCardProvider* provider) {
  // A null provider is never "the current one", even with no card around.
  if (provider == nullptr && m_provider == nullptr) return false;
  if (provider == m_provider && m_showing == 0 && m_hiding == 0) return true;
  if (!CreateTipWnd()) return false;
  (void)CloseCard();

  ATL::CComPtr<ILXFrame> clientArea;
  if (!Util::GetChildFrame(m_tipWnd, kClientArea, &clientArea)) {
    Log(u"FloatingCardMgr::ShowCard", __LINE__, u"the tip window has no \"ClientArea\"");
    return false;
  }
  if (provider == nullptr) return false;
  ILXElement* rawContent = nullptr;
  if (!provider->GetContent(&rawContent) || rawContent == nullptr) {
    if (rawContent != nullptr) rawContent->Release();
    return false;
  }
  ATL::CComPtr<ILXElement> content;
  content.Attach(rawContent);

  (void)provider->Prepare();
  m_anchor = anchor;
  m_provider = provider;

  (void)clientArea->RemoveAllChildren();
  (void)clientArea->AddChild(content, 0);
  ATL::CComQIPtr<ILXFrame> contentFrame(content);
  if (contentFrame) {
    (void)contentFrame->SetPosition(0, 0);
    (void)contentFrame->SetHidden(FALSE);
  }
  StartTimer(kShowTimerId);
  return true;
}

bool FloatingCardMgr::HideCard(IFloatingCardProvider* provider) {
  if (provider == nullptr || provider != m_provider || !m_tipWnd) return false;
  return CloseCard();
}

bool FloatingCardMgr::IsCardShown() {
  if (m_provider == nullptr || !m_tipWnd) return false;
  BOOL hidden = TRUE;
  if (FAILED(m_tipWnd->GetHidden(&hidden))) return false;
  return hidden == FALSE;
}

bool FloatingCardMgr::HideIfCursorLeft(IFloatingCardProvider* provider) {
  if (provider == nullptr || provider != m_provider || !m_tipWnd || m_holdCount != 0) return false;
  POINT cursor{0, 0};
  (void)::GetCursorPos(&cursor);
  RECT cardRect{0, 0, 0, 0};
  (void)m_tipWnd->GetRect(&cardRect);
  if (!::PtInRect(&cardRect, cursor)) AnimateOut();
  return true;
}

void FloatingCardMgr::StopTimer() {
  m_timer.Erase(0);
  m_timerId = 0;
}

HRESULT FloatingCardMgr::OnTimer(UINT timerId) {
  if (timerId == kShowTimerId) {
    ShowCheck();
  } else if (timerId == kCheckTimerId) {
    HideIfCursorOutside();
  }
  return S_OK;
}

HRESULT FloatingCardMgr::OnAnimationEvent(LONG code, LONG /*value*/) {
  if (code != LXA_FINISHED) return S_OK;
  if (m_showing != 0) {
    m_showing = 0;
  } else if (m_hiding != 0) {
    (void)CloseCard();
  }
  return S_OK;
}

HRESULT FloatingCardMgr::OnTipWndClose(ILXElement* sender) {
  // The window is shared by every card for the life of the process: it
  // may hide, never go.
  ATL::CComQIPtr<ILXFrame> frame(sender);
  if (frame) (void)frame->SetAttributeInt(kCancelClose, 1);
  return S_OK;
}

HRESULT FloatingCardMgr::OnTipWndMessage(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD, LXWORD) {
  return S_OK;
}

bool FloatingCardMgr::CreateTipWnd() {
  if (m_tipWnd) return true;
  const CZRStringW path = Util::GetXtmlPrefix() + kTipWndLayout;
  ATL::CComPtr<ILXPopupWin> window;
  if (FAILED(RawCreateLXElementByXtml<ILXPopupWin>(path, &window, nullptr, nullptr)) || !window) {
    Log(u"FloatingCardMgr::CreateTipWnd", __LINE__, u"the tip window cannot be created");
    return false;
  }
  (void)window->Show(SW_HIDE);
  (void)window->ModifyStyleEx(0, WS_EX_NOACTIVATE, SWP_NOACTIVATE);
  (void)window->ModifyStyle(WS_SYSMENU, 0, 0);
  (void)m_events.AddEventListener(window, kTipWndCloseEvent, &FloatingCardMgr::OnTipWndClose);
  m_messages.SetMethods(&FloatingCardMgr::OnTipWndMessage, nullptr);
  ATL::CComQIPtr<ILXMessageSupporter> supporter(window);
  if (supporter && m_messages.Get() != nullptr) (void)supporter->AttachMessageListener(m_messages);
  m_tipWnd = window;
  return true;
}

bool FloatingCardMgr::CloseCard() {
  if (!m_tipWnd || m_provider == nullptr) return false;
  ATL::CComPtr<ILXFrame> clientArea;
  if (Util::GetChildFrame(m_tipWnd, kClientArea, &clientArea)) (void)clientArea->RemoveAllChildren();
  m_holdCount = 0;
  (void)Util::LX::StopLightInLightOut(m_tipWnd);
  (void)Util::LX::StopSlideFrame(m_tipWnd);
  m_showing = 0;
  (void)m_tipWnd->SetAlpha(0);
  (void)m_tipWnd->Show(SW_HIDE);
  IFloatingCardProvider* provider = m_provider;
  m_provider = nullptr;
  StopTimer();
  m_hiding = 0;
  // Last: the provider may ask for another card from here, and that
  // request's timer must not be erased behind it.
  provider->OnHide();
  return true;
}

void FloatingCardMgr::StartTimer(UINT timerId) {
  StopTimer();
  const UINT ms = timerId == kShowTimerId ? kShowDelayMs : kCheckIntervalMs;
  if (m_timer.SetInterval(ms, timerId)) {
    m_timerId = timerId;
  } else {
    Log(u"FloatingCardMgr::StartTimer", __LINE__, u"the platform refused the card timer");
  }
}

void FloatingCardMgr::ShowCheck() {
  if (m_provider == nullptr) return;
  POINT cursor{0, 0};
  (void)::GetCursorPos(&cursor);
  if (::PtInRect(&m_anchor, cursor)) {
    AnimateIn();
  } else {
    AnimateOut();
  }
}

void FloatingCardMgr::HideIfCursorOutside() {
  if (m_provider == nullptr || !m_tipWnd || m_holdCount != 0) return;
  POINT cursor{0, 0};
  (void)::GetCursorPos(&cursor);
  RECT cardRect{0, 0, 0, 0};
  (void)m_tipWnd->GetRect(&cardRect);
  if (::PtInRect(&cardRect, cursor) || ::PtInRect(&m_anchor, cursor)) return;
  AnimateOut();
}

void FloatingCardMgr::AnimateIn() {
  if (m_provider == nullptr || !m_tipWnd) return;
  (void)Util::LX::StopLightInLightOut(m_tipWnd);
  (void)Util::LX::StopSlideFrame(m_tipWnd);
  const bool fresh = m_showing == 0 && m_hiding == 0;
  LONG startAlpha = 0;
  if (fresh) {
    (void)m_tipWnd->SetAlpha(0);
  } else {
    (void)m_tipWnd->GetAlpha(&startAlpha);
  }
  RECT cardRect{0, 0, 0, 0};
  (void)m_provider->GetCardRect(m_anchor, &cardRect);
  cardRect = KeptOnScreen(cardRect);
  RECT startRect{0, 0, 0, 0};
  if (fresh) {
    startRect = FoldedToTop(cardRect);
    (void)m_tipWnd->SetRect(startRect);
  } else {
    (void)m_tipWnd->GetRect(&startRect);
  }
  const LONG length = FadeInLength(startAlpha);
  (void)Util::LX::LightInLightOut(m_tipWnd, startAlpha, 255, length, 0, 0, 0, TRUE, TRUE, nullptr);
  (void)Util::LX::SlideFrame(m_tipWnd, startRect, cardRect, length, -100, 0, 0, 0, TRUE, TRUE, m_animation);
  (void)m_tipWnd->Show(SW_SHOWNA);
  m_hiding = 0;
  m_showing = 1;
  StartTimer(kCheckTimerId);
  // Last, for the same reason as OnHide: the provider may close its card here.
  m_provider->OnShow();
}

void FloatingCardMgr::AnimateOut() {
  if (m_provider == nullptr || !m_tipWnd) return;
  BOOL hidden = FALSE;
  (void)m_tipWnd->GetHidden(&hidden);
  if (hidden != FALSE) {
    // The card never appeared: nothing to fold, and the provider has not
    // been told it showed, so it is not told it hid either.
    m_provider = nullptr;
    return;
  }
  (void)Util::LX::StopLightInLightOut(m_tipWnd);
  (void)Util::LX::StopSlideFrame(m_tipWnd);
  LONG alpha = 0;
  (void)m_tipWnd->GetAlpha(&alpha);
  RECT rect{0, 0, 0, 0};
  (void)m_tipWnd->GetRect(&rect);
  const LONG length = FadeOutLength(alpha);
  (void)Util::LX::LightInLightOut(m_tipWnd, alpha, 0, length, 0, 0, 0, TRUE, TRUE, nullptr);
  (void)Util::LX::SlideFrame(m_tipWnd, rect, FoldedToTop(rect), length, 0, 0, 0, 0, TRUE, TRUE, m_animation);
  m_showing = 0;
  m_hiding = 1;
}
