/*
 * Shows a guide card whose contents, page dots and buttons are switched either at once or through
 * animation steps. CInsCard loads the layout, forwards its interface calls to CInsCardPrv and
 * turns clicks on the bare card into a callback; CInsCardPrv holds the child elements and the
 * current and target state. The slide methods record a target, append steps to the caller's list
 * and lock the input. OnAnimationEvent later makes the target current and unlocks. User actions
 * leave through ICardCallback, and Create has to succeed before there is anything to show.
 */
#include "instructor/CInsCard.h"

#include <string>

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "sharedkit/ZRData.h"
#include "winapi/debug.h"
#include "winapi/sysmetrics.h"

OBJECT_ENTRY_AUTO(CLSID_InsCard, CInsCard)

namespace {

// Live CInsCardPrv objects, used for the debug output alone.
int g_alive = 0;

// A name's position is its index in m_contents, so the order here must follow the content
// constants.
constexpr LPCWSTR kContentNames[CInsCardPrv::kContents] = {u"AppScreenCard", u"GuideScreenCard",  u"MirrorScreenCard",
                                                        u"NavigateScreenCard", u"ExitGuideCard", u"BlankCard",
                                                        u"GotBadgeCard"};
// BtnStartExperience is listed twice on purpose: Build makes two separate buttons from the one
// layout, each with its own place and click action.
constexpr LPCWSTR kButtonNames[CInsCardPrv::kButtons] = {u"BtnStartExperience", u"BtnContinue", u"BtnExit",
                                                      u"BtnOver",            u"BtnReturn",   u"BtnStartExperience"};

CZRStringW Layout(LPCWSTR name) { return Util::GetXtmlPrefix() + u"InstructorScreen.xml|" + name; }

void DebugText(const std::u16string& text) { OutputDebugStringW(text.c_str()); }

std::u16string Digits(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

void Alive(const char16_t* change) {
  DebugText(std::u16string(u"CInsCardPrv ") + change + u" " + Digits(g_alive) + u"\n");
}

// Null and a failed GetHidden both give false, so an element whose state can't be read is treated
// as shown and can still be faded out.
bool IsHidden(ILXFrame* element) {
  BOOL hidden = FALSE;
  return element != nullptr && SUCCEEDED(element->GetHidden(&hidden)) && hidden;
}

void SetShown(ILXFrame* element, bool shown) {
  if (element) (void)element->SetHidden(shown ? FALSE : TRUE);
}

// Only what is hidden fades in, only what is shown fades out.
void FadeIn(ILXFrame* element, GuideSteps& steps) {
  if (element && IsHidden(element)) steps.emplace_back(MakeFadeInStep(element));
}
void FadeOut(ILXFrame* element, GuideSteps& steps) {
  if (element && !IsHidden(element)) steps.emplace_back(MakeFadeOutStep(element));
}

POINT PositionOf(ILXFrame* element) {
  RECT rect{};
  if (element) (void)element->GetRect(&rect);
  return POINT{rect.left, rect.top};
}

// The arguments may be different interfaces of one object, so both are asked for ILXElement before
// the pointers are compared. A null or a failed query never matches.
bool Same(ILXElement* a, ILXFrame* b) {
  if (a == nullptr || b == nullptr) return false;
  ATL::CComPtr<ILXElement> left;
  ATL::CComPtr<ILXElement> right;
  (void)a->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&left));
  (void)b->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&right));
  return left && left == right;
}

}  // namespace

// ---- BtnLocker

BtnLocker::BtnLocker() { m_listener.SetMethods(&BtnLocker::OnMessage); }

void BtnLocker::Attach(ILXFrame* element) {
  ATL::CComQIPtr<ILXMessageSupporter> supporter(element);
  if (!supporter || FAILED(supporter->AttachMessageListener(m_listener.Get()))) return;
  // Only elements that accepted the listener are remembered, so DetachAll removes what was really
  // attached.
  m_attached.push_back(supporter);
}

void BtnLocker::DetachAll() {
  // The list is emptied before the first removal, so a nested call would find nothing left to
  // detach.
  std::vector<ATL::CComPtr<ILXMessageSupporter>> attached = std::move(m_attached);
  m_attached.clear();
  for (ILXMessageSupporter* supporter : attached) (void)supporter->RemoveMessageListener(m_listener.Get());
}

HRESULT BtnLocker::OnMessage(ILXElement*, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD, LXWORD) {
  if (!m_locked || message == nullptr) return S_OK;
  const UINT id = message->Id();
  // The click too: the framework makes a button's click from it.
  if (id == LXM_LBUTTONDOWN || id == LXM_LBUTTONUP || id == LXM_CLICK) {
    if (handled) *handled = TRUE;
    if (result) *result = 0;
  }
  return S_OK;
}

// ---- CInsCardPrv

CInsCardPrv::CInsCardPrv(ILXFrame* card) : m_card(card) {
  ++g_alive;
  Alive(u"up to");
}

CInsCardPrv::~CInsCardPrv() {
  Release();
  --g_alive;
  Alive(u"down to");
}

// An element that can't be created leaves its slot null and the rest is still built; the show,
// fade, look and locker helpers all accept null for that reason.
void CInsCardPrv::Build() {
  for (int i = 0; i < kContents; ++i) {
    if (!m_contents[i] && SUCCEEDED(CreateLXElementByXtml<ILXFrame>(Layout(kContentNames[i]), &m_contents[i], m_card,
                                                                    nullptr))) {
      SetShown(m_contents[i], false);
    }
  }
  // The two looks are never shown themselves. They lend their backgrounds to the dots through
  // SetLook, so they must be loaded before the dots are found below.
  if (!m_highlighted) {
    (void)CreateLXElementByXtml<ILXFrame>(Layout(u"ProIndHighlighted"), &m_highlighted, nullptr, nullptr);
  }
  if (!m_normal) (void)CreateLXElementByXtml<ILXFrame>(Layout(u"ProIndNormal"), &m_normal, nullptr, nullptr);
  for (int i = 0; i < kButtons; ++i) {
    if (!m_buttons[i] &&
        SUCCEEDED(CreateLXElementByXtml<ILXFrame>(Layout(kButtonNames[i]), &m_buttons[i], m_card, nullptr))) {
      SetShown(m_buttons[i], false);
    }
  }
  for (size_t i = 0; i < m_dots.size(); ++i) {
    // Index 0 gives "page1" and index 3 gives "page4"; adding to the character works for single
    // digits only.
    const std::u16string name = u"page" + std::u16string(1, static_cast<char16_t>(u'1' + i));
    if (Util::GetChildFrame(m_card, name.c_str(), &m_dots[i])) SetLook(m_dots[i], m_normal);
  }
  (void)Util::GetChildFrame(m_card, u"slide", &m_slide);
  (void)Util::GetChildFrame(m_card, u"newComerOptions", &m_options);
  (void)Util::GetChildFrame(m_card, u"screenPageList", &m_dotList);
  (void)GetChildElementAs<ILXCheckButton>(m_card, u"chkBtnShowThemOrvix", &m_showBox);
  (void)GetChildElementAs<ILXCheckButton>(m_card, u"chkBtnSubscribeOrvixMBlog", &m_followBox);

  for (const auto& button : m_buttons) {
    if (button) (void)m_events.AddEventListener(button, LXE_CLICK, &CInsCardPrv::OnClick);
  }
  for (const auto& dot : m_dots) {
    if (dot) (void)m_events.AddEventListener(dot, LXE_CLICK, &CInsCardPrv::OnClick);
  }
  if (m_showBox) (void)m_events.AddEventListener(m_showBox, LXE_CHECKCHANGED, &CInsCardPrv::OnCheck);
  if (m_followBox) (void)m_events.AddEventListener(m_followBox, LXE_CHECKCHANGED, &CInsCardPrv::OnCheck);
}

// Has to follow Build, since a button that doesn't exist yet would be passed over without notice.
void CInsCardPrv::AttachLocker() {
  for (Button locked : {kContinue, kExit, kReturn, kOver, kStartExperience}) m_locker.Attach(m_buttons[locked]);
  for (const auto& dot : m_dots) m_locker.Attach(dot);
}

void CInsCardPrv::Release() {
  // The owner goes first: OnClick and OnCheck return at once without one, so an event arriving
  // during the teardown reaches nobody. This method runs again from the destructor after Unbind
  // has called it, so each step must bear repetition.
  m_owner = nullptr;
  m_locker.DetachAll();
  m_events.RemoveAll();
  // The looks have no parent: nothing else destroys them.
  for (ILXFrame* look : {m_highlighted.p, m_normal.p}) {
    if (look) (void)look->Destroy();
  }
  for (auto& content : m_contents) content.Release();
  for (auto& button : m_buttons) button.Release();
  for (auto& dot : m_dots) dot.Release();
  m_highlighted.Release();
  m_normal.Release();
  m_options.Release();
  m_dotList.Release();
  m_slide.Release();
  m_currentDot.Release();
  m_targetDot.Release();
  m_currentContent.Release();
  m_targetContent.Release();
  m_showBox.Release();
  m_followBox.Release();
}

// Centres the card across the work area and keeps its top fixed. With a work area from 0 to 1920
// and a card 600 wide, x is (1920 - 600) / 2 = 660. It also unhides the card, which the slide
// methods rely on.
void CInsCardPrv::CenterCard() {
  if (!m_card) return;
  (void)m_card->SetHidden(FALSE);
  SIZE size{};
  (void)m_card->GetSize(&size);
  RECT work{};
  (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  (void)m_card->SetPosition((work.right - work.left - size.cx) / 2, CInsCard::kTop);
}

void CInsCardPrv::SetLook(ILXFrame* dot, ILXFrame* look) {
  // A dot wears the look's background.
  if (dot == nullptr || look == nullptr) return;
  ATL::CComPtr<IUnknown> fill;
  if (SUCCEEDED(look->GetBackground(&fill))) (void)dot->SetBackground(fill);
}

void CInsCardPrv::AllDotsNormal() {
  for (const auto& dot : m_dots) SetLook(dot, m_normal);
}

void CInsCardPrv::HideContents() {
  for (int i = 0; i < kContents; ++i) {
    // The blank content is left alone because Create shows it once and no later step would bring
    // it back.
    if (i != kBlank) SetShown(m_contents[i], false);
  }
  SetShown(m_buttons[kStartExperience2], false);
}

// Takes a screen index, not a page number, and the order of the four pages differs from that in
// m_contents. An unknown index gives null, which SlideTo takes as nothing to fade in.
ILXFrame* CInsCardPrv::ContentOf(int index) const {
  switch (index) {
    case 16: return m_contents[kMirrorScreen];
    case 17: return m_contents[kAppScreen];
    case 18: return m_contents[kGuideScreen];
    case 19: return m_contents[kNavigateScreen];
    case CInsCard::kExitIndex: return m_contents[kExitGuide];
    case CInsCard::kBadgeIndex: return m_contents[kGotBadge];
    default: return nullptr;
  }
}

// Index 17 gives m_dots[1], the child named "page2". The exit and badge screens have no dot, and
// that null is what makes MakeDotSlideStep fade the old dot out.
ILXFrame* CInsCardPrv::DotOf(int index) const { return index >= 16 && index <= 19 ? m_dots[index - 16].p : nullptr; }

// Switches at once, without steps. Pages 1 to 3 offer Exit and Continue; page 4 replaces them with
// the start button and the options. Any other number leaves the page contents hidden but still
// shows the card, after stopping in a debugger if one is attached.
void CInsCardPrv::ShowPage(int page) {
  CenterCard();
  AllDotsNormal();
  const bool isPage = page >= 1 && page <= 4;
  if (isPage) SetLook(DotOf(CInsCard::PageToScreenIndex(page)), m_highlighted);
  HideContents();
  if (isPage) {
    SetShown(ContentOf(CInsCard::PageToScreenIndex(page)), true);
    SetShown(m_dotList, true);
    const bool last = page == 4;
    SetShown(m_buttons[kStartExperience], last);
    SetShown(m_options, last);
    SetShown(m_buttons[kExit], !last);
    SetShown(m_buttons[kContinue], !last);
    SetShown(m_buttons[kReturn], false);
    SetShown(m_buttons[kOver], false);
  } else if (IsDebuggerPresent()) {
    DebugBreak();
  }
  SetShown(m_card, true);
}

// A page outside 1 to 4 returns false with the steps and the lock untouched, though the card has
// by then been centred and shown. Buttons already in the wanted state add no step: from page 2 to
// page 3, with Exit and Continue showing, only the content and the dot move.
bool CInsCardPrv::SlidePage(int page, GuideSteps& steps) {
  CenterCard();
  if (page < 1 || page > 4) return false;
  SlideTo(CInsCard::PageToScreenIndex(page), steps);
  if (page == 4) {
    FadeIn(m_buttons[kStartExperience], steps);
    FadeIn(m_options, steps);
    FadeIn(m_dotList, steps);
    FadeOut(m_buttons[kExit], steps);
    FadeOut(m_buttons[kContinue], steps);
  } else {
    FadeIn(m_buttons[kExit], steps);
    FadeIn(m_buttons[kContinue], steps);
    FadeIn(m_dotList, steps);
    FadeOut(m_options, steps);
    FadeOut(m_buttons[kStartExperience], steps);
  }
  FadeOut(m_buttons[kReturn], steps);
  FadeOut(m_buttons[kOver], steps);
  // The steps have only been collected, not started. Locking here covers the gap until
  // OnAnimationEvent counts the first animation.
  m_locker.SetLocked(true);
  return true;
}

// Goes to the exit screen, which lies outside the dotted pages, so the dot list fades out while
// Return, Over and the options come in.
void CInsCardPrv::SlidePageBack(GuideSteps& steps) {
  CenterCard();
  SlideTo(CInsCard::kExitIndex, steps);
  FadeIn(m_buttons[kReturn], steps);
  FadeIn(m_buttons[kOver], steps);
  FadeIn(m_options, steps);
  FadeOut(m_dotList, steps);
  FadeOut(m_buttons[kStartExperience], steps);
  FadeOut(m_buttons[kExit], steps);
  FadeOut(m_buttons[kContinue], steps);
  m_locker.SetLocked(true);
}

// Records the target only; the current index and content change when the animation ends. A slide
// to the index already current adds no content or dot step and leaves the targets as they are.
void CInsCardPrv::SlideTo(int index, GuideSteps& steps) {
  if (index == m_currentIndex) return;
  m_targetIndex = index;
  m_targetContent = ContentOf(index);
  if (m_currentContent) steps.emplace_back(MakeFadeOutStep(m_currentContent));
  if (m_targetContent) steps.emplace_back(MakeFadeInStep(m_targetContent));
  MakeDotSlideStep(DotOf(index), steps);
}

// Between two pages the slide element travels from the old dot's position to the new one's, for
// example from "page1" to "page2" for 16 to 17. Leaving the pages fades the old dot out, entering
// them fades the new one in, and with no dot on either side no step is made.
void CInsCardPrv::MakeDotSlideStep(ILXFrame* target, GuideSteps& steps) {
  m_targetDot = target;
  if (m_currentDot && target) {
    // The old dot loses its highlight now and the new one gains it only at the end, so during the
    // move the slide element alone marks the place.
    SetLook(m_currentDot, m_normal);
    if (m_slide) {
      steps.emplace_back(MakeLocationStep(m_slide, nullptr, SFHide<0>::Make(), SFHide<1>::Make(),
                                          PositionOf(m_currentDot), PositionOf(target)));
    }
  } else if (m_currentDot) {
    steps.emplace_back(MakeFadeOutStep(m_currentDot));
  } else if (target) {
    steps.emplace_back(MakeFadeInStep(target));
  } else {
    DebugText(u"Both is none\n");
  }
}

// State 0 disables and clears the follow box; any other value enables and ticks it. The show box
// is ticked in both cases.
void CInsCardPrv::SetFollowAndShow(int followState) {
  if (m_followBox) {
    (void)m_followBox->SetEnabled(followState != 0 ? TRUE : FALSE);
    (void)m_followBox->SetChecked(followState != 0 ? TRUE : FALSE);
  }
  if (m_showBox) (void)m_showBox->SetChecked(TRUE);
}

// Reaches at once the same set of visible controls that SlidePageBack fades to, and sets the two
// boxes as well.
void CInsCardPrv::ShowVariantB(int followState) {
  HideContents();
  AllDotsNormal();
  SetShown(m_dotList, false);
  SetFollowAndShow(followState);
  SetShown(m_contents[kExitGuide], true);
  SetShown(m_buttons[kOver], true);
  SetShown(m_buttons[kReturn], true);
  SetShown(m_buttons[kStartExperience], false);
  SetShown(m_buttons[kExit], false);
  SetShown(m_buttons[kContinue], false);
  SetShown(m_options, true);
  SetShown(m_card, true);
}

// Shows the badge content with the second start button, whose click reports OnFinish. The other
// buttons are not touched: they are still hidden from Build unless a page was shown before.
void CInsCardPrv::ShowVariantA(int followState) {
  HideContents();
  AllDotsNormal();
  for (const auto& dot : m_dots) SetShown(dot, false);
  SetShown(m_options, true);
  SetShown(m_dotList, false);
  SetShown(m_contents[kGotBadge], true);
  SetFollowAndShow(followState);
  SetShown(m_buttons[kStartExperience2], true);
  SetShown(m_card, true);
}

// m_running is animations created minus animations ended. With two overlapping, the first end
// takes it from 2 to 1 and the lock stays; the second takes it to 0 and frees the input.
void CInsCardPrv::OnAnimationEvent(int code) {
  if (code == SFAniHelper<CInsCardPrv>::kCreated) {
    ++m_running;
    if (m_running > 0) m_locker.SetLocked(true);
  } else if (code == SFAniHelper<CInsCardPrv>::kEnded) {
    --m_running;
    if (m_running < 1) m_locker.SetLocked(false);
    SetLook(m_currentDot, m_normal);
    SetLook(m_targetDot, m_highlighted);
    // Each target is copied to its current member before it is released, and the next slide starts
    // from these values. An index of -1 means no target.
    m_currentDot = m_targetDot;
    m_targetDot.Release();
    m_currentContent = m_targetContent;
    m_targetContent.Release();
    m_currentIndex = m_targetIndex;
    m_targetIndex = -1;
  }
}

bool CInsCardPrv::ButtonIs(ILXElement* sender, Button which) const { return Same(sender, m_buttons[which]); }

// Climbs from the element towards the card, because a click may come from something nested inside
// a button. Reaching the card, running out of parents or failing to get one gives false.
bool CInsCardPrv::IsOwnControl(ILXElement* element) const {
  ATL::CComPtr<ILXElement> at(element);
  while (at && !Same(at, m_card)) {
    for (const auto& button : m_buttons) {
      if (Same(at, button)) return true;
    }
    for (const auto& dot : m_dots) {
      if (Same(at, dot)) return true;
    }
    for (ILXCheckButton* box : {m_showBox.p, m_followBox.p}) {
      if (box && Same(at, ATL::CComQIPtr<ILXFrame>(box))) return true;
    }
    ATL::CComPtr<ILXElement> parent;
    if (FAILED(at->GetParentElement(&parent))) break;
    at = parent;
  }
  return false;
}

bool CInsCardPrv::Checked(ILXCheckButton* box) const {
  // Unreadable counts as checked.
  BOOL checked = TRUE;
  if (box) (void)box->GetChecked(&checked);
  return checked != FALSE;
}

HRESULT CInsCardPrv::OnClick(ILXElement* sender) {
  ICardCallback* owner = m_owner;
  if (owner == nullptr) return S_OK;
  // Held through the call: the owner may end the guide and let the card go.
  const ATL::CComPtr<ILXFrame> keep(m_card);
  // Dots are answered before m_running is tested, so during an animation only the locker holds
  // them back.
  for (int page = 1; page <= 4; ++page) {
    if (Same(sender, m_dots[static_cast<size_t>(page - 1)])) {
      owner->OnJump(page);
      return S_OK;
    }
  }
  // A second guard beside the locker, and the one that covers the second start button, which
  // AttachLocker does not include.
  if (m_running >= 1) return S_OK;
  // Both boxes are read before any callback, since the owner may release the card's elements
  // during the call.
  const bool show = Checked(m_showBox);
  const bool follow = Checked(m_followBox);
  if (ButtonIs(sender, kContinue)) {
    owner->OnEnter();
  } else if (ButtonIs(sender, kStartExperience)) {
    owner->OnGetBadge(show);
  } else if (ButtonIs(sender, kExit)) {
    owner->OnExit();
  } else if (ButtonIs(sender, kOver)) {
    owner->OnNext(show, follow);
  } else if (ButtonIs(sender, kReturn)) {
    owner->OnBack();
  } else if (ButtonIs(sender, kStartExperience2)) {
    owner->OnFinish(show, follow);
  }
  return S_OK;
}

// The new state is taken from the event's "bChecked" value rather than from the box; an argument
// without readable data counts as unchecked.
HRESULT CInsCardPrv::OnCheck(DWORD, ILXElement* sender, IUnknown* argument) {
  ICardCallback* owner = m_owner;
  if (owner == nullptr) return S_OK;
  BOOL checked = FALSE;
  ATL::CComQIPtr<IZRData> data(argument);
  if (data) (void)data->GetBool(u"bChecked", &checked);
  // Keeps the card alive through the callback, as in OnClick.
  const ATL::CComPtr<ILXFrame> keep(m_card);
  if (Same(sender, ATL::CComQIPtr<ILXFrame>(m_showBox.p))) {
    owner->OnOption(checked != FALSE);
  } else if (Same(sender, ATL::CComQIPtr<ILXFrame>(m_followBox.p))) {
    owner->OnFollowOption(checked != FALSE);
  }
  return S_OK;
}

// ---- CInsCard

CInsCard::CInsCard() : m_prv(std::make_unique<CInsCardPrv>(Frame())) {
  m_cardListener.SetMethods(&CInsCard::OnCardMessage);
}

CInsCard::~CInsCard() { Unbind(); }

STDMETHODIMP CInsCard::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  // Success is judged by m_inner and the loaded layout, not by the base call's result. On failure
  // nothing is built and no listener is attached.
  if (!m_inner || FAILED(InitLXElementByXtml(Layout(u"InsCard"), ThisElement(), parent, nullptr, 0))) {
    return E_FAIL;
  }
  m_prv->Build();
  // The flag prevents a second attachment and tells Unbind whether there is a listener to remove.
  if (!m_listening) m_listening = SUCCEEDED(AttachMessageListener(m_cardListener.Get()));
  SetShown(m_prv->ContentAt(kBlank), true);
  // Exit and Return share one place, Continue and Over another. This works because the page
  // screens show the first of each pair and the exit screen the second, so a change to the visible
  // sets must keep them apart.
  const struct {
    Button button;
    LONG x;
    LONG y;
  } places[] = {{kExit, 243, 134}, {kContinue, 323, 134}, {kReturn, 243, 134}, {kOver, 323, 134},
                {kStartExperience, 301, 134}};
  for (const auto& place : places) {
    if (ILXFrame* button = m_prv->ButtonAt(place.button)) (void)button->SetPosition(place.x, place.y);
  }
  m_prv->AttachLocker();
  m_prv->CenterCard();
  return S_OK;
}

// Reached from both OnDestroy and the destructor; clearing m_listening makes the listener's
// removal happen once.
void CInsCard::Unbind() {
  if (m_listening) (void)RemoveMessageListener(m_cardListener.Get());
  m_listening = false;
  if (m_prv) m_prv->Release();
}

STDMETHODIMP CInsCard::OnDestroy() {
  Unbind();
  return Base::OnDestroy();
}

STDMETHODIMP CInsCard::ShowPage(int page) {
  m_prv->ShowPage(page);
  return S_OK;
}

// No animation is started here. The caller runs the collected steps, and the card depends on
// OnAnimationEvent being called for them to settle its state and unlock. A page out of range
// becomes E_FAIL.
STDMETHODIMP CInsCard::SlidePage(int page, GuideSteps* steps) {
  if (steps == nullptr) return E_POINTER;
  return m_prv->SlidePage(page, *steps) ? S_OK : E_FAIL;
}

STDMETHODIMP CInsCard::SlidePageBack(GuideSteps* steps) {
  if (steps == nullptr) return E_POINTER;
  m_prv->SlidePageBack(*steps);
  return S_OK;
}

STDMETHODIMP CInsCard::ShowVariantB(int followState) {
  m_prv->ShowVariantB(followState);
  return S_OK;
}

STDMETHODIMP CInsCard::ShowVariantA(int followState) {
  m_prv->ShowVariantA(followState);
  return S_OK;
}

STDMETHODIMP CInsCard::SetOwner(ICardCallback* owner) {
  m_prv->SetOwner(owner);
  return S_OK;
}

// The card stays usable for display without an owner, but clicks and box changes are then dropped.
STDMETHODIMP CInsCard::ClearOwner() {
  m_prv->SetOwner(nullptr);
  return S_OK;
}

STDMETHODIMP CInsCard::OnAnimationEvent(int code) {
  m_prv->OnAnimationEvent(code);
  return S_OK;
}

HRESULT CInsCard::OnCardMessage(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  // A click on the card shows the desktop; its buttons, dots and boxes take
  // their own clicks. Other messages pass.
  if (message == nullptr || message->Id() != LXM_CLICK || m_prv->IsOwnControl(sender)) return S_OK;
  ICardCallback* owner = m_prv->Owner();
  if (owner == nullptr) return S_OK;
  // The owner may drop its last reference to the card inside the call, so one is held until it
  // returns.
  const ATL::CComPtr<IInsCard> keep(this);
  owner->OnShowDesktop();
  return S_OK;
}
