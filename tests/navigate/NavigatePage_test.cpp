// The navigation addin and page on a desktop frame: the page built on the
// first switch to screen 4 only, again by a reloaded addin; the shadow's
// place and visibility; the model's changes reaching the children; teardown.
#include "navigate/NavigateAddin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NavigateTestSupport.h"
#include "core/DesktopMetrics.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/SingletonRegistry.h"
#include "frame/DesktopFrame.h"
#include "frame/FrameTestSupport.h"
#include "frame/ScreenMgr.h"
#include "navigate/NavigateMgr.h"

namespace {

using pandrel::test::FakeAddinScope;
using pandrel::test::FakeScreensHaveElements;
using pandrel::test::kDataPath;
using pandrel::test::ScriptedReply;

constexpr int kNavigateKey = 0x10004;
constexpr int kMirrorKey = 0x10001;
constexpr int kAppKey = 0x10002;

// The addin is driven by hand on a running desktop frame. Page() is null until a switch to the
// navigation screen has built the page, so tests switch first and check the pointer before using
// it.
class NavigatePageTest : public pandrel::test::NavigateFixture {
 protected:
  void SetUp() override {
    NavigateFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>(std::vector<AddinSlot>{AddinSlot::Navigate});
    FakeScreensHaveElements() = true;
    Desk_Init();
    RunUntilIdle();
    // The addin is created once the frame has started and its queued work has run.
    m_addin = std::make_unique<CNavigateAddin>();
    ASSERT_TRUE(m_addin->Create());
    ASSERT_EQ(m_addin->ScreenKey(), kNavigateKey);
  }
  // Teardown goes backwards: the addin lets go of its page while the frame still exists, then the
  // frame ends, and the singletons and event handlers go after it.
  void TearDown() override {
    if (m_addin) (void)m_addin->Uninit();
    m_addin.reset();
    Desk_Exit();
    FakeScreensHaveElements() = false;
    SingletonRegistry::Shutdown();
    EventBus::Clear();
    m_fakes.reset();
    NavigateFixture::TearDown();
  }
  static CScreenMgr* Screens() { return Singlton<CDesktopFrame>::Instance()->GetScreenMgr(); }
  static void SwitchTo(int key) {
    Screens()->SwitchToScreen(key, 0);
    // Time is moved on so that the switch has run its course before the test looks at the result.
    AdvanceAndRun(2000);
  }
  static NavigateMgr* Model() { return Singlton<NavigateMgr>::Instance(); }
  // The cast leaves a null pointer null, so the result can be tested directly.
  NavigatePage* Page() const { return static_cast<NavigatePage*>(m_addin->Page()); }
  size_t DataRequests() const { return m_server.RequestsTo(kDataPath).size(); }
  static bool Hidden(ILXFrame* frame) {
    // A call that leaves the value alone reads as visible.
    BOOL hidden = FALSE;
    (void)frame->GetHidden(&hidden);
    return hidden != FALSE;
  }
  static size_t SiteCount() {
    std::vector<uint32_t> ids;
    Model()->GetIconSiteIds(ids);
    return ids.size();
  }

  std::unique_ptr<FakeAddinScope> m_fakes;
  std::unique_ptr<CNavigateAddin> m_addin;
};

TEST_F(NavigatePageTest, TheFirstSwitchBuildsThePageOnceAndAReloadedAddinBuildsANewOne) {
  // Another screen comes first, to show that neither the page nor a request appears before the
  // navigation screen is entered.
  SwitchTo(kMirrorKey);
  EXPECT_EQ(m_addin->Page(), nullptr);
  EXPECT_EQ(DataRequests(), 0u);
  SwitchTo(kNavigateKey);
  ASSERT_NE(Page(), nullptr);
  EXPECT_FALSE(m_addin->WaitsForScreen());
  ASSERT_NE(Page()->SearchBar(), nullptr);
  ASSERT_NE(Page()->IconFrame(), nullptr);
  ASSERT_NE(Page()->TextFrame(), nullptr);
  EXPECT_GT(SiteCount(), 0u);
  ASSERT_TRUE(RunUntil([&] { return DataRequests() == 1; }, 10000));
  // Kept for comparing identity. It is not dereferenced after Uninit.
  INavigatePage* first = m_addin->Page();
  SwitchTo(kMirrorKey);
  SwitchTo(kNavigateKey);
  EXPECT_EQ(m_addin->Page(), first);
  // A second request would arrive late, so pending work runs out before the count is checked.
  RunUntilIdle();
  EXPECT_EQ(DataRequests(), 1u);

  // The frame reloads its screen addins: a new addin, a new page, new data.
  ASSERT_TRUE(m_addin->Uninit());
  // Uninit empties the model as well, so the sites counted further down must come from a fresh
  // load.
  EXPECT_EQ(SiteCount(), 0u);
  m_addin = std::make_unique<CNavigateAddin>();
  ASSERT_TRUE(m_addin->Create());
  // The navigation screen is still the current one, so the test leaves it first to make the next
  // call a real switch.
  SwitchTo(kMirrorKey);
  SwitchTo(kNavigateKey);
  ASSERT_NE(m_addin->Page(), nullptr);
  EXPECT_NE(m_addin->Page(), first);
  EXPECT_GT(SiteCount(), 0u);
  EXPECT_TRUE(RunUntil([&] { return DataRequests() == 2; }, 10000));
}

TEST_F(NavigatePageTest, AnotherKeyOrNoOutPointerLeavesTheHandlerWaiting) {
  ILXFrame* out = nullptr;
  EXPECT_FALSE(m_addin->OnEnterScreen(kAppKey, &out));
  EXPECT_FALSE(m_addin->OnEnterScreen(kNavigateKey, nullptr));
  // A refused call does not use up the handler, which still waits for the right key with a valid
  // out pointer.
  EXPECT_TRUE(m_addin->WaitsForScreen());
  EXPECT_EQ(m_addin->Page(), nullptr);
}

TEST_F(NavigatePageTest, TheShadowIsCentredOnTheWorkArea) {
  struct Row {
    RECT work;
    LONG left;
  };
  // The shadow is 1009 wide and half the spare width goes to its left, rounded toward zero. A
  // width of 1000 gives -9 / 2 = -4, and 1010 gives 1 / 2 = 0. The area from 40 to 1960 is 1920
  // wide: 911 / 2 = 455, plus 40 is 495.
  for (const Row& row : {Row{{0, 0, 1000, 700}, -4}, Row{{0, 0, 1010, 700}, 0}, Row{{40, 0, 1960, 1040}, 495},
                         Row{{0, 0, 1009, 700}, 0}}) {
    SCOPED_TRACE(row.work.right);
    EXPECT_EQ(NavigatePage::ShadowLeft(row.work), row.left);
  }
  SwitchTo(kNavigateKey);
  ASSERT_NE(Page(), nullptr);
  // The event makes the page lay itself out for the work area that is read next.
  FireEventTwoInts(EventId::kWorkAreaChanged, 0, 0);
  const RECT work = GetWorkAreaRect();
  RECT shadow{};
  (void)Page()->Shadow()->GetRect(&shadow);
  EXPECT_EQ(shadow.left, NavigatePage::ShadowLeft(work));
  EXPECT_EQ(shadow.top, work.top + 26);
  EXPECT_EQ(shadow.right - shadow.left, 1009);
  EXPECT_EQ(shadow.bottom, work.bottom - 34);
  ASSERT_NE(Page()->ShadowBody(), nullptr);
  SIZE body{};
  (void)Page()->ShadowBody()->GetSize(&body);
  // For a work area from 0 to 1040, the shadow runs from 26 to 1006, which is 980 high, and the
  // body is 902.
  EXPECT_EQ(body.cy, shadow.bottom - shadow.top - 78);
  RECT panel{};
  (void)Page()->Panel()->GetRect(&panel);
  EXPECT_EQ(panel.left, work.left);
  EXPECT_EQ(panel.bottom, work.bottom);
}

TEST_F(NavigatePageTest, TheShadowShowsWithTheSearchPageAndHidesWhenScreen4IsLeft) {
  SwitchTo(kNavigateKey);
  ASSERT_NE(Page(), nullptr);
  ILXFrame* shadow = Page()->Shadow();
  EXPECT_TRUE(Hidden(shadow));
  // This is the callback the page gets from outside, with the page passed as its context.
  NavigatePage::OnSearchPageShown(true, Page());
  EXPECT_FALSE(Hidden(shadow));
  SwitchTo(kMirrorKey);
  EXPECT_TRUE(Hidden(shadow));
  // The shadow is shown by hand while another screen is current, so the next switch would reveal a
  // page that reacts to switches not involving its own screen.
  NavigatePage::OnSearchPageShown(true, Page());
  SwitchTo(kAppKey);  // between two other screens: as it is
  EXPECT_FALSE(Hidden(shadow));
  NavigatePage::OnSearchPageShown(false, Page());
  EXPECT_TRUE(Hidden(shadow));
}

TEST_F(NavigatePageTest, DataChangesRefreshTheChildren) {
  SwitchTo(kNavigateKey);
  ASSERT_NE(Page(), nullptr);
  auto* icons = static_cast<NGIconFrame*>(Page()->IconFrame());
  const size_t sites = SiteCount();
  EXPECT_EQ(icons->ItemCount(), sites);
  // Clearing the model does not tell the page by itself. The icons change when OnDataChanged
  // arrives with flag 1, while flag 0 leaves the old items although the model is empty.
  Model()->Clear();
  NavigatePage::OnDataChanged(0, Page());
  EXPECT_EQ(icons->ItemCount(), sites);
  NavigatePage::OnDataChanged(1, Page());
  EXPECT_EQ(icons->ItemCount(), 0u);
}

TEST_F(NavigatePageTest, AfterTeardownTheModelIsEmptyAndALateReplyReachesNoPage) {
  // The reply is queued before the switch, because the switch sends the request. It is held so
  // that the teardown happens while the download is still open.
  m_server.Enqueue(kDataPath, [] {
    ScriptedReply reply = ScriptedReply::Json(R"([{"ver":9},{"h":[{"name":"late","url":"http://late.example/"}]},{"m":[]}])");
    reply.hold = true;
    return reply;
  }());
  SwitchTo(kNavigateKey);
  ASSERT_NE(Page(), nullptr);
  // This reference keeps the icon frame alive after the page has dropped it, so its item count can
  // still be read at the end.
  ATL::CComPtr<INGIconFrame> icons(Page()->IconFrame());
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  ASSERT_TRUE(m_addin->Uninit());
  EXPECT_EQ(SiteCount(), 0u);
  EXPECT_EQ(Page()->SearchBar(), nullptr);
  EXPECT_EQ(Page()->IconFrame(), nullptr);
  // The result of the wait below is ignored: whether or not the model takes version 9, the old
  // icon frame must not receive any items.
  m_server.ReleaseHeld();
  (void)RunUntil([&] { return Model()->GetVersion() == 9; }, 3000);
  RunUntilIdle();
  EXPECT_EQ(static_cast<NGIconFrame*>(icons.p)->ItemCount(), 0u);
}

}  // namespace
