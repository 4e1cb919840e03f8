// The title bar's search box on the virtual clock: the 300 ms wait after
// typing, the focus report, the one turn-on question, the login, the keys
// for the popup, and its teardown while a timer and a search are pending.
#include "search/SearchCtrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LocalSearchTestSupport.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/TextConv.h"
#include "search/LocalSearchAllWin.h"
#include "search/SearchAddin.h"
#include "sharedkit/ZRBSTR.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/input.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// Drives the search box with simulated mouse and keyboard input and moves the clock by hand, so
// each wait can be tested to the millisecond. Box() builds the control and its window on first
// use, which is why tests store the flags or reset the manager before touching it. What the box
// did is read from the button reports, the popup's state and the list of questions, which a modal
// hook fills in place of a user. TearDown removes the hook and the box before the window, and the
// frame goes last.
class SearchCtrlTest : public LocalSearchFixture {
 protected:
  void SetUp() override {
    LocalSearchFixture::SetUp();
    // The login is finished before the box exists. A login empties the box, so one arriving later
    // would disturb the test's text.
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
    RunUntilIdle();
    // The hook notes where the question appeared and presses nothing. It refers to this fixture,
    // so TearDown must take it out.
    sim::uikit::SetModalHook([this](ILXElement* window) {
      RECT rect{};
      ATL::CComQIPtr<ILXFrame> frame(window);
      if (frame) (void)frame->GetRect(&rect);
      m_questions.push_back(POINT{rect.left, rect.top});
    });
  }
  void TearDown() override {
    sim::uikit::SetModalHook(nullptr);
    DropBox();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    LocalSearchFixture::TearDown();
  }
  // Does nothing when there is no box, so a test may drop it early and TearDown can call this
  // again.
  void DropBox() {
    if (m_box) {
      (void)m_box->Teardown();
      (void)m_box->Destroy();
    }
    m_box.Release();
  }

  // The window begins at x 500 and the box spans 100 to 267 inside it, so on the screen the box
  // runs from 600 to 767 and is 36 high.
  CSearchCtrl& Box() {
    if (!m_box) {
      if (!m_window) {
        EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                               reinterpret_cast<void**>(&m_window)));
        EXPECT_EQ(S_OK, m_window->Create(nullptr, 0));
        EXPECT_EQ(S_OK, m_window->SetRect(RECT{500, 0, 900, 36}));
        EXPECT_EQ(S_OK, m_window->ShowFloating(TRUE, FALSE));
      }
      ATL::CComObject<CSearchCtrl>* made = nullptr;
      // CreateInstance gives an object without a reference; assigning it to m_box takes the first
      // one, which keeps it alive.
      EXPECT_EQ(S_OK, ATL::CComObject<CSearchCtrl>::CreateInstance(&made));
      m_box = made;
      m_ctrl = made;
      EXPECT_EQ(S_OK, m_box->Create(m_window, 0));
      EXPECT_EQ(S_OK, m_box->SetRect(RECT{100, 0, 267, 36}));
      EXPECT_EQ(S_OK, m_box->SetDefaultText());
    }
    return *m_ctrl;
  }
  // Gives the middle of the edit in screen coordinates, and builds the box if it isn't there yet.
  POINT EditPoint() {
    RECT rect{};
    (void)Box().Edit()->GetScreenRect(&rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  size_t Reports(const std::string& id) {
    size_t n = 0;
    for (const std::string& r : sim::infohub::ButtonReports()) n += r == id;
    return n;
  }
  // Null until the box has made its popup, so tests check it before use.
  CSearchWin* Popup() { return static_cast<CSearchWin*>(Box().Popup()); }
  // False for a popup never made as well as for a hidden one; tests that care about the difference
  // check Popup() first.
  bool PopupShown() {
    HWND hwnd = nullptr;
    return Box().Popup() && SUCCEEDED(Box().Popup()->GetWindowHandle(&hwnd)) && hwnd && IsWindowVisible(hwnd);
  }
  std::u16string EditText() {
    CZRBSTR text;
    (void)Box().Edit()->GetText(&text);
    return text.ToString().Str();
  }

  ATL::CComPtr<ILXFloatingWnd> m_window;
  ATL::CComPtr<ISearchCtrl> m_box;
  // A bare pointer to the object m_box owns, for members the interface lacks. Box() sets it anew
  // whenever it builds a box.
  CSearchCtrl* m_ctrl = nullptr;
  std::vector<POINT> m_questions;
};

TEST_F(SearchCtrlTest, TypingWaitsForAPause) {
  // With the first flag at 0 the focus asks no turn-on question, which would get in the way here.
  StoreFlags(0, 0);
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  for (char16_t c : std::u16string(u"abc")) {
    ASSERT_TRUE(sim::uikit::TypeText(std::u16string(1, c)));
    // One millisecond short of the wait. Each letter starts it over, so nothing is reported
    // although 897 ms pass in all; the single millisecond further down completes the last wait.
    AdvanceAndRun(299);
  }
  EXPECT_EQ(Reports("0x8001ca5"), 0u);
  AdvanceAndRun(1);
  EXPECT_EQ(Reports("0x8001ca5"), 1u);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(std::u16string(Popup()->Text().Str()), u"abc");
  EXPECT_TRUE(PopupShown());
  RECT box{};
  ASSERT_EQ(S_OK, Box().GetScreenRect(&box));
  // With the box's right edge at 767 and its bottom at 36, the popup is anchored at 517 and 41.
  EXPECT_EQ(Popup()->Anchor().x, box.right - 250);
  EXPECT_EQ(Popup()->Anchor().y, box.bottom + 5);
  // The timer fires once for a pause and does not repeat.
  AdvanceAndRun(1000);
  EXPECT_EQ(Reports("0x8001ca5"), 1u);

  // Deleting back to empty hides the popup without a report.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(sim::uikit::KeyDown(VK_BACK));
    (void)sim::uikit::KeyUp(VK_BACK);
  }
  ASSERT_EQ(EditText(), u"");
  AdvanceAndRun(300);
  EXPECT_EQ(Reports("0x8001ca5"), 1u);
  EXPECT_FALSE(PopupShown());
}

TEST_F(SearchCtrlTest, ChangesByTheBoxStartNoSearch) {
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  ASSERT_TRUE(sim::uikit::TypeText(u"x"));
  AdvanceAndRun(300);
  // Typing "x" has already reported a search, so later counts are compared with this one and not
  // with zero.
  const size_t searches = Reports("0x8001ca5");
  // Text set by code must not start the wait that typing starts.
  ASSERT_EQ(S_OK, Box().SetText(u"hello"));
  AdvanceAndRun(300);
  EXPECT_EQ(Reports("0x8001ca5"), searches);
  EXPECT_EQ(std::u16string(Popup()->Text().Str()), u"x") << "the popup keeps what it shows";
  RECT clear{};
  // Shown by hand so that the click below has a button to land on.
  ASSERT_EQ(S_OK, Box().ClearButton()->SetHidden(FALSE));
  ASSERT_EQ(S_OK, Box().ClearButton()->GetScreenRect(&clear));
  ASSERT_TRUE(sim::uikit::Click(POINT{(clear.left + clear.right) / 2, (clear.top + clear.bottom) / 2}));
  EXPECT_EQ(EditText(), u"");
  AdvanceAndRun(300);
  EXPECT_EQ(Reports("0x8001ca5"), searches);
}

TEST_F(SearchCtrlTest, FocusReports) {
  StoreFlags(0, 0);
  // A focus given through the box's own method is not counted as the user's. The edit loses the
  // focus before each further step, because only a change of focus can report.
  ASSERT_EQ(S_OK, Box().FocusEdit());
  EXPECT_EQ(Reports("0x8001ca1"), 0u);
  ASSERT_EQ(S_OK, Box().Edit()->KillFocus());
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  EXPECT_EQ(Reports("0x8001ca1"), 1u);
  ASSERT_EQ(S_OK, Box().Edit()->KillFocus());
  ASSERT_EQ(S_OK, Box().Edit()->SetFocus());
  EXPECT_EQ(Reports("0x8001ca1"), 2u) << "a focus by the keyboard is the user's";
}

TEST_F(SearchCtrlTest, TurnOnQuestionOncePerMachine) {
  // Missing flags count as a first use, just as a stored first flag of 1 does.
  StoreFlags(std::nullopt, std::nullopt);
  ASSERT_TRUE(Mgr()->IsFirstUse());
  CZRBSTR hint;
  ASSERT_EQ(S_OK, Box().Edit()->GetHintText(&hint));
  EXPECT_EQ(std::u16string(hint.ToString().Str()), LoadConfigString(u"OD_SEARCH_EDIT_DEFAULTTEXT"));
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  // The question waits 300 ms after the focus, like a search after typing: nothing at 299, one
  // question at 300.
  AdvanceAndRun(299);
  EXPECT_TRUE(m_questions.empty());
  AdvanceAndRun(1);
  ASSERT_EQ(m_questions.size(), 1u);
  RECT box{};
  ASSERT_EQ(S_OK, Box().GetScreenRect(&box));
  EXPECT_EQ(m_questions[0].x, box.right - 300);
  EXPECT_EQ(m_questions[0].y, box.bottom + 5);
  // A second focus must not ask again, even after a much longer wait.
  ASSERT_EQ(S_OK, Box().Edit()->KillFocus());
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  AdvanceAndRun(1000);
  EXPECT_EQ(m_questions.size(), 1u);

  // The popup's turn-on row asks again.
  ASSERT_TRUE(sim::uikit::TypeText(u"q"));
  AdvanceAndRun(300);
  // The row empties the edit at once, but its question comes only after the timer. It is asked
  // although the automatic one has been used up.
  Popup()->OnTurnOnLocalSearch();
  EXPECT_EQ(EditText(), u"");
  AdvanceAndRun(300);
  EXPECT_EQ(m_questions.size(), 2u);
}

// Yes pressed in the question that the first focus asks: searching is on at
// once, and the Alt double press opens every local result without a restart.
TEST_F(SearchCtrlTest, TurnedOnByTheQuestionTheAltDoublePressWorksAtOnce) {
  StoreFlags(1, 0);
  ASSERT_TRUE(sim::winapi::RegisteredHotkeys().empty());
  // Replaces SetUp's recording hook with one that finds the Yes button in the question and clicks
  // its middle.
  sim::uikit::SetModalHook([](ILXElement* window) {
    ATL::CComQIPtr<ILXFrame> yes(sim::uikit::FindElement(window, u"btnyes").p);
    RECT rect{};
    ASSERT_TRUE(yes && SUCCEEDED(yes->GetScreenRect(&rect)));
    ASSERT_TRUE(sim::uikit::Click(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}));
  });
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  AdvanceAndRun(300);
  RunUntilIdle();
  EXPECT_TRUE(Mgr()->IsEnabled());
  // Turning search on registered the hotkey that was missing before the question.
  ASSERT_EQ(sim::winapi::RegisteredHotkeys().size(), 1u);
  EXPECT_TRUE(sim::winapi::PressHotkey(MOD_ALT, 0));
  // The two presses come 200 ms apart, close enough to count as a double press.
  AdvanceAndRun(200);
  EXPECT_TRUE(sim::winapi::PressHotkey(MOD_ALT, 0));
  RunUntilIdle();
  ASSERT_NE(Mgr()->AllWin(), nullptr);
  (void)Mgr()->AllWin()->Destroy();
  // Off and on again through the settings: still the one key.
  Mgr()->SetAllow(false);
  // Had turning off left the key registered, turning on again could leave two.
  Mgr()->SetAllow(true);
  EXPECT_EQ(sim::winapi::RegisteredHotkeys().size(), 1u);
}

TEST_F(SearchCtrlTest, NoQuestionOnAnUnsupportedMachine) {
  sim::winapi::SetDriveType(u'C', DRIVE_REMOVABLE);
  // The manager is dropped so that the next one sees the changed drive type; the box, built
  // afterwards, then takes its other hint text.
  ResetMgr();
  CZRBSTR hint;
  ASSERT_EQ(S_OK, Box().Edit()->GetHintText(&hint));
  EXPECT_EQ(std::u16string(hint.ToString().Str()), LoadConfigString(u"OD_SEARCH_EDIT_DEFAULTTEXT3"));
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  AdvanceAndRun(1000);
  EXPECT_TRUE(m_questions.empty());
}

TEST_F(SearchCtrlTest, LoginEmptiesTheBox) {
  StoreFlags(0, 0);
  ASSERT_EQ(S_OK, Box().SetText(u"abc"));
  // A different account from the one SetUp logged in.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10002);
  RunUntilIdle();
  EXPECT_EQ(EditText(), u"");
  // The full typing wait passes, to show that neither setting nor emptying the text started a
  // search.
  AdvanceAndRun(300);
  ASSERT_NE(Popup(), nullptr) << "made to be hidden";
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(Reports("0x8001ca5"), 0u);
}

TEST_F(SearchCtrlTest, KeysReachAHiddenPopup) {
  StoreFlags(0, 0);
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  ASSERT_TRUE(sim::uikit::TypeText(u"a"));
  AdvanceAndRun(300);
  ASSERT_NE(Popup(), nullptr);
  // Hides the popup without destroying it, so its list can still take keys.
  ASSERT_EQ(S_OK, Popup()->ShowFloating(FALSE, TRUE));
  const int before = Popup()->List().Selection();
  ASSERT_TRUE(sim::uikit::KeyDown(VK_DOWN));
  (void)sim::uikit::KeyUp(VK_DOWN);
  EXPECT_NE(Popup()->List().Selection(), before);
}

// The popup goes away the ways a user expects, and stays for a press on the
// box or on itself.
TEST_F(SearchCtrlTest, PopupHidesWhenTheBoxIsLeft) {
  StoreFlags(0, 0);
  // Worked out at the time of the press, because the popup may not exist yet when the table is
  // built. The point lies 3 pixels above its lower edge.
  auto popupPoint = [this] {
    RECT rect{};
    (void)Popup()->GetScreenRect(&rect);
    return POINT{(rect.left + rect.right) / 2, rect.bottom - 3};
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    bool shown;
  };
  // The window covers 500 to 900 across and the box begins at 600. So (50, 600) misses both, while
  // (520, 18) hits the window to the left of the box.
  const std::vector<Case> cases = {
      {"Escape in the edit",
       [] {
         (void)sim::uikit::KeyDown(VK_ESCAPE);
         (void)sim::uikit::KeyUp(VK_ESCAPE);
       },
       false},
      {"a press on the empty screen", [] { (void)sim::uikit::Click(POINT{50, 600}); }, false},
      {"a press beside the box on its window", [] { (void)sim::uikit::Click(POINT{520, 18}); }, false},
      {"the focus moves on", [this] { (void)Box().Edit()->KillFocus(); }, false},
      {"a screen switch begins", [] { FireEventTwoInts(EventId::kScreenSwitchBegin, 2, 0); }, false},
      {"a press on the edit", [this] { (void)sim::uikit::Click(EditPoint()); }, true},
      {"a press on the popup", [&] { (void)sim::uikit::Click(popupPoint()); }, true},
      {"the focus moves while the pointer is on the popup",
       [&] {
         (void)sim::uikit::MouseMove(popupPoint());
         (void)Box().Edit()->KillFocus();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sim::uikit::Click(EditPoint()));
    // Emptying by code starts no search; the typing after it does, which brings back a popup
    // hidden by the case before.
    ASSERT_EQ(S_OK, Box().SetText(u""));
    ASSERT_TRUE(sim::uikit::TypeText(u"ab"));
    AdvanceAndRun(300);
    ASSERT_TRUE(PopupShown());
    c.act();
    // The clock stands still here, so the popup must go without waiting for a timer.
    RunUntilIdle();
    EXPECT_EQ(PopupShown(), c.shown);
  }
}

// The popup never takes the activation: after a press on it the typing still
// goes into the box.
TEST_F(SearchCtrlTest, TypingGoesOnAfterAPressOnThePopup) {
  StoreFlags(0, 0);
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  ASSERT_TRUE(sim::uikit::TypeText(u"ab"));
  AdvanceAndRun(300);
  ASSERT_TRUE(PopupShown());
  HWND popup = nullptr;
  ASSERT_EQ(S_OK, Popup()->GetWindowHandle(&popup));
  EXPECT_NE(GetActiveWindow(), popup);
  RECT rect{};
  ASSERT_EQ(S_OK, Popup()->GetScreenRect(&rect));
  (void)sim::uikit::Click(POINT{(rect.left + rect.right) / 2, rect.bottom - 3});
  EXPECT_NE(GetActiveWindow(), popup);
  // There is no click on the edit in between: the letter arrives only if the focus never left it.
  ASSERT_TRUE(sim::uikit::TypeText(u"c"));
  EXPECT_EQ(EditText(), u"abc");
}

TEST_F(SearchCtrlTest, DoubleClickSelectsAll) {
  ASSERT_EQ(S_OK, Box().SetText(u"hello world"));
  ASSERT_TRUE(sim::uikit::DoubleClick(EditPoint()));
  // The start values fit neither expected result, so a call that wrote nothing would be noticed.
  LONG start = -2, end = -2;
  ASSERT_EQ(S_OK, Box().Edit()->GetSel(&start, &end));
  EXPECT_EQ(start, 0);
  // All 11 units are selected, not just the word under the pointer.
  EXPECT_EQ(end, 11);
}

TEST_F(SearchCtrlTest, IndexReadySearchesAgain) {
  StoreFlags(0, 1);
  // Set by code, so it starts no search itself. The one report below comes from the index becoming
  // ready, and the box has to exist by then to hear of it.
  ASSERT_EQ(S_OK, Box().SetText(u"report"));
  ASSERT_TRUE(Mgr()->StartService());
  RunUntilIdle();
  EXPECT_EQ(Reports("0x8001ca5"), 1u);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(std::u16string(Popup()->Text().Str()), u"report");
}

TEST_F(SearchCtrlTest, TeardownWithATimerAndASearchPending) {
  (void)Ready();
  ASSERT_TRUE(sim::uikit::Click(EditPoint()));
  ASSERT_TRUE(sim::uikit::TypeText(u"report"));
  AdvanceAndRun(300);
  ASSERT_NE(Popup(), nullptr);
  (void)Box().Edit()->KillFocus();
  Mgr()->SetAllow(true);
  StoreFlags(1, 1);
  // The manager is replaced while the box and its popup live on, so they must work with the new
  // one.
  ResetMgr();
  (void)Ready();
  Popup()->OnTurnOnLocalSearch();  // arms 10020
  ASSERT_TRUE(sim::uikit::TypeText(u"x"));  // arms 0
  ASSERT_TRUE(Popup()->Search(u"report"));  // a search waits for the service
  DropBox();
  // Long enough for both 300 ms timers. If either outlived the box it would fire now, and the
  // turn-on timer would add a question.
  AdvanceAndRun(1000);
  RunUntilIdle();
  EXPECT_TRUE(m_questions.empty());
}

TEST_F(SearchCtrlTest, AddinPutsTheBoxOnTheToolbar) {
  CSearchAddin addin;
  ASSERT_TRUE(addin.Create());
  ASSERT_NE(addin.Box(), nullptr);
  ATL::CComQIPtr<ILXCalcSizeSupporter> size(addin.Box());
  ASSERT_TRUE(size);
  SIZE wanted{};
  ASSERT_EQ(S_OK, size->CalcSize(0, 0, &wanted));
  // The same width the fixture gives its own box, 267 - 100.
  EXPECT_EQ(wanted.cx, 167);
  EXPECT_EQ(size->CalcSize(0, 0, nullptr), E_INVALIDARG);
  // The order is Create, Init, Uninit; the box exists from Create on.
  ASSERT_TRUE(addin.Init());
  ASSERT_TRUE(addin.Uninit());
  // The size pointer above still holds a reference to the box, so this shows that the addin gave
  // up its own pointer.
  EXPECT_EQ(addin.Box(), nullptr);
}

}  // namespace
}  // namespace pandrel::test
