/*
 * Runs the guide's full overlay: it places the callouts, arrows and icons, hosts the card and
 * moves between pages. Presses on the card and the advance timer change m_machine, and SwitchState
 * then makes the elements match its current page, either at once or as one animation built from
 * the card's steps and the overlay's fades. Ending goes through EndGuide, which notifies the
 * owner; the owner closes and destroys the overlay in that same call, so the methods that may end
 * the guide hold a reference to themselves. Close and OnDestroy both finish in Unbind, which can
 * run twice.
 */
#include "instructor/CInstructorScreen.h"

#include <string>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenMgr.h"
#include "instructor/BadgeState.h"
#include "instructor/GiftMessage.h"
#include "instructor/GuideChoices.h"
#include "instructor/GuideReports.h"
#include "instructor/InstructorPlacement.h"
#include "sharedkit/ZRData.h"
#include "winapi/clock.h"
#include "winapi/debug.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_InstructorScreen, CInstructorScreen)

namespace {

int g_alive = 0;

// The order matters, since the code addresses elements by index: 0 to 3 are cards, 4 to 7 the
// arrows of pages 1 to 4, 8 the common arrow, 9 to 12 the grey icons in page order and 13 to 16
// their plus forms.
constexpr LPCWSTR kElementNames[CInstructorScreen::kElements] = {
    u"FavoritesImport",    u"CardAppMarket",       u"CardOneKeyClean",      u"CardWallpaperChange",
    u"ArrowForMirrorPlus", u"ArrowForAppPlus",     u"ArrowForGuidePlus",    u"ArrowForNavigatePlus",
    u"ArrowCommon",        u"MirrorIconGrey",      u"AppIconGrey",          u"GuideIconGrey",
    u"NavigateIconGrey",   u"MirrorIconGreyPlus",  u"AppIconGreyPlus",      u"GuideIconGreyPlus",
    u"NavigateIconGreyPlus"};

constexpr int kCardAppMarket = 1;
constexpr int kCardWallpaperChange = 3;
constexpr int kFirstArrow = 4;  // arrow of page p is kFirstArrow + p - 1
// Grey icon of page p is kFirstGreyIcon + p - 1, so page 3 has index 11; kFirstGreyPlus also
// serves as the end of this range.
constexpr int kFirstGreyIcon = 9;
constexpr int kFirstGreyPlus = 13;

CZRStringW Layout(LPCWSTR name) { return Util::GetXtmlPrefix() + u"InstructorScreen.xml|" + name; }

// The first letter of change picks the constructor or destructor name, so "up to" with one object
// alive gives "CInstructorScreen::CInstructorScreen up to 1".
void Alive(const char16_t* change) {
  const std::string count = std::to_string(g_alive);
  std::u16string text = u"CInstructorScreen::";
  text += change[0] == u'u' ? u"CInstructorScreen " : u"~CInstructorScreen ";
  text += change;
  text += u" ";
  text += std::u16string(count.begin(), count.end());
  OutputDebugStringW(text.c_str());
}

// A null element or a failed query counts as not hidden.
bool IsHidden(ILXFrame* element) {
  BOOL hidden = FALSE;
  return element != nullptr && SUCCEEDED(element->GetHidden(&hidden)) && hidden;
}

// Makes a step only for a hidden element, so an arrow that is already visible does not fade in
// again when its page is repeated.
void FadeIn(ILXFrame* element, GuideSteps& steps) {
  if (element && IsHidden(element)) steps.emplace_back(MakeFadeInStep(element));
}
// An element whose state cannot be read still gets its fade-out, because IsHidden answers false
// for it.
void FadeOut(ILXFrame* element, GuideSteps& steps) {
  if (element && !IsHidden(element)) steps.emplace_back(MakeFadeOutStep(element));
}
void ShowNow(ILXFrame* element) {
  if (element) (void)element->SetHidden(FALSE);
}

// Without a debugger the break would be an unhandled exception and end the process, hence the
// early return.
void Assertion(const char16_t* text) {
  if (!IsDebuggerPresent()) return;
  if (text) OutputDebugStringW(text);
  DebugBreak();
}

}  // namespace

CInstructorScreen::CInstructorScreen() : m_machine(GetTickCount()) {
  m_timer.SetMethod(&CInstructorScreen::OnTimer);
  m_windowMessages.SetMethods(&CInstructorScreen::OnWindowMessage);
  ++g_alive;
  Alive(u"up to");
}

CInstructorScreen::~CInstructorScreen() {
  m_timer.Erase(0);
  --g_alive;
  Alive(u"down to");
}

// ATL calls this once the last reference is gone and before the destructor. Close runs only if
// something is still bound, and Destroy only if the frame reports itself created.
void CInstructorScreen::FinalRelease() {
  // Normally the addin closed and destroyed it.
  if (m_card || m_workAreaHandler != EventBus::kNoHandler || m_events.ElementCount() > 0 || m_windowListened) {
    (void)Close();
  }
  BOOL created = FALSE;
  if (SUCCEEDED(IsCreated(&created)) && created) (void)Destroy();
}

STDMETHODIMP CInstructorScreen::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  // Fails before any handler or listener is bound, so the caller has only to destroy the frame.
  if (!m_inner || FAILED(InitLXElementByXtml(Layout(u"InstructorScreen"), ThisElement(), parent, nullptr, 0))) {
    LogWrite(u"CInstructorScreen.cpp", __LINE__, u"Create", 2, u"NewerTeach", u"%s",
             u"the overlay's layout cannot be built");
    return E_FAIL;
  }
  if (m_workAreaHandler == EventBus::kNoHandler) {
    m_workAreaHandler = AddEventHandler(EventId::kWorkAreaChanged, this, &CInstructorScreen::OnWorkAreaChanged);
  }
  // A card that cannot be made leaves m_card null and does not fail Create; the later uses test
  // for it.
  if (!m_card) {
    ATL::CComObject<CInsCard>* made = nullptr;
    if (SUCCEEDED(ATL::CComObject<CInsCard>::CreateInstance(&made)) && made) {
      ATL::CComPtr<IInsCard> card(made);
      if (SUCCEEDED(card->Create(ThisElement(), 0))) {
        (void)card->SetOwner(this);
        m_card = card;
      } else {
        (void)card->Destroy();
      }
    }
  }
  // The elements must exist before Relayout, which places them and shows those of the current
  // page.
  BuildCards();
  Relayout();
  // The framework may not close or hide the overlay.
  (void)SetAttributeInt(u"bCancelClose", 1);
  for (DWORD id : {LXE_CLOSEREQUEST, LXE_FLOATING_HIDING, LXE_FLOATING_SHOWN}) {
    (void)m_events.AddEventListener(ThisElement(), id, &CInstructorScreen::OnWindowEvent);
  }
  // Success is remembered so that Unbind removes the listener only if it was really added.
  if (!m_windowListened) m_windowListened = SUCCEEDED(AttachMessageListener(m_windowMessages.Get()));
  for (int i = kFirstGreyIcon; i < kFirstGreyPlus; ++i) {
    if (m_elements[i]) (void)m_events.AddEventListener(m_elements[i], LXE_CLICK, &CInstructorScreen::OnGreyIconClick);
  }
  // The plus icons stay visible on every page: HideCallouts stops at index 7 and SwitchState makes
  // no fade for them.
  for (int i = kFirstGreyPlus; i < kElements; ++i) ShowNow(m_elements[i]);
  return S_OK;
}

// Unbinds before the base class takes the frame down, while the listeners can still be removed
// from a live element.
STDMETHODIMP CInstructorScreen::OnDestroy() {
  Unbind();
  return Base::OnDestroy();
}

STDMETHODIMP CInstructorScreen::IsFinished(BOOL* finished) {
  if (finished == nullptr) return E_FAIL;
  *finished = m_machine.Finished() ? TRUE : FALSE;
  return S_OK;
}

// An element that cannot be built stays null and its users skip it; those already built are kept,
// and new ones start hidden until SwitchState or Create shows them.
void CInstructorScreen::BuildCards() {
  for (int i = 0; i < kElements; ++i) {
    if (m_elements[i]) continue;
    if (SUCCEEDED(CreateLXElementByXtml<ILXFrame>(Layout(kElementNames[i]), &m_elements[i], ThisElement(), nullptr)) &&
        m_elements[i]) {
      (void)m_elements[i]->SetHidden(TRUE);
    }
  }
}

// Brings the overlay up but picks no page itself; the timer calls Advance for that after Show has
// returned.
STDMETHODIMP CInstructorScreen::Show() {
  // From here on OnWindowEvent answers a hiding request with this value, which cancels it.
  m_cancelHide = 1;
  m_machine.Show();
  ShowDesktop();
  (void)Desk_SwitchToScreenId(1);
  FireEventNoArgs(EventId::kInstructorShown);
  (void)ShowFloating(TRUE, TRUE);
  HWND hwnd = nullptr;
  if (SUCCEEDED(GetWindowHandle(&hwnd)) && hwnd) (void)SetActiveWindow(hwnd);
  (void)m_timer.SetTimeout(0, kAdvanceTimer);
  return S_OK;
}

HRESULT CInstructorScreen::OnTimer(UINT id) {
  if (id == kAdvanceTimer) Advance();
  return S_OK;
}

void CInstructorScreen::Advance() {
  const ATL::CComPtr<IInstructorScreen> keep(this);
  // False means that the machine has no page to go on to, and the guide ends.
  if (m_machine.Advance()) {
    SwitchState(true);
  } else {
    EndGuide();
  }
}

// The caller must hold a reference: OnScreenClosed makes the addin drop its own, and Close and
// Destroy run inside it. Nothing after the notification touches a member.
void CInstructorScreen::EndGuide() {
  if (m_notify) m_notify->OnScreenClosed();
  (void)Desk_SwitchToScreenId(1);
}

void CInstructorScreen::SwitchState(bool animate) {
  // The running animation is stopped first, so its steps do not work on elements that the new page
  // shows or hides.
  m_animations.StopAll();
  const int current = m_machine.Current();
  if (current != m_machine.Previous()) OutputDebugStringW(u"One screen sWitch ??\n");
  m_machine.Reported(GetTickCount());
  Place();
  GuideSteps steps;
  // Outside 1 to 6 the elements are only placed and no page content changes; 6 passes this test
  // but has no page and ends in the assertion below.
  if (current >= 1 && current <= 6) {
    if (!animate) {
      HideCallouts();
      // Marked for painting; the queue is not dispatched in the middle of a
      // change (a handler there could end the guide under this call).
      (void)Redraw(0);
    }
    IInsCard* card = m_card;
    // Page 3 gives index 4 + 3 - 1 = 6, the guide arrow. The result may be null, which the fade
    // and show helpers accept.
    auto arrow = [this](int page) { return m_elements[static_cast<size_t>(kFirstArrow + page - 1)].p; };
    if (current <= 4) {
      if (animate) {
        if (card) (void)card->SlidePage(current, &steps);
        for (int page = 1; page <= 4; ++page) {
          if (page != current) FadeOut(arrow(page), steps);
        }
        FadeIn(arrow(current), steps);
        // Page 1 goes with the wallpaper card and page 2 with the app market card; pages 3 and 4
        // have neither, so both fade out whichever page came before.
        if (current == 1) {
          FadeOut(m_elements[kCardAppMarket], steps);
          FadeIn(m_elements[kCardWallpaperChange], steps);
        } else if (current == 2) {
          FadeOut(m_elements[kCardWallpaperChange], steps);
          FadeIn(m_elements[kCardAppMarket], steps);
        } else {
          FadeOut(m_elements[kCardAppMarket], steps);
          FadeOut(m_elements[kCardWallpaperChange], steps);
        }
      } else {
        // HideCallouts has already hidden the cards and arrows, so this branch only has to show
        // what the page needs.
        if (card) (void)card->ShowPage(current);
        ShowNow(arrow(current));
        if (current == 1) ShowNow(m_elements[kCardWallpaperChange]);
        if (current == 2) ShowNow(m_elements[kCardAppMarket]);
      }
    } else if (current == 5) {
      if (animate) {
        if (card) (void)card->SlidePageBack(&steps);
        for (int page = 1; page <= 4; ++page) FadeOut(arrow(page), steps);
      } else if (card) {
        (void)card->ShowVariantB(FollowState());
      }
    } else {
      Assertion(u"Unexpected state in InstructorScreen.\n");
    }
  }
  // Only the animated branches add steps, so an immediate switch is complete here.
  if (animate || !steps.empty()) {
    auto* animation = new SubFrameAnimation(&m_animations, 0);
    for (auto& step : steps) {
      // release() hands the step over to the animation, leaving the vector with an empty pointer.
      if (step) animation->AddStep(step.release());
    }
    // Held from now on: a close before its creation report still ends it.
    m_animations.Track(animation);
    animation->Start();
  }
}

// The service's answer counts only once it has arrived; until then, or without a teller, the card
// is given 0.
int CInstructorScreen::FollowState() const {
  if (m_teller) {
    const BadgeListenerRecord& record = m_teller->GetBadgeListener();
    if (record.boolArrived) return record.boolAnswer;
  }
  OutputDebugStringW(u"User's microblog state is unknown!!!\n");
  return 0;
}

void CInstructorScreen::Place() {
  RECT rect{};
  if (FAILED(GetRect(&rect))) return;
  // Positions are worked out from the frame's top left corner, so the frame must have its final
  // rectangle before this runs. A move for an element that was not built is skipped.
  for (const InstructorPlacement::Move& move : InstructorPlacement::Place(InstructorPlacement::FromFrame(
           POINT{rect.left, rect.top}))) {
    if (ILXFrame* element = Element(move.element)) (void)element->SetPosition(move.to.x, move.to.y);
  }
}

// Covers the four cards and the four page arrows, indices 0 to 7; the common arrow and the icons
// are left as they are.
void CInstructorScreen::HideCallouts() {
  for (int i = 0; i <= 7; ++i) {
    if (m_elements[i]) (void)m_elements[i]->SetHidden(TRUE);
  }
}

// The rectangle is set first because Place reads it back. The switch is immediate, and it stops a
// running animation that was begun for the old area. If the work area cannot be read, the old
// rectangle stays.
void CInstructorScreen::Relayout() {
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) (void)SetRect(work);
  SwitchState(false);
}

bool CInstructorScreen::OnWorkAreaChanged() {
  const ATL::CComPtr<IInstructorScreen> keep(this);
  Relayout();
  return true;
}

// The card hears each code first. Counting instead of keeping a flag lets animations overlap: with
// two created, the first end leaves 1 and the grey icons still ignore clicks.
void CInstructorScreen::OnAnimationEvent(int code) {
  if (m_card) (void)m_card->OnAnimationEvent(code);
  if (code == SFAniHelper<CInstructorScreen>::kCreated) ++m_running;
  if (code == SFAniHelper<CInstructorScreen>::kEnded) --m_running;
}

HRESULT CInstructorScreen::OnWindowEvent(DWORD eventId, ILXElement*, IUnknown* argument) {
  switch (eventId) {
    case LXE_CLOSEREQUEST: {
      // The query gives null when the event carries no such data; the attribute set after it
      // covers that case too.
      ATL::CComQIPtr<IZRData> data(argument);
      if (data) (void)data->SetBool(u"bCancelClose", TRUE);
      (void)SetAttributeInt(u"bCancelClose", 1);
      break;
    }
    case LXE_FLOATING_HIDING:
      (void)SetAttributeInt(u"bCancelHide", m_cancelHide);
      break;
    case LXE_FLOATING_SHOWN:
      if (m_notify) m_notify->OnWindowEvent();
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT CInstructorScreen::OnWindowMessage(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  // The sender test leaves out clicks that come from child elements, so pressing an icon does not
  // minimise the windows.
  if (message != nullptr && message->Id() == LXM_CLICK && sender == ThisElement()) ShowDesktop();
  return S_OK;
}

HRESULT CInstructorScreen::OnGreyIconClick(ILXElement* sender) {
  // A jump in the middle of a slide is ignored rather than queued.
  if (m_running > 0) return S_OK;
  const int current = m_machine.Current();
  // On the exit page, state 5, the icons do nothing; the user leaves it through the card's
  // buttons.
  if (current < 1 || current > 4) return S_OK;
  for (int page = 1; page <= 4; ++page) {
    ATL::CComPtr<ILXElement> icon;
    ILXFrame* frame = m_elements[static_cast<size_t>(kFirstGreyIcon + page - 1)];
    // The frame is converted to ILXElement first, because the sender comes as that interface and
    // pointers of different interfaces need not be equal. A click on index 10 thus becomes a jump
    // to page 2.
    if (frame && SUCCEEDED(frame->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&icon))) &&
        icon.p == sender) {
      OnJump(page);
      break;
    }
  }
  return S_OK;
}

void CInstructorScreen::ShowDesktop() { CScreenMgr::SendMinimiseAllHotkey(); }

// ---- the card's presses

void CInstructorScreen::OnEnter() {
  // The report names the page being left, so it is sent before the timer lets Advance change it.
  GuideReports::Send(GuideReports::Occasion::Continue, m_machine.Current());
  (void)m_timer.SetTimeout(0, kAdvanceTimer);
}

void CInstructorScreen::OnGetBadge(bool show) {
  const ATL::CComPtr<IInstructorScreen> keep(this);
  (void)ReportClick(GuideReports::kStartButton);
  BadgeState* client = m_teller ? m_teller->GetBadgeClient() : nullptr;
  std::u16string url;
  // The finish state is sent whether or not an address can be had; without one the gift message is
  // only replaced by a log line, and the guide still ends.
  if (client) client->SendFinishState();
  if (client && client->GetBadgeUrl(url)) {
    GiftMessage::Send(url);
  } else {
    LogWrite(u"CInstructorScreen.cpp", __LINE__, u"OnGetBadge", 3, u"NewerTeach", u"%s",
             u"Cannot get Badge's url.  (Urgent!!)");
  }
  // This press carries no follow choice, so false is passed for it.
  GuideChoices::Apply(show, false);
  EndGuide();
}

void CInstructorScreen::OnExit() {
  const ATL::CComPtr<IInstructorScreen> keep(this);
  // Sent before Exit, which changes what Current returns.
  GuideReports::Send(GuideReports::Occasion::Exit, m_machine.Current());
  m_machine.Exit();
  SwitchState(true);
}

void CInstructorScreen::OnNext(bool show, bool follow) {
  const ATL::CComPtr<IInstructorScreen> keep(this);
  GuideReports::Send(GuideReports::Occasion::Finish, m_machine.Previous());
  // Must come before EndGuide: the addin asks IsFinished while closing, and on a yes writes the
  // finished state to the account's file.
  m_machine.Finish();
  GuideChoices::Apply(show, follow);
  EndGuide();
}

void CInstructorScreen::OnBack() {
  const ATL::CComPtr<IInstructorScreen> keep(this);
  // Previous is read before Back moves the machine on.
  GuideReports::Send(GuideReports::Occasion::Return, m_machine.Previous());
  m_machine.Back();
  SwitchState(true);
}

// Applies both choices and ends the guide like OnNext, but sends no report and leaves the
// machine's state alone.
void CInstructorScreen::OnFinish(bool show, bool follow) {
  const ATL::CComPtr<IInstructorScreen> keep(this);
  GuideChoices::Apply(show, follow);
  EndGuide();
}

void CInstructorScreen::OnJump(int page) {
  if (page < 1 || page > 4) {
    Assertion(nullptr);
    return;
  }
  const ATL::CComPtr<IInstructorScreen> keep(this);
  // The machine may refuse the jump, and then the shown page stays untouched.
  if (m_machine.Jump(page)) SwitchState(true);
}

// Reports only the clearing of the box; the choice itself takes effect when the guide ends and
// GuideChoices::Apply gets it.
void CInstructorScreen::OnOption(bool checked) {
  if (!checked) (void)ReportClick(GuideReports::kShowBoxCleared);
}

// ---- the end

STDMETHODIMP CInstructorScreen::Close() {
  FireEventNoArgs(EventId::kInstructorClosed);
  // Stopped before Unbind destroys the elements that the steps work on.
  m_animations.StopAll();
  m_machine.ReportDwell(GetTickCount());
  Unbind();
  return S_OK;
}

// Each resource is tested or emptied as it goes, so the call from OnDestroy after one from Close
// finds nothing left to release.
void CInstructorScreen::Unbind() {
  if (m_workAreaHandler != EventBus::kNoHandler) {
    EventBus::RemoveHandlerById(m_workAreaHandler);
    m_workAreaHandler = EventBus::kNoHandler;
  }
  m_events.RemoveAll();
  if (m_windowListened) (void)RemoveMessageListener(m_windowMessages.Get());
  m_windowListened = false;
  // A pending advance is dropped, so no page change follows the close.
  m_timer.Erase(kAdvanceTimer);
  if (m_card) {
    const ATL::CComPtr<IInsCard> card = m_card;
    // The member is emptied first, so a nested call finds no card. The owner is cleared before
    // Destroy, so the card cannot call back into an overlay that is ending.
    m_card.Release();
    (void)card->ClearOwner();
    (void)card->Destroy();
  }
  for (auto& element : m_elements) {
    if (element) (void)element->Destroy();
    element.Release();
  }
}
