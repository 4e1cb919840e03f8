// The navigation search bar on screen 4 of a desktop frame, with the browser
// server stand-in and the suggestion service on the loopback server: the
// debounced lookup, emptying, words placed without a lookup, Enter and the
// button, the page around screen switches, the box's place, teardown.
#include "navigate/NGSearchBar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/TextConv.h"
#include "favorites/CFavoritesCtrl.h"
#include "frame/DesktopFrame.h"
#include "frame/FrameTestSupport.h"
#include "frame/ScreenMgr.h"
#include "navigate/FavoritesButtonSlot.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "uikit/uikit_sim.h"
#include "winapi/rect.h"
#include "winapi/richedit.h"
#include "winapi/window.h"

namespace {

using pandrel::test::FakeAddinScope;
using pandrel::test::FakeScreensHaveElements;
using pandrel::test::ScriptedReply;

// Runs a whole search bar in a floating window on the navigation screen, with simulated time and
// local web replies. A changed edit text starts a debounce; when it ends, the manager looks the
// text up and fills the suggestion box, while Enter loads the search page. The tests move time by
// hand with AdvanceAndRun and wait for network replies with RunUntil. The fixture needs hosts,
// desktop and screen ready before the bar is created, and takes the bar down before the desktop.
constexpr int kNavigateKey = 0x10004;
constexpr int kMirrorKey = 0x10001;

class NGSearchBarTest : public pandrel::test::BrowserFixture {
 public:
  CNGSearchMgr& Mgr() const { return static_cast<NGSearchBar*>(m_bar.p)->Manager(); }

 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    // This switch is shared by the process, so TearDown sets it back.
    FakeScreensHaveElements() = true;
    Desk_Init();
    RunUntilIdle();
    m_web.SetDefault("/navigation/index.html", ScriptedReply::Bytes("<html>page</html>", "text/html"));
    // The default reply names a keyword that no test types and holds no words, so a lookup without
    // a scripted reply brings no suggestions.
    m_web.SetDefault("/index.php", ScriptedReply::Json(R"({"kw":"other","detail":[]})"));
    // Both hosts point at the loopback server before the bar exists, so the requests it makes go
    // there.
    sim::sharedkit::SetString(u"platform:OD_NAVIGATE_MODULE_HOST", Utf8ToWide(m_web.BaseUrl()));
    PointStringAt(u"platform:OD_NAVIGATE_SUGGEST_HOST", m_web, "");
    m_server->SetModuleWebHost(m_web.BaseUrl());
    SwitchTo(kNavigateKey);
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    // This makes the window 1010 by 117, the size the first test expects of the bar.
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{100, 0, 1110, 117}));
    (void)m_window->ShowFloating(TRUE, FALSE);
    ATL::CComObject<NGSearchBar>* made = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<NGSearchBar>::CreateInstance(&made));
    m_bar = made;
    // A bar built whole answers 1.
    ASSERT_EQ(1, m_bar->Create(m_window, 0));
    ASSERT_EQ(S_OK, m_bar->SetOwnerCallback(&NGSearchBarTest::OnOwner, this));
    // This time lets the placement timer fire, so each test starts with the box position already
    // set.
    AdvanceAndRun(50);
  }
  void TearDown() override {
    // The null checks matter because a failed ASSERT in SetUp can leave the window or bar unmade.
    // Uninit is also called here on a bar that a test has already uninitialised, so it must bear a
    // second call.
    if (m_bar) (void)m_bar->Uninit();
    if (m_window) (void)m_window->Destroy();
    m_bar.Release();
    m_window.Release();
    // The bar and the window are released above, while the desktop and its screens still exist;
    // the singletons and the event bus go after the desktop.
    Desk_Exit();
    FakeScreensHaveElements() = false;
    SingletonRegistry::Shutdown();
    EventBus::Clear();
    m_fakes.reset();
    BrowserFixture::TearDown();
  }

  // The callback is a plain function pointer, so the fixture travels as the context and the shown
  // states are kept in order of arrival.
  static void OnOwner(bool shown, void* context) { static_cast<NGSearchBarTest*>(context)->m_owner.push_back(shown); }
  static CScreenMgr* Screens() { return Singlton<CDesktopFrame>::Instance()->GetScreenMgr(); }
  static void SwitchTo(int key) {
    Screens()->SwitchToScreen(key, 0);
    // Two seconds of simulated time let the switch finish before the test looks at the result.
    AdvanceAndRun(2000);
  }
  NGSearchBar* Bar() const { return static_cast<NGSearchBar*>(m_bar.p); }
  // This is null until the first lookup creates the box, so tests check it before use.
  CSmartBox* Box() const { return static_cast<CSmartBox*>(Mgr().SmartBox()); }
  size_t Lookups() const { return m_web.RequestsTo("/index.php").size(); }
  std::u16string EditText() const {
    CZRBSTR text;
    (void)Bar()->Edit()->GetText(&text);
    return text ? std::u16string(text) : u"";
  }
  void Type(const std::u16string& text) {
    // Characters go in one by one as separate changes, each followed by 30 ms. When Type returns,
    // 30 ms of the 100 ms debounce have already passed.
    for (char16_t c : text) {
      (void)Bar()->Edit()->ReplaceSel(std::u16string(1, c).c_str());
      AdvanceAndRun(30);
    }
  }
  // A lookup of text, its reply (words) shown in the box.
  void LookUp(const std::u16string& text, const std::string& words) {
    // The reply echoes the typed text as its keyword. The words are pasted in as raw JSON, so
    // callers pass them with their quotes, such as "ab1","ab2".
    m_web.Enqueue("/index.php",
                  ScriptedReply::Json(R"({"kw":")" + WideToUtf8(text) + R"(","detail":[)" + words + "]}"));
    // The count is taken before typing, so the wait below sees exactly one new request even if
    // earlier ones exist.
    const size_t before = Lookups();
    Type(text);
    AdvanceAndRun(100);
    // The request reaching the server is not enough: the wait also needs the box's service to have
    // nothing in flight, so the reply has been taken in.
    ASSERT_TRUE(RunUntil([&] { return Lookups() == before + 1 && Box() && Box()->Service().InFlight() == 0; }, 10000));
    RunUntilIdle();
  }
  // Enter in the edit: the page searched and loaded.
  void SearchTyped() {
    ASSERT_TRUE(sim::uikit::KeyDown(13));
    (void)sim::uikit::KeyUp(13);
    RunUntilIdle();
    // The page must exist and the server must have no load pending before a test looks at its
    // window.
    ASSERT_TRUE(RunUntil([&] { return Mgr().Page().Created() && m_server->PendingLoads() == 0; }, 10000));
    RunUntilIdle();
  }
  RECT EditFrame() const {
    ATL::CComPtr<ILXFrame> frame;
    RECT rect{};
    // If the frame is not found the rectangle stays empty, and the position checks then fail on
    // their numbers.
    if (Util::GetChildFrame(m_bar, u"searchedit_frame", &frame)) (void)frame->GetScreenRect(&rect);
    return rect;
  }

  std::unique_ptr<FakeAddinScope> m_fakes;
  pandrel::test::LoopbackServer m_web;
  ATL::CComPtr<ILXFloatingWnd> m_window;
  ATL::CComPtr<INGSearchBar> m_bar;
  std::vector<bool> m_owner;
};

TEST_F(NGSearchBarTest, ItIsBuiltWithItsPartsPlacedAndTheFavoritesButton) {
  SIZE size{};
  (void)m_bar->GetSize(&size);
  EXPECT_EQ(size.cx, 1010);
  EXPECT_EQ(size.cy, 117);
  ASSERT_NE(Bar()->Edit(), nullptr);
  // The edit holds plain text painted in the bar's face at 16 points.
  LRESULT mode = 0;
  ASSERT_EQ(S_OK, Bar()->Edit()->SendEditMessage(EM_GETTEXTMODE, 0, 0, &mode));
  EXPECT_EQ(mode, TM_PLAINTEXT);
  CHARFORMATW format{};
  LRESULT mask = 0;
  ASSERT_EQ(S_OK, Bar()->Edit()->SendEditMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format),
                                                 &mask));
  EXPECT_EQ(std::u16string(format.szFaceName), u"微软雅黑");
  // The height is in twips, 20 to a point: 16 * 20 = 320.
  EXPECT_EQ(format.yHeight, 320);
  // The framework's setting 1 is on for the edit and the background frame.
  LONG setting = 0;
  ASSERT_EQ(S_OK, Bar()->Edit()->GetOption(1, &setting));
  EXPECT_EQ(setting, 1);
  ATL::CComPtr<ILXFrame> background;
  ASSERT_TRUE(Util::GetChildFrame(m_bar, u"bkgframe", &background));
  setting = 0;
  ASSERT_EQ(S_OK, background->GetOption(1, &setting));
  EXPECT_EQ(setting, 1);
  RECT place{};
  ASSERT_EQ(S_OK, background->GetRect(&place));
  const RECT expected{0, 28, 1009, 106};
  EXPECT_TRUE(EqualRect(&place, &expected));
  ATL::CComQIPtr<IFavoritesCtrl> favorites(Bar()->FavoritesButton());
  EXPECT_TRUE(favorites);
  // The placement timer gave the box its place under the edit frame.
  const RECT frame = EditFrame();
  // The box starts 2 pixels left of the edit frame and directly at its bottom edge, in screen
  // coordinates.
  EXPECT_EQ(Mgr().BoxPosition().x, frame.left - 2);
  EXPECT_EQ(Mgr().BoxPosition().y, frame.bottom);
  EXPECT_TRUE(m_server->Running());
}

TEST_F(NGSearchBarTest, WithoutTheFavoritesSubsystemTheBarHasNoButton) {
  FavoritesButtonSlot::CreateFunction create = nullptr;
  FavoritesButtonSlot::ClosePanelFunction close = nullptr;
  // This empties the slot and saves its pair in one call. The fixture's own bar already has its
  // button, so a second bar is made to meet the empty slot.
  FavoritesButtonSlot::Set(nullptr, nullptr, &create, &close);
  ATL::CComObject<NGSearchBar>* made = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<NGSearchBar>::CreateInstance(&made));
  ATL::CComPtr<INGSearchBar> bar(made);
  EXPECT_EQ(1, bar->Create(m_window, 0));
  EXPECT_EQ(made->FavoritesButton(), nullptr);
  EXPECT_NE(made->Edit(), nullptr);
  (void)bar->Uninit();
  (void)bar->Destroy();
  // The slot is shared with later tests, so the saved pair goes back.
  FavoritesButtonSlot::Set(create, close);
}

TEST_F(NGSearchBarTest, QuickTypingIsLookedUpOnce100MsAfterTheLastChange) {
  Type(u"abc");
  // The 30 ms from Type and these 69 make 99 since the last key, one short of the debounce; the
  // next step completes the 100.
  AdvanceAndRun(100 - 31);
  EXPECT_EQ(Mgr().SmartBox(), nullptr);
  AdvanceAndRun(1);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->Keyword(), u"abc");
  EXPECT_EQ(Bar()->LastLookedUp(), u"abc");
  ASSERT_TRUE(RunUntil([&] { return Lookups() == 1; }, 10000));
  // Waiting on shows that the earlier letters did not leave lookups of their own behind.
  AdvanceAndRun(500);
  ASSERT_EQ(Lookups(), 1u);
  EXPECT_EQ(m_web.RequestsTo("/index.php")[0].target, "/index.php?st=smartbox&ie=utf-8&w=abc");
}

// Typed as the user types: a click into the edit at its place, then the
// keys; one lookup of the whole text 100 ms after the last key.
TEST_F(NGSearchBarTest, TextTypedIntoTheEditAtItsPlaceIsLookedUp) {
  RECT edit{};
  ASSERT_EQ(S_OK, Bar()->Edit()->GetScreenRect(&edit));
  // The click lands in the middle of the edit and gives it the focus that the typed keys need.
  ASSERT_TRUE(sim::uikit::Click(POINT{(edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2}));
  for (char16_t c : std::u16string(u"xyz")) {
    ASSERT_TRUE(sim::uikit::TypeText(std::u16string(1, c)));
    AdvanceAndRun(30);
  }
  EXPECT_EQ(EditText(), u"xyz");
  AdvanceAndRun(100);
  ASSERT_TRUE(RunUntil([&] { return Lookups() == 1; }, 10000));
  AdvanceAndRun(500);
  EXPECT_EQ(Lookups(), 1u);
  EXPECT_EQ(m_web.RequestsTo("/index.php")[0].target, "/index.php?st=smartbox&ie=utf-8&w=xyz");
}

TEST_F(NGSearchBarTest, ARepliedLookupOpensTheBoxUnderTheEditAndSetsTheQuery) {
  m_web.Enqueue("/index.php", ScriptedReply::Json(R"({"kw":"ab","resid":"r1","recommend":"abx","detail":["ab1"]})"));
  Type(u"ab");
  AdvanceAndRun(100);
  ASSERT_TRUE(RunUntil([&] { return Box() && Box()->Shown(); }, 10000));
  RECT box{};
  (void)Box()->GetRect(&box);
  const RECT frame = EditFrame();
  EXPECT_EQ(box.left, frame.left - 2);
  EXPECT_EQ(box.top, frame.bottom);
  // The recommended word in the reply, not the typed "ab", becomes the query.
  EXPECT_EQ(Mgr().Query(), u"abx");
}

TEST_F(NGSearchBarTest, EmptyingTheEditHidesTheBoxAndThePage) {
  LookUp(u"ab", R"("ab1","ab2")");
  ASSERT_TRUE(Box()->Shown());
  SearchTyped();
  ASSERT_TRUE(IsWindowVisible(Mgr().Page().GetHwnd()));
  // Earlier reports are dropped, so what follows stems from the emptying alone.
  m_owner.clear();
  (void)Bar()->Edit()->SetText(u"");
  AdvanceAndRun(100);
  EXPECT_FALSE(Box()->Shown());
  EXPECT_EQ(Box()->Keyword(), u"");
  EXPECT_FALSE(IsWindowVisible(Mgr().Page().GetHwnd()));
  ASSERT_FALSE(m_owner.empty());
  EXPECT_FALSE(m_owner.back());
  EXPECT_EQ(Bar()->LastLookedUp(), u"");
}

TEST_F(NGSearchBarTest, WordsPlacedInTheEditAreNotLookedUpAgain) {
  LookUp(u"ab", R"("ab1","ab2")");
  struct Row {
    const char* what;
    std::function<void(NGSearchBarTest&)> place;
    std::u16string text;
  };
  // The rows run in order on the same bar and build on each other: the last one places the text
  // that the third has just left in the edit.
  const std::vector<Row> rows = {
      {"an arrow key", [](NGSearchBarTest& t) { (void)t.Mgr().SendKeyToSmartBox(40, u"ab"); }, u"ab1"},
      {"a click", [](NGSearchBarTest& t) { t.Mgr().OnWordSelected(u"ab2", true); }, u"ab2"},
      {"the page's query", [](NGSearchBarTest& t) { t.Mgr().OnQueryChanged(u"from page"); }, u"from page"},
      {"the text it already shows", [](NGSearchBarTest& t) { t.Mgr().OnQueryChanged(u"from page"); }, u"from page"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const size_t before = Lookups();
    row.place(*this);
    EXPECT_EQ(EditText(), row.text);
    // Three debounce periods pass, so a lookup started by the placed word would show up.
    AdvanceAndRun(100 * 3);
    RunUntilIdle();
    EXPECT_EQ(Lookups(), before);
    EXPECT_EQ(Box()->Keyword(), u"ab");
  }
  // The next change the user types is looked up.
  Type(u"z");
  AdvanceAndRun(100);
  // The typed letter is added behind the placed text, and the whole text is looked up, not the
  // letter alone.
  EXPECT_EQ(Box()->Keyword(), u"from pagez");
  // The first of the two requests is the one made by LookUp at the start.
  EXPECT_TRUE(RunUntil([&] { return Lookups() == 2; }, 10000));
}

TEST_F(NGSearchBarTest, EnterReachesTheBoxFirstAndSearchesOnlyAText) {
  LookUp(u"ab", R"("ab1")");
  ASSERT_TRUE(Box()->Shown());
  (void)Bar()->Edit()->SetFocus();
  (void)Bar()->Edit()->SetText(u"");
  AdvanceAndRun(100);
  (void)Box()->ShowFloating(TRUE, TRUE);
  const std::u16string query = Mgr().Query();
  ASSERT_TRUE(sim::uikit::KeyDown(13));
  (void)sim::uikit::KeyUp(13);
  RunUntilIdle();
  EXPECT_FALSE(Box()->Armed());
  EXPECT_FALSE(Box()->Shown());
  // The box was closed by the key, but with no text to search the query keeps its earlier value.
  EXPECT_EQ(Mgr().Query(), query);

  (void)Bar()->Edit()->SetText(u"typed");
  AdvanceAndRun(100);
  SearchTyped();
  EXPECT_EQ(Mgr().Query(), u"typed");
  // The edit still took the key itself: its text is whole.
  EXPECT_EQ(EditText(), u"typed");
}

TEST_F(NGSearchBarTest, LeavingScreen4HidesThePageAndComingBackShowsItWhileItsWindowExists) {
  (void)Bar()->Edit()->SetText(u"q");
  AdvanceAndRun(100);
  SearchTyped();
  const HWND page = Mgr().Page().GetHwnd();
  ASSERT_TRUE(IsWindowVisible(page));
  m_owner.clear();
  SwitchTo(kMirrorKey);
  EXPECT_FALSE(IsWindowVisible(page));
  // The whole list is compared, so leaving must report exactly once, and coming back adds exactly
  // one more.
  EXPECT_EQ(m_owner, std::vector<bool>{false});
  SwitchTo(kNavigateKey);
  EXPECT_TRUE(IsWindowVisible(page));
  EXPECT_EQ(m_owner, (std::vector<bool>{false, true}));

  // The browser goes while the screen is still showing, so the return below finds no window to
  // bring back.
  Mgr().Page().DestroyBrowser();
  RunUntilIdle();
  SwitchTo(kMirrorKey);
  // Cleared after leaving, so the empty list below speaks for the return alone.
  m_owner.clear();
  SwitchTo(kNavigateKey);
  EXPECT_FALSE(Mgr().HasSearchPage());
  EXPECT_TRUE(m_owner.empty());
}

TEST_F(NGSearchBarTest, AWorkAreaChangeMovesTheBoxTwoPixelsLower) {
  const RECT frame = EditFrame();
  // The event carries the new work area's width and height.
  FireEventTwoInts(0x10001, 1920, 1040);
  EXPECT_EQ(Mgr().BoxPosition().x, frame.left - 2);
  // The placement timer had put the box at the frame's bottom; this path adds 2 to it and keeps
  // the same left edge.
  EXPECT_EQ(Mgr().BoxPosition().y, frame.bottom + 2);
  // A box made later stands there.
  LookUp(u"w", R"("w1")");
  RECT box{};
  (void)Box()->GetRect(&box);
  EXPECT_EQ(box.left, frame.left - 2);
  EXPECT_EQ(box.top, frame.bottom + 2);
}

TEST_F(NGSearchBarTest, AfterUninitNothingReachesTheBar) {
  Type(u"a");
  // Only 30 ms have passed since the key, so the debounce is still pending when Uninit runs and
  // has to be cancelled by it.
  ASSERT_EQ(S_OK, m_bar->Uninit());
  // The place is noted after Uninit, as the value that the event and the switches below must leave
  // alone.
  const POINT place = Mgr().BoxPosition();
  AdvanceAndRun(100 * 2);
  FireEventTwoInts(0x10001, 800, 600);
  SwitchTo(kMirrorKey);
  SwitchTo(kNavigateKey);
  RunUntilIdle();
  // No box means the pending lookup did not run, since the first lookup is what creates it.
  EXPECT_EQ(Mgr().SmartBox(), nullptr);
  EXPECT_EQ(Mgr().BoxPosition().x, place.x);
  EXPECT_EQ(Mgr().BoxPosition().y, place.y);
  EXPECT_EQ(Lookups(), 0u);
  EXPECT_TRUE(m_owner.empty());
}

// A layout whose bar lacks a part: the bar answers 0 and does nothing more,
// no sizes, settings, listeners, handlers or timers.
class NGSearchBarWithoutAPartTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The test edits the layout file on disk, so this has to happen before the window and the bar
    // are created from it.
    const auto layout = HostPath(u"C:\\Orvix\\1.0.0\\res\\xtml\\navigatescreen.xml");
    std::ifstream in(layout, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string xml = text.str();
    const size_t at = xml.find("name=\"bkgframe\"");
    // Without this check a layout that no longer has the frame would make the replace below throw.
    ASSERT_NE(at, std::string::npos);
    // The 15 characters are name="bkgframe" with both quotes; the new name may differ in length
    // because replace shifts the rest.
    xml.replace(at, 15, "name=\"elsewhere\"");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read again.
    std::ofstream(layout, std::ios::binary | std::ios::trunc) << xml;
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
  }
  void TearDown() override {
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    PlatformFixture::TearDown();
  }
  ATL::CComPtr<ILXFloatingWnd> m_window;
};

TEST_F(NGSearchBarWithoutAPartTest, TheBarAnswersZeroAndDoesNothingMore) {
  ATL::CComObject<NGSearchBar>* made = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<NGSearchBar>::CreateInstance(&made));
  ATL::CComPtr<INGSearchBar> bar(made);
  // Both 0 and 1 are success codes for an HRESULT, so callers have to compare the value to tell an
  // incomplete bar from a whole one.
  EXPECT_EQ(0, bar->Create(m_window, 0));
  // The edit was found even so, which makes the untouched setting below meaningful.
  ASSERT_NE(made->Edit(), nullptr);
  // It starts at -1, so the 0 must come from GetOption.
  LONG setting = -1;
  ASSERT_EQ(S_OK, made->Edit()->GetOption(1, &setting));
  EXPECT_EQ(setting, 0);
  // No placement timer and no work-area handler: the box has no place.
  AdvanceAndRun(50);
  // On a whole bar this same event moves the box, and 50 ms are enough for the placement timer.
  FireEventTwoInts(0x10001, 1920, 1040);
  EXPECT_EQ(made->Manager().BoxPosition().x, 0);
  EXPECT_EQ(made->Manager().BoxPosition().y, 0);
  (void)bar->Uninit();
  (void)bar->Destroy();
}

}  // namespace
