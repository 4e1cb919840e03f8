// The guide card alone, built from the guide's layout into a window: its
// slides as the steps it hands out and what they leave when they end, the
// exit page at once, a page it does not have, and the calls it makes to its
// owner.
#include "instructor/CInsCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ComModule.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/sysmetrics.h"

namespace pandrel::test {
namespace {

// Tests a CInsCard in a real layout window, with this class noting each call to its owner as a
// short text. For slides, the card fills a list of steps, StepRunner plays them and passes the
// animation events back, and the card then settles its index, dots and lock. The ShowPage and
// ShowVariantB calls change the card at once, without steps. Presses go the other way: a simulated
// click on an element ends up as a call in this list.
class RecordingOwner : public ICardCallback {
 public:
  void OnEnter() override { calls.push_back("enter"); }
  void OnGetBadge(bool show) override { calls.push_back(std::string("badge ") + (show ? "1" : "0")); }
  void OnExit() override { calls.push_back("exit"); }
  void OnNext(bool show, bool follow) override {
    calls.push_back(std::string("next ") + (show ? "1" : "0") + (follow ? "1" : "0"));
  }
  void OnBack() override { calls.push_back("back"); }
  void OnFinish(bool, bool) override { calls.push_back("finish"); }
  void OnJump(int page) override { calls.push_back("jump " + std::to_string(page)); }
  void OnOption(bool checked) override { calls.push_back(std::string("option ") + (checked ? "1" : "0")); }
  void OnFollowOption(bool checked) override { calls.push_back(std::string("follow ") + (checked ? "1" : "0")); }
  void OnShowDesktop() override { calls.push_back("desktop"); }
  std::vector<std::string> calls;
};

// Runs a card's steps as the overlay does and tells the card the events.
class StepRunner {
 public:
  explicit StepRunner(CInsCard* card) : m_card(card) {}
  // Hands each step over to the animation through release(), then clears the list of empty
  // pointers, so the caller can pass the same list to the next slide. The 600 ms on the virtual
  // clock let the steps play out, and the card gets its events during that time.
  void Run(GuideSteps& steps) {
    auto* animation = new SubFrameAnimation(&m_helper, 0);
    m_helper.Track(animation);
    for (auto& step : steps) animation->AddStep(step.release());
    steps.clear();
    animation->Start();
    sim::winapi::AdvanceAndRun(600);
  }
  void OnEvent(int code) { (void)m_card->OnAnimationEvent(code); }

 private:
  CInsCard* m_card;
  // Keeps a pointer to this runner for its events, so the runner must stay at one address; the
  // fixture holds it through a unique_ptr.
  SFAniHelper<StepRunner> m_helper{this, &StepRunner::OnEvent};
};

class InsCardTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    const CZRStringW layout = Util::GetXtmlPrefix() + u"InstructorScreen.xml|InstructorScreen";
    ASSERT_EQ(CreateLXElementByXtml<ILXFloatingWnd>(layout, &m_window, nullptr, nullptr), S_OK);
    // The work area is needed twice: to size the window here and to work out the centred position
    // of the card in a later test.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &m_work, 0));
    (void)m_window->SetRect(m_work);
    (void)m_window->ShowFloating(TRUE, TRUE);
    // Made as the framework makes a class of the library: by its class id.
    ATL::CComPtr<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_InsCard, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IInsCard), reinterpret_cast<void**>(&m_held)), S_OK);
    // The tests need accessors that the interface does not offer. This pointer holds no reference;
    // m_held keeps the card alive.
    m_card = static_cast<CInsCard*>(m_held.p);
    ASSERT_EQ(m_held->Create(m_window, 0), S_OK);
    ASSERT_EQ(m_held->SetOwner(&m_owner), S_OK);
    m_runner = std::make_unique<StepRunner>(m_card);
  }
  void TearDown() override {
    // The runner points at the card, so it goes first. The card is destroyed and released before
    // the window it was created in.
    m_runner.reset();
    if (m_held) (void)m_held->Destroy();
    m_held.Release();
    m_card = nullptr;
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    PlatformFixture::TearDown();
  }

  // A missing element counts as hidden, but one whose GetHidden fails counts as shown, so a check
  // for hidden then fails instead of passing by accident.
  static bool Hidden(ILXFrame* element) {
    BOOL hidden = TRUE;
    return element == nullptr || (SUCCEEDED(element->GetHidden(&hidden)) && hidden);
  }
  static ATL::CComPtr<IUnknown> Look(ILXFrame* element) {
    ATL::CComPtr<IUnknown> fill;
    if (element) (void)element->GetBackground(&fill);
    return fill;
  }
  // Compares the background objects themselves: a dot is highlighted when it carries the very same
  // object as the highlight.
  bool Highlighted(int page) const { return Look(m_card->Dot(page)) == Look(m_card->HighlightLook()); }
  // The elements the steps move, fade or slide, in order.
  static std::vector<ILXFrame*> Elements(const GuideSteps& steps) {
    std::vector<ILXFrame*> out;
    // Takes plain pointers without a reference, enough to compare which elements are used and in
    // what order.
    for (const auto& step : steps) out.push_back(step->Element());
    return out;
  }
  ILXFrame* Content(CInsCard::Content c) const { return m_card->ContentAt(c); }
  ILXFrame* Button(CInsCard::Button b) const { return m_card->ButtonAt(b); }
  // Gives screen coordinates, which the simulated clicks expect; edges at 100 and 140 give 120.
  static POINT Middle(ILXFrame* element) {
    RECT rect{};
    (void)element->GetScreenRect(&rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  ATL::CComPtr<ILXFloatingWnd> m_window;
  RECT m_work{};
  // Declared before m_held, so it is still there when the card's last reference goes.
  RecordingOwner m_owner;
  ATL::CComPtr<IInsCard> m_held;
  CInsCard* m_card = nullptr;
  std::unique_ptr<StepRunner> m_runner;
};

TEST_F(InsCardTest, TheSlides) {
  using C = CInsCard;
  GuideSteps steps;
  // The first slide to page 1: its content and its dot fade in, then the
  // buttons of pages 1 to 3 and the dot list.
  ASSERT_EQ(m_card->SlidePage(1, &steps), S_OK);
  // The order is checked as well as the set, since the vectors are compared element by element.
  EXPECT_EQ(Elements(steps), (std::vector<ILXFrame*>{Content(C::kMirrorScreen), m_card->Dot(1), Button(C::kExit),
                                                     Button(C::kContinue), m_card->DotList()}));
  // The lock is set as soon as the steps are handed out and is lifted only when they have run.
  EXPECT_TRUE(m_card->Locked());
  m_runner->Run(steps);
  // Page 1 has index 16 and page 4 below has 19, so the index is the page number plus 15.
  EXPECT_EQ(m_card->CurrentIndex(), 16);
  EXPECT_TRUE(Highlighted(1));
  EXPECT_FALSE(m_card->Locked());

  // On to page 4: the contents swap, the highlight slides, the buttons change.
  ASSERT_EQ(m_card->SlidePage(4, &steps), S_OK);
  EXPECT_EQ(Elements(steps),
            (std::vector<ILXFrame*>{Content(C::kMirrorScreen), Content(C::kNavigateScreen), m_card->Slide(),
                                    Button(C::kStartExperience), m_card->Options(), Button(C::kExit),
                                    Button(C::kContinue)}));
  m_runner->Run(steps);
  EXPECT_EQ(m_card->CurrentIndex(), 19);
  EXPECT_TRUE(Highlighted(4));
  EXPECT_FALSE(Highlighted(1));
  // The sliding highlight is only for the way between two dots; at the end the dot of page 4
  // carries the look itself.
  EXPECT_TRUE(Hidden(m_card->Slide()));

  // From page 4 to the exit page: the page 4 dot fades out with the dot list.
  ASSERT_EQ(m_card->SlidePageBack(&steps), S_OK);
  EXPECT_EQ(Elements(steps),
            (std::vector<ILXFrame*>{Content(C::kNavigateScreen), Content(C::kExitGuide), m_card->Dot(4),
                                    Button(C::kReturn), Button(C::kOver), m_card->DotList(),
                                    Button(C::kStartExperience)}));
  m_runner->Run(steps);
  EXPECT_EQ(m_card->CurrentIndex(), CInsCard::kExitIndex);
  // The exit page has no dot of its own, so none is current once the slide has ended.
  EXPECT_EQ(m_card->CurrentDot(), nullptr);
  EXPECT_TRUE(Hidden(m_card->DotList()));

  // A return to page 3 fades the page 3 dot in.
  ASSERT_EQ(m_card->SlidePage(3, &steps), S_OK);
  const auto back = Elements(steps);
  // Stops the test here if the list is too short, because the next lines index into it.
  ASSERT_GE(back.size(), 3u);
  EXPECT_EQ(back[0], Content(C::kExitGuide));
  EXPECT_EQ(back[1], Content(C::kGuideScreen));
  EXPECT_EQ(back[2], m_card->Dot(3));
  m_runner->Run(steps);
  EXPECT_TRUE(Highlighted(3));

  // To the index already current: only the button fades and the lock.
  ASSERT_EQ(m_card->SlidePage(3, &steps), S_OK);
  // Steps are still handed out here, but none of them may touch the contents, the highlight or the
  // dot, which are already in place.
  for (ILXFrame* element : Elements(steps)) {
    for (CInsCard::Content c : {C::kGuideScreen, C::kExitGuide}) EXPECT_NE(element, Content(c));
    EXPECT_NE(element, m_card->Slide());
    EXPECT_NE(element, m_card->Dot(3));
  }
  EXPECT_TRUE(m_card->Locked());
  // Lifts the lock and empties the list, so the final check sees only what the two refused calls
  // below might have added.
  m_runner->Run(steps);

  // A page the card does not have: nothing added.
  EXPECT_EQ(m_card->SlidePage(5, &steps), E_FAIL);
  EXPECT_EQ(m_card->SlidePage(1, nullptr), E_POINTER);
  EXPECT_TRUE(steps.empty());
}

TEST_F(InsCardTest, TheExitPageAtOnceWithoutTheFollowState) {
  // Begins with both boxes opposite to what the exit page should show, so the values below must
  // come from the ShowVariantB call.
  m_card->ShowPage(2);
  (void)m_card->FollowBox()->SetChecked(TRUE);
  (void)m_card->ShowBox()->SetChecked(FALSE);
  m_card->ShowVariantB(0);
  // Both start as TRUE, so a false result has to be written by the getters.
  BOOL enabled = TRUE;
  BOOL checked = TRUE;
  ASSERT_EQ(m_card->FollowBox()->GetEnabled(&enabled), S_OK);
  ASSERT_EQ(m_card->FollowBox()->GetChecked(&checked), S_OK);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(checked);
  ASSERT_EQ(m_card->ShowBox()->GetChecked(&checked), S_OK);
  EXPECT_TRUE(checked);
  // No steps are run in this test, so the swap of contents has to be complete when the call
  // returns.
  EXPECT_FALSE(Hidden(Content(CInsCard::kExitGuide)));
  EXPECT_TRUE(Hidden(Content(CInsCard::kAppScreen)));
  for (CInsCard::Button b : {CInsCard::kOver, CInsCard::kReturn}) EXPECT_FALSE(Hidden(Button(b))) << b;
  for (CInsCard::Button b : {CInsCard::kStartExperience, CInsCard::kExit, CInsCard::kContinue}) {
    EXPECT_TRUE(Hidden(Button(b))) << b;
  }
  // The options stay visible on the exit page while the dot list goes.
  EXPECT_FALSE(Hidden(m_card->Options()));
  EXPECT_TRUE(Hidden(m_card->DotList()));
  for (int page = 1; page <= 4; ++page) EXPECT_FALSE(Highlighted(page)) << page;

  // With a follow state the box is enabled and ticked.
  m_card->ShowVariantB(1);
  ASSERT_EQ(m_card->FollowBox()->GetEnabled(&enabled), S_OK);
  ASSERT_EQ(m_card->FollowBox()->GetChecked(&checked), S_OK);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(checked);
}

TEST_F(InsCardTest, APageItDoesNotHaveShowsTheBlankCardOnly) {
  m_card->ShowPage(2);
  (void)m_card->Frame()->SetPosition(5, 5);
  (void)Button(CInsCard::kStartExperience2)->SetHidden(FALSE);
  // Taken after the second start button was made visible, so that button is recorded as shown and
  // its later hiding is a real change.
  std::vector<bool> buttonsBefore;
  for (int b = 0; b < CInsCard::kButtons; ++b) buttonsBefore.push_back(Hidden(Button(static_cast<CInsCard::Button>(b))));
  m_card->ShowPage(5);
  RECT rect{};
  ASSERT_EQ(m_card->Frame()->GetRect(&rect), S_OK);
  // The card is moved to 5, 5 beforehand and must come back to the middle: a work area 1920 wide
  // and a card 1000 wide would give 460. The top is a fixed 106.
  EXPECT_EQ(rect.left, (m_work.right - m_work.left - (rect.right - rect.left)) / 2);
  EXPECT_EQ(rect.top, 106);
  EXPECT_FALSE(Hidden(m_card->Frame()));
  for (int c = 0; c < CInsCard::kContents; ++c) {
    // Exactly one content may be visible, the blank one.
    EXPECT_EQ(Hidden(Content(static_cast<CInsCard::Content>(c))), c != CInsCard::kBlank) << c;
  }
  for (int page = 1; page <= 4; ++page) EXPECT_FALSE(Highlighted(page)) << page;
  for (int b = 0; b < CInsCard::kButtons; ++b) {
    // Of all the buttons only the second start button is forced to hidden; the others keep the
    // state they had on page 2.
    const bool expected = b == CInsCard::kStartExperience2 ? true : buttonsBefore[static_cast<size_t>(b)];
    EXPECT_EQ(Hidden(Button(static_cast<CInsCard::Button>(b))), expected) << b;
  }
}

TEST_F(InsCardTest, PressesReachTheOwner) {
  struct Row {
    const char* name;
    int page;
    ILXFrame* element;
    bool right;
    std::string call;
  };
  // The order of the rows matters: the click that clears the show box comes just before the start
  // button, which then passes the cleared state on as "badge 0". Showing page 4 again in between
  // does not tick the box. On page 1 the continue button calls OnEnter, not OnNext, and a right
  // click on the card calls nothing.
  const std::vector<Row> rows = {
      {"continue", 1, Button(CInsCard::kContinue), false, "enter"},
      {"exit", 1, Button(CInsCard::kExit), false, "exit"},
      {"dot 2", 1, m_card->Dot(2), false, "jump 2"},
      {"show box cleared", 4, m_card->ShowBox() ? ATL::CComQIPtr<ILXFrame>(m_card->ShowBox()).p : nullptr, false,
       "option 0"},
      {"start, the show box cleared", 4, Button(CInsCard::kStartExperience), false, "badge 0"},
      {"click on the card", 1, Content(CInsCard::kMirrorScreen), false, "desktop"},
      {"right click on the card", 1, Content(CInsCard::kMirrorScreen), true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(row.element, nullptr);
    // The page is shown before the position is taken, so the click lands on an element that is
    // visible and in its place. The list is cleared after it, so only calls made by the click
    // count.
    m_card->ShowPage(row.page);
    m_owner.calls.clear();
    const POINT at = Middle(row.element);
    ASSERT_TRUE(row.right ? sim::uikit::RightClick(at) : sim::uikit::Click(at));
    RunUntilIdle();
    // An empty text in the row stands for no call at all, not for a call with an empty name.
    EXPECT_EQ(m_owner.calls, row.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.call});
  }
  // Without an owner nothing is called.
  m_card->ClearOwner();
  m_owner.calls.clear();
  // The last row left page 1 showing, so the button is there and the click must land; only the
  // call to the owner is gone.
  ASSERT_TRUE(sim::uikit::Click(Middle(Button(CInsCard::kContinue))));
  EXPECT_TRUE(m_owner.calls.empty());
}

}  // namespace
}  // namespace pandrel::test
