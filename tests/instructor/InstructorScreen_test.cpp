// The teaching overlay on the desktop frame, built from its own layout: the
// walk through its states on the virtual clock with the report and the dwell
// seconds of every step, the two ends of the guide, a work-area change, the
// close during an animation, and what may run while a page changes: nothing
// that is queued runs inside the change, and a guide ended from a card button
// outlives the click's delivery.
#include "instructor/CInstructorScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../frame/FrameTestSupport.h"
#include "core/ComModule.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "frame/OrvixDatacenterWrapper.h"
#include "infohub/infohub_sim.h"
#include "instructor/GuideReports.h"
#include "notifybridge/notifybridge_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/window.h"
#include "uikit/uikit_sim.h"
#include "winapi/sysmetrics.h"

namespace pandrel::test {
namespace {

// The addin's side: it ends the guide as the addin does (close, destroy,
// release) when asked to.
class Owner : public IInstructorScreenNotify, public IAsyncStatusTeller {
 public:
  void OnWindowEvent() override {}
  void OnScreenClosed() override {
    // Counted before the check for a screen, so a call that comes when the guide is already gone
    // is still seen.
    ++closedCalls;
    if (!screen) return;
    // The reference moves into a local and the member is emptied before anything is called. A
    // nested call then finds no screen and returns, while the local keeps the object alive until
    // Destroy is done.
    const ATL::CComPtr<IInstructorScreen> held = screen;
    screen.Release();
    (void)held->SetNotify(nullptr);
    (void)held->SetState(nullptr);
    (void)held->Close();
    (void)held->Destroy();
  }
  const BadgeListenerRecord& GetBadgeListener() const override { return record; }
  // There is no badge service in these tests, so the overlay has to cope with a null client.
  BadgeState* GetBadgeClient() override { return nullptr; }

  ATL::CComPtr<IInstructorScreen> screen;
  BadgeListenerRecord record;
  int closedCalls = 0;
};

class InstructorScreenTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    m_titleBar = DesktopPartFactories::SetTitleBar(nullptr);
    sim::desktop::CreateShellWindows();
    Desk_Init();
    // Registered before the screen is made, so that no shown or closed event can be missed.
    m_shown = AddEventHandler(EventId::kInstructorShown, this, &InstructorScreenTest::OnShown);
    m_closed = AddEventHandler(EventId::kInstructorClosed, this, &InstructorScreenTest::OnClosed);
    Make();
  }
  void TearDown() override {
    // A test may leave its guide open. It is ended while the handlers and the frame still stand,
    // since closing sends an event and works on the frame's windows.
    if (m_owner.screen) m_owner.OnScreenClosed();
    EventBus::RemoveHandlerById(m_shown);
    EventBus::RemoveHandlerById(m_closed);
    FrameFixture::TearDown();
    DesktopPartFactories::SetTitleBar(m_titleBar);
    m_fakes.reset();
  }

  // As the addin makes it: through the class factory of its class id.
  void Make() {
    m_owner.screen = InstructorScreenFactories::FromClassFactory();
    ASSERT_TRUE(m_owner.screen);
    // A plain pointer beside the owner's reference, for the calls that are not part of the
    // interface. It is good only as long as somebody holds a reference, so tests that give up the
    // last one set it to null.
    m_screen = static_cast<CInstructorScreen*>(m_owner.screen.p);
    (void)m_owner.screen->SetNotify(&m_owner);
    (void)m_owner.screen->SetState(&m_owner);
    ASSERT_EQ(m_owner.screen->Create(nullptr, 0), S_OK);
  }
  // Shown, page 1 up and its slide ended.
  void ShowFirstPage() {
    (void)m_owner.screen->Show();
    // Page 1 is brought up by queued work, so the loop has to run before the clock is moved. The
    // 600 ms then cover the whole slide.
    RunUntilIdle();
    AdvanceAndRun(600);
  }

  // Each event leaves a word in one list, so the order between them can be compared as well as
  // their number.
  bool OnShown() {
    events.push_back("shown");
    return true;
  }
  bool OnClosed() {
    // Nothing is freed yet when the event comes.
    events.push_back(m_screen && m_screen->Card() && m_screen->Element(13) ? "closed-before-free" : "closed");
    return true;
  }

  // The counter is stored as two bytes with the high one first: 1 and 4 give 260. A counter never
  // written, or one of another length, reads as 0.
  static int Dwell(DWORD counter) {
    const auto bytes = sim::infohub::ReportBuf(counter, 0x1000000, 1);
    if (!bytes || bytes->size() != 2) return 0;
    return ((*bytes)[0] << 8) | (*bytes)[1];
  }
  static std::vector<std::string> ReportsSince(size_t from) {
    const auto all = sim::infohub::ButtonReports();
    // The start is held to the size of the list, so a shorter list gives an empty result and not
    // an invalid range.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }
  // A missing element counts as hidden. One whose state cannot be read counts as showing, so an
  // expectation of hidden fails on it.
  static bool Hidden(ILXFrame* element) {
    BOOL hidden = TRUE;
    return element == nullptr || (SUCCEEDED(element->GetHidden(&hidden)) && hidden);
  }
  // The point is in screen coordinates, as the simulated mouse wants it. If the rectangle cannot
  // be read it stays at zero, and the point falls on the screen's origin.
  static POINT Middle(ILXFrame* element) {
    RECT rect{};
    (void)element->GetScreenRect(&rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  std::unique_ptr<FakeAddinScope> m_fakes;
  TitleBarFactory m_titleBar = nullptr;
  EventBus::HandlerId m_shown = EventBus::kNoHandler;
  EventBus::HandlerId m_closed = EventBus::kNoHandler;
  Owner m_owner;
  CInstructorScreen* m_screen = nullptr;
  std::vector<std::string> events;
};

TEST_F(InstructorScreenTest, CreationBuildsEveryPartHidden) {
  for (int i = 0; i < CInstructorScreen::kElements; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(m_screen->Element(i), nullptr);
    // Only the four grey icons with a plus show from the start.
    EXPECT_EQ(Hidden(m_screen->Element(i)), i < 13);
  }
  CInsCard* card = m_screen->Card();
  ASSERT_NE(card, nullptr);
  for (int c = 0; c < CInsCard::kContents; ++c) {
    SCOPED_TRACE(c);
    ASSERT_NE(card->ContentAt(static_cast<CInsCard::Content>(c)), nullptr);
    // Of all the card's contents the blank one alone is visible, since no page has been brought up
    // yet.
    EXPECT_EQ(Hidden(card->ContentAt(static_cast<CInsCard::Content>(c))), c != CInsCard::kBlank);
  }
  for (int b = 0; b < CInsCard::kButtons; ++b) EXPECT_NE(card->ButtonAt(static_cast<CInsCard::Button>(b)), nullptr);
  for (int page = 1; page <= 4; ++page) EXPECT_NE(card->Dot(page), nullptr);
  EXPECT_NE(card->Slide(), nullptr);
  EXPECT_NE(card->ShowBox(), nullptr);
  EXPECT_NE(card->FollowBox(), nullptr);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT window{};
  ASSERT_EQ(m_screen->Window()->GetRect(&window), S_OK);
  // The window must cover the width of the work area and reach its lower edge, because the
  // placement of arrows and cards counts from there.
  EXPECT_EQ(window.left, work.left);
  EXPECT_EQ(window.right, work.right);
  EXPECT_EQ(window.bottom, work.bottom);
  EXPECT_TRUE(m_screen->HasWorkAreaHandler());
}

TEST_F(InstructorScreenTest, TheGuidesClassesAreMadeThroughTheClassFactoryByTheirClassIds) {
  struct Row {
    const char* name;
    GUID clsid;
    GUID iid;
  };
  const Row rows[] = {
      {"overlay", winapi::MakeGuid("{3166760B-F435-47ab-B10C-92F1256F9D96}"),
       winapi::MakeGuid("{8558F9CA-B910-46EA-AF4E-C83BCD4A33D5}")},
      {"card", winapi::MakeGuid("{58ACB703-8BE8-4b93-8C96-4BBB38EDE9D8}"),
       winapi::MakeGuid("{7690B737-6B22-4E36-A2F5-4D4244698692}")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ATL::CComPtr<IClassFactory> factory;
    // Goes through the library's exported entry, as a COM client would, so a class missing from
    // its table is noticed here.
    ASSERT_EQ(DllGetClassObject(row.clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    ATL::CComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, row.iid, reinterpret_cast<void**>(&object)), S_OK);
    ASSERT_TRUE(object);
    // A framework element inside, and its own interface after the framework's.
    ATL::CComPtr<ILXElement> inner;
    // Queries for the framework's interface from the object made under its own interface id, which
    // shows that both belong to one object.
    ATL::CComQIPtr<ILXElement> element(object);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetFrameworkElement(&inner), S_OK);
    EXPECT_TRUE(inner);
  }
  // Another class id is none of the library's.
  ATL::CComPtr<IClassFactory> none;
  // The id differs from the overlay's in the last digit only, so a comparison that stopped early
  // would wrongly find a class.
  EXPECT_EQ(DllGetClassObject(winapi::MakeGuid("{3166760B-F435-47ab-B10C-92F1256F9D97}"), __uuidof(IClassFactory),
                              reinterpret_cast<void**>(&none)),
            CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(InstructorScreenTest, ShowSwitchesToTheMirrorScreenAndBringsPageOneOnTheNextTurn) {
  // The taskbar hotkey log already has entries from the setup. Only what Show adds is looked at.
  const size_t taskbarBefore = sim::desktop::TaskbarHotkeys().size();
  (void)m_owner.screen->Show();
  EXPECT_EQ(m_screen->Machine().Current(), 0) << "page 1 waits for the next turn";
  // The switch of screens is done inside Show itself, while page 1 still waits, so this holds
  // before the loop has run.
  EXPECT_EQ(Desk_GetScreenId(Desk_GetCurrentScreen()), 1);
  // Its own, and the one of the switch from the Windows desktop.
  const auto hotkeys = sim::desktop::TaskbarHotkeys();
  ASSERT_GT(hotkeys.size(), taskbarBefore);
  for (size_t i = taskbarBefore; i < hotkeys.size(); ++i) EXPECT_EQ(hotkeys[i], 501u);
  EXPECT_EQ(events, std::vector<std::string>{"shown"});
  RunUntilIdle();
  EXPECT_EQ(m_screen->Machine().Current(), 1);
  // Arrow 4 and the wallpaper callout fade in with the first slide.
  EXPECT_GT(m_screen->RunningAnimations(), 0);
  AdvanceAndRun(600);
  EXPECT_EQ(m_screen->RunningAnimations(), 0);
  EXPECT_FALSE(Hidden(m_screen->Element(4)));
  EXPECT_FALSE(Hidden(m_screen->Element(3)));
  EXPECT_TRUE(Hidden(m_screen->Element(1)));
  // The card's index for the mirror page. Page 2 has the next one, 17, which the test of a close
  // right after a change relies on.
  EXPECT_EQ(m_screen->Card()->CurrentIndex(), 16);
  EXPECT_EQ(events, std::vector<std::string>{"shown"});
}

TEST_F(InstructorScreenTest, AClickOnTheVeilOrOnTheCardShowsTheDesktopAndOneOnAButtonDoesNot) {
  ShowFirstPage();
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  struct Row {
    const char* name;
    // Points are worked out while the first page stands still, as the middle of an element moves
    // during a slide.
    POINT at;
    bool right;
    // How many taskbar hotkeys the press adds. A left press on the veil or the card's picture adds
    // one; a right press or one on a dot adds none.
    size_t hotkeys;
  };
  const std::vector<Row> rows = {
      {"veil", POINT{work.left + 20, work.bottom - 20}, false, 1},
      {"card", Middle(m_screen->Card()->ContentAt(CInsCard::kMirrorScreen)), false, 1},
      {"right press on the card", Middle(m_screen->Card()->ContentAt(CInsCard::kMirrorScreen)), true, 0},
      {"the card's dot of page 1", Middle(m_screen->Card()->Dot(1)), false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = sim::desktop::TaskbarHotkeys().size();
    ASSERT_TRUE(row.right ? sim::uikit::RightClick(row.at) : sim::uikit::Click(row.at));
    RunUntilIdle();
    const auto hotkeys = sim::desktop::TaskbarHotkeys();
    // An assertion, because the next lines read the last entry.
    ASSERT_EQ(hotkeys.size(), before + row.hotkeys);
    if (row.hotkeys) {
      EXPECT_EQ(hotkeys.back(), 501u);
    }
    // None of these presses may move the guide on, not even the one on the dot of the page already
    // shown.
    EXPECT_EQ(m_screen->Machine().Current(), 1);
  }
}

TEST_F(InstructorScreenTest, WalkThroughTheStatesWithTheirReportsAndDwellSeconds) {
  ShowFirstPage();
  enum class Act { Continue, Jump, Exit, Back };
  struct Row {
    const char* name;
    int waitSeconds;
    Act act;
    // Used by Jump alone. The other acts leave it 0.
    int page;
    // States 1 to 4 are the pages and 5 is the exit page. Coming back from 5 sets the previous
    // state to -1, so the 10 seconds spent there are booked to no page.
    int current;
    int previous;
    std::vector<std::string> reports;
    // Dwell seconds so far under page 1, 2 and 3.
    int dwell[3];
  };
  const std::vector<Row> rows = {
      {"continue on page 1", 3, Act::Continue, 0, 2, 1, {"0x8001e12", "0x8001e21"}, {3, 0, 0}},
      {"locked page 4", 1, Act::Jump, 4, 2, 1, {}, {3, 0, 0}},
      {"unlocked page 1", 0, Act::Jump, 1, 1, 2, {"0x8001e13"}, {3, 1, 0}},
      {"page 3, unlocked by page 2", 2, Act::Jump, 3, 3, 1, {"0x8001e1a"}, {5, 1, 0}},
      {"the page already shown", 1, Act::Jump, 3, 3, 1, {}, {5, 1, 0}},
      {"back to page 2", 1, Act::Jump, 2, 2, 3, {"0x8001e21"}, {5, 1, 2}},
      {"exit on page 2", 4, Act::Exit, 0, 5, 2, {"0x8001e1e"}, {5, 5, 2}},
      {"return from the exit page", 10, Act::Back, 0, 2, -1, {"0x8001e23", "0x8001e21"}, {5, 5, 2}},
      {"continue on page 2", 2, Act::Continue, 0, 3, 2, {"0x8001e1f", "0x8001e1a"}, {5, 7, 2}},
      {"continue on page 3", 1, Act::Continue, 0, 4, 3, {"0x8001e19"}, {5, 7, 3}},
      {"page 4 is reached and unlocked", 1, Act::Jump, 4, 4, 3, {}, {5, 7, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The wait comes before the act, so a row's seconds belong to the page shown when the row
    // begins.
    AdvanceAndRun(static_cast<uint64_t>(row.waitSeconds) * 1000);
    // Taken after the wait, so the row's list holds only what the act itself and its queued work
    // report.
    const size_t before = sim::infohub::ButtonReports().size();
    switch (row.act) {
      case Act::Continue: m_screen->OnEnter(); break;
      case Act::Jump: m_screen->OnJump(row.page); break;
      case Act::Exit: m_screen->OnExit(); break;
      case Act::Back: m_screen->OnBack(); break;
    }
    RunUntilIdle();
    EXPECT_EQ(m_screen->Machine().Current(), row.current);
    EXPECT_EQ(m_screen->Machine().Previous(), row.previous);
    EXPECT_EQ(ReportsSince(before), row.reports);
    EXPECT_EQ(Dwell(0x8001e14), row.dwell[0]);
    EXPECT_EQ(Dwell(0x8001e20), row.dwell[1]);
    EXPECT_EQ(Dwell(0x8001e1b), row.dwell[2]);
    AdvanceAndRun(0);
  }
  // Page 4 shows start and the two choices, not exit or continue.
  AdvanceAndRun(600);
  CInsCard* card = m_screen->Card();
  EXPECT_FALSE(Hidden(card->ButtonAt(CInsCard::kStartExperience)));
  EXPECT_FALSE(Hidden(card->Options()));
  EXPECT_TRUE(Hidden(card->ButtonAt(CInsCard::kExit)));
  EXPECT_TRUE(Hidden(card->ButtonAt(CInsCard::kContinue)));
  EXPECT_FALSE(Hidden(m_screen->Element(7)));
  EXPECT_EQ(m_owner.closedCalls, 0);
}

TEST_F(InstructorScreenTest, TheTwoEndsOfTheGuide) {
  struct Row {
    const char* name;
    bool startOnPage4;  // else finish on the exit page left from page 3
    bool finished;
    std::vector<std::string> reports;
    size_t giftNotices;
  };
  const std::vector<Row> rows = {
      {"finish on the exit page", false, true, {"0x8001e18", "0x8001e1c"}, 0},
      {"start on page 4", true, false, {"0x8001e17"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first row ends its guide for good, so the second one needs a new screen.
    if (!m_owner.screen) Make();
    ShowFirstPage();
    m_screen->OnEnter();
    RunUntilIdle();
    m_screen->OnEnter();
    RunUntilIdle();
    AdvanceAndRun(600);
    ASSERT_EQ(m_screen->Machine().Current(), 3);
    // The owner lets go of the screen while the guide ends. This reference keeps it alive for the
    // questions asked afterwards, here and through m_screen.
    const ATL::CComPtr<IInstructorScreen> held = m_owner.screen;
    const int closedBefore = m_owner.closedCalls;
    const size_t before = sim::infohub::ButtonReports().size();
    if (row.startOnPage4) {
      m_screen->OnEnter();
      RunUntilIdle();
      AdvanceAndRun(600);
      ASSERT_EQ(m_screen->Machine().Current(), 4);
      // Counted again on page 4, because the continue press on page 3 has sent reports of its own
      // since the first count.
      const size_t reportsOnPage4 = sim::infohub::ButtonReports().size();
      m_screen->OnGetBadge(true);
      EXPECT_EQ(ReportsSince(reportsOnPage4), row.reports);
    } else {
      m_screen->OnExit();
      RunUntilIdle();
      AdvanceAndRun(600);
      // Ends the guide from the exit page. The expected list starts before OnExit, so it holds the
      // report of leaving page 3 and then that of the finish.
      m_screen->OnNext(true, false);
      EXPECT_EQ(ReportsSince(before), row.reports);
    }
    EXPECT_EQ(m_owner.closedCalls, closedBefore + 1);
    EXPECT_FALSE(m_owner.screen) << "the owner let it go";
    // Set to the opposite of what is expected, so a call that succeeds without writing an answer
    // fails the next check.
    BOOL finished = !row.finished;
    EXPECT_EQ(held->IsFinished(&finished), S_OK);
    EXPECT_EQ(finished != FALSE, row.finished);
    EXPECT_EQ(held->IsFinished(nullptr), E_FAIL);
    EXPECT_EQ(Desk_GetScreenId(Desk_GetCurrentScreen()), 1);
    // The parts are freed although the object itself is still held, which shows that closing frees
    // them and not the last release.
    EXPECT_EQ(m_screen->Card(), nullptr);
    EXPECT_FALSE(m_screen->HasWorkAreaHandler());
  }
}

TEST_F(InstructorScreenTest, AWorkAreaChangeShowsTheStateAgainAtOnce) {
  ShowFirstPage();
  m_screen->OnEnter();
  RunUntilIdle();
  // Two seconds on page 2 and then three on page 3 give the later sums something to differ by.
  AdvanceAndRun(2000);
  m_screen->OnEnter();
  RunUntilIdle();
  AdvanceAndRun(3000);
  ASSERT_EQ(m_screen->Machine().Current(), 3);
  ASSERT_EQ(m_screen->Machine().Previous(), 2);
  const int dwellBefore = Dwell(0x8001e20);
  const size_t before = sim::infohub::ButtonReports().size();
  // The event is handled before this call returns. The checks follow without running the loop, so
  // they see the state at that very moment.
  FireEventTwoInts(EventId::kWorkAreaChanged, 1280, 720);
  // No animation: the page stands at once, the callouts hidden.
  EXPECT_EQ(m_screen->RunningAnimations(), 0);
  EXPECT_FALSE(Hidden(m_screen->Element(6)));
  for (int i : {0, 1, 2, 3, 4, 5, 7}) EXPECT_TRUE(Hidden(m_screen->Element(i))) << i;
  EXPECT_FALSE(Hidden(m_screen->Card()->ContentAt(CInsCard::kGuideScreen)));
  // The states are unchanged, so the page-shown report and a dwell counter
  // of the previous page are sent again.
  EXPECT_EQ(ReportsSince(before), std::vector<std::string>{"0x8001e1a"});
  // The three seconds since page 3 came up are added to the counter of the previous page, 2, which
  // goes from 2 to 5.
  EXPECT_EQ(Dwell(0x8001e20), dwellBefore + 3);
  RunUntilIdle();
  EXPECT_EQ(m_screen->RunningAnimations(), 0);
}

TEST_F(InstructorScreenTest, CloseDuringAnAnimationEndsItFirstAndASecondCloseIsHarmless) {
  ShowFirstPage();
  m_screen->OnEnter();
  RunUntilIdle();
  // Long enough for the animation to have reported its start and too short for its end, so the
  // close falls in the middle.
  AdvanceAndRun(100);
  ASSERT_GT(m_screen->RunningAnimations(), 0);
  (void)m_owner.screen->Close();
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "closed-before-free"}));
  EXPECT_EQ(m_screen->RunningAnimations(), 0);
  EXPECT_EQ(m_screen->Card(), nullptr);
  for (int i = 0; i < CInstructorScreen::kElements; ++i) EXPECT_EQ(m_screen->Element(i), nullptr);
  EXPECT_FALSE(m_screen->HasWorkAreaHandler());
  (void)m_owner.screen->Close();
  // The second close sends its event again. Card and elements are gone by then, so the handler
  // writes the plain "closed".
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "closed-before-free", "closed"}));
  AdvanceAndRun(1000);
  FireEventTwoInts(EventId::kWorkAreaChanged, 1280, 720);
  // Neither the time that passed nor the work-area event has moved the state, because the timers
  // and the handler were taken away by the close.
  EXPECT_EQ(m_screen->Machine().Current(), 2);
}

TEST_F(InstructorScreenTest, ACloseRightAfterAChangeStopsItsAnimationBeforeItsCreationReport) {
  ShowFirstPage();
  // Screen and card are both held here, as the test reads from both after the owner has let the
  // guide go.
  const ATL::CComPtr<IInstructorScreen> held = m_owner.screen;
  CInsCard* card = m_screen->Card();
  ASSERT_NE(card, nullptr);
  const ATL::CComPtr<IInsCard> heldCard(card);
  // No loop run follows, on purpose: the animation exists but its start has not been told, so the
  // count is still 0 while the card is already locked.
  m_screen->OnJump(2);
  // The animation of the change has not reported its creation yet.
  ASSERT_EQ(m_screen->RunningAnimations(), 0);
  ASSERT_TRUE(card->Locked());
  m_owner.OnScreenClosed();
  // Closing ended it: its creation and its end were told together, to the
  // overlay and to the card, which committed the slide and unlocked.
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "closed-before-free"}));
  EXPECT_EQ(m_screen->RunningAnimations(), 0);
  EXPECT_EQ(card->RunningAnimations(), 0);
  EXPECT_FALSE(card->Locked());
  // The index of page 2. The slide was carried to its end by the close and not thrown away.
  EXPECT_EQ(card->CurrentIndex(), 17);
  EXPECT_EQ(m_screen->Machine().Current(), 2);
  // Its timers reach nothing freed, and no late report comes.
  AdvanceAndRun(1000);
  EXPECT_EQ(m_screen->RunningAnimations(), 0);
  EXPECT_EQ(card->RunningAnimations(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "closed-before-free"}));
  // The local reference ends with the test, and the plain pointer would then point to a freed
  // object.
  m_screen = nullptr;
}

// A window whose posted message ends the guide, as a tray command does.
std::vector<std::string>* g_order = nullptr;
// The window procedure has no other way to reach the test's objects. Both pointers are set for one
// test and cleared before its locals go.
Owner* g_owner = nullptr;
LRESULT CALLBACK EndingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP + 7) {
    if (g_order) g_order->push_back("tray command");
    if (g_owner) g_owner->OnScreenClosed();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(InstructorScreenTest, AMessageQueuedBeforeAPageChangeIsHandledAfterIt) {
  ShowFirstPage();
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = EndingWindowProc;
  wcx.lpszClassName = u"GuideEndingWindow";
  (void)RegisterClassExW(&wcx);
  HWND hwnd = CreateWindowExW(0, u"GuideEndingWindow", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  std::vector<std::string> order;
  g_order = &order;
  g_owner = &m_owner;
  // Posted before the jump, so it is already waiting in the queue when the page changes. If the
  // change ran a message loop of its own, the guide would be ended in the middle of it.
  ASSERT_TRUE(PostMessageW(hwnd, WM_APP + 7, 0, 0));
  m_screen->OnJump(2);
  order.push_back("page changed");
  EXPECT_EQ(m_screen->Machine().Current(), 2);
  RunUntilIdle();
  // The jump returned first, and only the loop run after it delivered the message.
  EXPECT_EQ(order, (std::vector<std::string>{"page changed", "tray command"}));
  EXPECT_FALSE(m_owner.screen);
  g_order = nullptr;
  g_owner = nullptr;
  m_screen = nullptr;
  DestroyWindow(hwnd);
  // Time runs on once more, so a timer left over from the slide would fire now, after the screen
  // has gone.
  AdvanceAndRun(1000);
}

TEST_F(InstructorScreenTest, AGuideEndedFromACardButtonOutlivesTheClick) {
  ShowFirstPage();
  // The overlay's own method is called and not the button, so the card's lock during a slide does
  // not stand in the way and three calls in a row reach page 4.
  m_screen->OnEnter();
  RunUntilIdle();
  m_screen->OnEnter();
  RunUntilIdle();
  m_screen->OnEnter();
  RunUntilIdle();
  AdvanceAndRun(600);
  ASSERT_EQ(m_screen->Machine().Current(), 4);
  CInsCard* card = m_screen->Card();
  ILXFrame* start = card->ButtonAt(CInsCard::kStartExperience);
  ASSERT_FALSE(Hidden(start));
  // The click's delivery holds the last reference to both: under the
  // address sanitizer any use after the release would show.
  ASSERT_TRUE(sim::uikit::Click(Middle(start)));
  // Checked before the loop runs: the guide ended inside the delivery of the click, not in a later
  // turn.
  EXPECT_EQ(m_owner.closedCalls, 1);
  EXPECT_FALSE(m_owner.screen);
  // The screen, the card and the button may be freed by now, so none of these pointers is used
  // again.
  m_screen = nullptr;
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001e17");
  RunUntilIdle();
}

TEST_F(InstructorScreenTest, AContinuePressDuringASlideIsSwallowed) {
  ShowFirstPage();
  CInsCard* card = m_screen->Card();
  m_screen->OnJump(2);
  EXPECT_TRUE(card->Locked());
  // Counted after the jump, whose own page report is thereby left out. Any new entry would come
  // from the press.
  const size_t before = sim::infohub::ButtonReports().size();
  ASSERT_TRUE(sim::uikit::Click(Middle(card->ButtonAt(CInsCard::kContinue))));
  RunUntilIdle();
  EXPECT_EQ(ReportsSince(before), std::vector<std::string>{}) << "no continue report";
  // The end of the slide unlocks the card. The same button, pressed once more, then does move on
  // to page 3.
  AdvanceAndRun(600);
  EXPECT_FALSE(card->Locked());
  EXPECT_EQ(m_screen->Machine().Current(), 2);
  ASSERT_TRUE(sim::uikit::Click(Middle(card->ButtonAt(CInsCard::kContinue))));
  RunUntilIdle();
  EXPECT_EQ(m_screen->Machine().Current(), 3);
}

}  // namespace
}  // namespace pandrel::test
