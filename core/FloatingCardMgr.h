// FloatingCardMgr: the process-wide manager of hover cards, small floating
// panels shown next to an anchor rectangle (the head picture, the wallpaper
// button, the tray icon) while the mouse rests there. One shared tip window
// holds at most one card; the card's content comes from its provider.
//
//   class CRankCard : public IFloatingCardProvider { ... };
//   FloatingCardMgr* mgr = Singlton<FloatingCardMgr>::Instance();
//   mgr->ShowCard(headRect, &m_card);   // on hover
//   ...
//   mgr->HideCard(&m_card);             // in the owner's teardown, always
//
// A request is confirmed only when the cursor is still in the anchor 300 ms
// later; the card then fades in while it unfolds downwards. Every 800 ms a
// cursor check folds it away once the cursor is outside both card and
// anchor. The manager keeps a plain pointer to the provider: an owner must
// hide its card before it destroys the provider.
#pragma once

#include <cstdint>

#include "atl/atlbase.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "core/LXPlatformCallbacks.h"
#include "core/Singlton.h"
#include "uikit/uikit.h"

// The content of one card. Plain interface; the manager never deletes it.
class IFloatingCardProvider {
 public:
  virtual ~IFloatingCardProvider() = default;
  // The card's content element with one reference added for the caller;
  // false when there is none.
  virtual bool GetContent(ILXElement** content) = 0;
  // Called once per accepted request, right after GetContent. The result
  // is not consulted.
  virtual bool Prepare() = 0;
  // The card's screen rectangle for the anchor. The manager clears *cardRect
  // before asking; the result is ignored.
  virtual bool GetCardRect(RECT anchor, RECT* cardRect) = 0;
  // The card has started to appear.
  virtual void OnShow() = 0;
  // The card has closed and its window is hidden.
  virtual void OnHide() = 0;
};

class FloatingCardMgr : public Singlton<FloatingCardMgr> {
 public:
  static constexpr UINT kShowTimerId = 10001;
  static constexpr UINT kShowDelayMs = 300;
  static constexpr UINT kCheckTimerId = 10002;
  static constexpr UINT kCheckIntervalMs = 800;
  // The framework event a window raises when asked to close.
  static constexpr DWORD kTipWndCloseEvent = 256;

  // Requests a card. True when the request is now pending (or the same
  // provider's card is already pending or on screen with no animation
  // running); false when the tip window, its "ClientArea" or the content is
  // missing. Any other card is closed first.
  bool ShowCard(RECT anchor, IFloatingCardProvider* provider);
  // Closes the provider's card at once, without animation. False (nothing
  // changes) when the provider is not the current one.
  bool HideCard(IFloatingCardProvider* provider);
  // A provider is current and the tip window is visible (also while fading).
  [[nodiscard]] bool IsCardShown();
  // Starts the fade-out when the cursor is outside the card (the anchor is
  // not consulted). False when the provider is not current or a hold is on.
  bool HideIfCursorLeft(IFloatingCardProvider* provider);

  // While the hold count is not 0 the cursor checks leave the card alone.
  void AddHold() { ++m_holdCount; }
  void ReleaseHold() {
    if (m_holdCount > 0) --m_holdCount;
  }
  void ResetHold() { m_holdCount = 0; }
  void StopTimer();
  void ClearShowing() { m_showing = 0; }

  void Init() override;
  void Uninit() override;

  // Callbacks (public for the listener holders).
  HRESULT OnTimer(UINT timerId);
  HRESULT OnAnimationEvent(LONG code, LONG value);
  HRESULT OnTipWndClose(ILXElement* sender);
  HRESULT OnTipWndMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                          LXWORD reserved1, LXWORD reserved2);

  // For tests and the host: the state behind the card.
  [[nodiscard]] IFloatingCardProvider* CurrentProvider() const { return m_provider; }
  [[nodiscard]] UINT ArmedTimerId() const { return m_timerId; }
  [[nodiscard]] bool IsShowing() const { return m_showing != 0; }
  [[nodiscard]] bool IsHiding() const { return m_hiding != 0; }
  [[nodiscard]] RECT Anchor() const { return m_anchor; }
  [[nodiscard]] ILXPopupWin* TipWnd() const { return m_tipWnd; }

 protected:
  friend class Singlton<FloatingCardMgr>;
  FloatingCardMgr() = default;
  ~FloatingCardMgr() override;

 private:
  bool CreateTipWnd();
  bool CloseCard();
  void StartTimer(UINT timerId);
  void ShowCheck();
  void HideIfCursorOutside();
  void AnimateIn();
  void AnimateOut();

  UINT m_timerId = 0;
  CZRTimerCallbackPtr<FloatingCardMgr> m_timer{this};
  CLXEventListenerHelper<FloatingCardMgr> m_events{this};
  CLXMessageListenerPtr<FloatingCardMgr> m_messages{this};
  CLXAnimationEventPtr<FloatingCardMgr> m_animation{this};
  IFloatingCardProvider* m_provider = nullptr;
  RECT m_anchor{0, 0, 0, 0};
  int32_t m_showing = 0;
  int32_t m_hiding = 0;
  int32_t m_holdCount = 0;
  ATL::CComPtr<ILXPopupWin> m_tipWnd;
};
