// CInstructorScreen: the full-screen teaching overlay of the new-user guide.
// A floating window over the work area leads the user through the mirror,
// app, guide and navigation screens (pages 1 to 4) and offers an exit page;
// the guide card stands in its middle, arrows point at the title bar's
// navigation buttons, grey icons lie over them and two callout cards stand
// by the toolbar's app-store and wallpaper buttons. Every change of page goes
// through SwitchState, animated (fades and the card's slide) or at once.
//
// A COM class, registered under its class id; the addin makes it through the
// class factory (InstructorScreenFactories). Against the letter of its first
// form:
// - a change dispatches no pending message in its middle: a tray command, a
//   click or a work-area change is handled after the change, never inside it;
// - every callback that may end the guide holds a reference on the overlay
//   (and the card's click one on the card), so the addin's release takes
//   effect after it returns.
//
// UI thread only.
#pragma once

#include <array>

#include "atl/atlbase.h"
#include "atl/atlcom.h"
#include "core/EventBus.h"
#include "core/LXCustomFloatingWin.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXPlatformCallbacks.h"
#include "core/SubFrameAnimation.h"
#include "instructor/CInsCard.h"
#include "instructor/GuideStateMachine.h"
#include "instructor/ICardCallback.h"
#include "instructor/InstructorInterfaces.h"
#include "uikit/uikit.h"

class ATL_NO_VTABLE CInstructorScreen : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                        public ATL::CComCoClass<CInstructorScreen, &CLSID_InstructorScreen>,
                                        public TLXCustomFloatingWin<IInstructorScreen, ILXFloatingWnd>,
                                        public ICardCallback {
  typedef TLXCustomFloatingWin<IInstructorScreen, ILXFloatingWnd> Base;

 public:
  static constexpr UINT kAdvanceTimer = 0x6000;
  static constexpr int kElements = 17;

  CInstructorScreen();
  ~CInstructorScreen() override;

  DECLARE_REGISTRY_ENTRIES(CInstructorScreen)

  BEGIN_COM_MAP(CInstructorScreen)
    COM_INTERFACE_ENTRY(IInstructorScreen)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  // Whatever the addin left undone: nothing may stay bound.
  void FinalRelease();

  // The framework create: builds "InstructorScreen.xml|InstructorScreen" into
  // the overlay, the card and the parts; E_FAIL when the layout cannot be
  // built.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;

  // IInstructorScreen
  STDMETHODIMP SetNotify(IInstructorScreenNotify* notify) override {
    m_notify = notify;
    return S_OK;
  }
  STDMETHODIMP SetState(IAsyncStatusTeller* teller) override {
    m_teller = teller;
    return S_OK;
  }
  STDMETHODIMP Show() override;
  STDMETHODIMP Close() override;
  STDMETHODIMP Refresh() override {
    HideCallouts();
    return S_OK;
  }
  STDMETHODIMP IsFinished(BOOL* finished) override;
  using Base::Show;

  // ICardCallback
  void OnEnter() override;
  void OnGetBadge(bool show) override;
  void OnExit() override;
  void OnNext(bool show, bool follow) override;
  void OnBack() override;
  void OnFinish(bool show, bool follow) override;
  void OnJump(int page) override;
  void OnOption(bool checked) override;
  void OnFollowOption(bool) override {}
  void OnShowDesktop() override { ShowDesktop(); }

  // Handlers.
  HRESULT OnTimer(UINT id);
  bool OnWorkAreaChanged();
  void OnAnimationEvent(int code);
  HRESULT OnWindowEvent(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnGreyIconClick(ILXElement* sender);
  // A click on the veil itself (windows raise no click event of their own).
  HRESULT OnWindowMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD);

  // For tests.
  const GuideStateMachine& Machine() const { return m_machine; }
  ILXFloatingWnd* Window() { return this; }
  ILXFrame* Element(int index) const {
    return index >= 0 && index < kElements ? m_elements[static_cast<size_t>(index)].p : nullptr;
  }
  CInsCard* Card() const { return m_card ? static_cast<CInsCard*>(m_card.p) : nullptr; }
  int RunningAnimations() const { return m_running; }
  bool HasWorkAreaHandler() const { return m_workAreaHandler != EventBus::kNoHandler; }

 private:
  void SwitchState(bool animate);
  void Advance();
  void Relayout();
  void HideCallouts();
  void BuildCards();
  void Place();
  int FollowState() const;
  void ShowDesktop();
  // Tells the addin that the guide ended, then shows the mirror screen; the
  // caller holds a reference and touches nothing after.
  void EndGuide();
  void Unbind();

  CLXEventListenerHelper<CInstructorScreen> m_events{this};
  CLXMessageListenerPtr<CInstructorScreen> m_windowMessages{this};
  bool m_windowListened = false;
  SFAniHelper<CInstructorScreen> m_animations{this, &CInstructorScreen::OnAnimationEvent};
  CZRTimerCallbackPtr<CInstructorScreen> m_timer{this};
  std::array<ATL::CComPtr<ILXFrame>, kElements> m_elements;
  ATL::CComPtr<IInsCard> m_card;
  LONG m_cancelHide = 1;
  IInstructorScreenNotify* m_notify = nullptr;
  IAsyncStatusTeller* m_teller = nullptr;
  EventBus::HandlerId m_workAreaHandler = EventBus::kNoHandler;
  int m_running = 0;
  GuideStateMachine m_machine;
};
