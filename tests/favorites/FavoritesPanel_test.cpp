// The favorites panel and its button: the first load and the showing, the
// placement beside the button, the grips and their limits, the parts that
// resize the panel, the sync display by state, the progress bar, the close
// question, and the button's presses, hiding and closing.
#include "favorites/CFavoritesCtrl.h"

#include <chrono>
#include <thread>

#include "FavoritesTestSupport.h"
#include "core/ComModule.h"
#include "core/EventSenders.h"
#include "winapi/sysmetrics.h"
#include "infohub/infohub_sim.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/cursor_sim.h"
#include "winapi/ini.h"
#include "support/IconTitleFace.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

// Raw strings keep the JSON escape \/ as two characters. The keys 1 to 5 number the nodes: folder
// News (1, open) holds link A (2), folder Mail (3, closed) holds link B (4), and link Top (5) lies
// beside them. Several tests look up node 2 to prove that this tree is loaded, so changing the
// keys breaks them.
constexpr const char* kTree =
    R"([6,{"fd":"收藏夹","Expanded":1,"1":{"fd":"News","Expanded":1,"2":{"nm":"A","uri":"http:\/\/a.example\/","icon":""}},)"
    R"("3":{"fd":"Mail","Expanded":0,"4":{"nm":"B","uri":"http:\/\/b.example\/","icon":""}},)"
    R"("5":{"nm":"Top","uri":"http:\/\/top.example\/","icon":""}},"utf-8"])";
// It lies in the same folder as kFavoritesFile, so writing the tree in SetUp also creates the
// folder that the size file needs.
constexpr const char16_t* kFrameSizeFile =
    u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\Navigate\\user_framesize.ini";

class FavoritesPanelTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    // The tree is on disk before a test makes its panel, so the first load finds it. A test that
    // wants a failed read removes the file again before MakePanel.
    WriteFile(kFavoritesFile, kTree);
  }
  void TearDown() override {
    // The pointer is null when a test made no panel or has already closed and released it.
    // Otherwise the panel is closed, destroyed and released before the base fixture takes down the
    // platform it runs on.
    if (m_panel) {
      (void)m_panel->Close();
      (void)m_panel->Destroy();
    }
    m_panel.Release();
    FavoritesFixture::TearDown();
  }
  // The downcast holds because MakePanel stores nothing but an NGFavoritesFrame in m_panel. It
  // dereferences the pointer, so it needs MakePanel first.
  NGFavoritesFrame& Panel() { return *static_cast<NGFavoritesFrame*>(m_panel.p); }
  // A failed ASSERT in a helper leaves the helper alone, not the test that called it.
  void MakePanel() {
    ATL::CComObject<NGFavoritesFrame>* panel = nullptr;
    ASSERT_TRUE(SUCCEEDED(ATL::CComObject<NGFavoritesFrame>::CreateInstance(&panel)));
    // CreateInstance hands out the object with a reference count of zero; this assignment takes
    // the first reference and so makes m_panel the owner.
    m_panel = panel;
    ASSERT_EQ(m_panel->Create(nullptr, 0), 1);
  }
  // The argument is the total of rebuilds since the panel was made, not a number of further ones:
  // 1 waits for the first load, 2 for the synchronisation after it. A load that fails counts too.
  // The idle run afterwards handles what the completion left in the queue.
  void WaitForLoad(int32_t rebuilds) {
    ASSERT_TRUE(RunUntil([&] { return Panel().RebuildCount() >= rebuilds; }, 20000));
    RunUntilIdle();
  }
  RECT Rect() {
    RECT r{};
    (void)m_panel->GetRect(&r);
    return r;
  }
  // The flag starts as TRUE, so a part that is not found counts as hidden. Only a false result
  // also proves that the part exists.
  bool Hidden(const char16_t* part) {
    CComQIPtr<ILXFrame> frame(Panel().Part(part));
    BOOL hidden = TRUE;
    if (frame) (void)frame->GetHidden(&hidden);
    return hidden != FALSE;
  }
  // A part that is not found, or one with a null text, gives an empty string, so a comparison with
  // a real wording fails instead of crashing.
  std::u16string TextOf(const char16_t* part) {
    CComQIPtr<ILXControl> control(Panel().Part(part));
    CComBSTR text;
    if (control) (void)control->GetText(&text);
    return text.m_str ? std::u16string(text.m_str) : std::u16string();
  }
  // The point is in screen coordinates, which is what the simulated mouse takes.
  POINT Middle(ILXFrame* frame) {
    RECT r{};
    (void)frame->GetScreenRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // This is the owning reference. A test that destroys the panel itself must also release this
  // pointer, or TearDown closes and destroys the panel a second time.
  CComPtr<INGFavoritesFrame> m_panel;
};

// The step function is static and needs no panel, so this test runs without the fixture.
TEST(FavoritesSyncStateTest, TheStateMovesByTheTable) {
  using S = FavoritesSyncState;
  using R = FavoritesState;
  // The order here is the column order of Row::next. Empty fills the last column and stands for
  // every result without a column of its own.
  const R rs[] = {R::FromFile, R::FromBrowser, R::BrowserEmpty, R::Empty};
  struct Row {
    S s;
    // The same result leads to different states depending on the row. FileRead with Empty gives
    // SyncFailed, and SyncFailed with FromFile gives FileRead again, which is the way back to the
    // loaded data. After FileFailed the results lead to the Import states instead of the Sync
    // ones.
    S next[4];  // for r = 257, 258, 129, any other
  } rows[] = {
      {S::Nothing, {S::FileRead, S::FileFailed, S::FileFailed, S::FileFailed}},
      {S::FileRead, {S::SyncFailed, S::Synced, S::SyncFoundNothing, S::SyncFailed}},
      {S::Synced, {S::SyncFailed, S::Synced, S::SyncFoundNothing, S::SyncFailed}},
      {S::Imported, {S::SyncFailed, S::Synced, S::SyncFoundNothing, S::SyncFailed}},
      {S::SyncFoundNothing, {S::FileRead, S::Synced, S::SyncFoundNothing, S::SyncFailed}},
      {S::SyncFailed, {S::FileRead, S::Synced, S::SyncFoundNothing, S::SyncFailed}},
      {S::FileFailed, {S::ImportFailed, S::Imported, S::ImportFoundNothing, S::ImportFailed}},
      {S::ImportFailed, {S::ImportFailed, S::Imported, S::ImportFoundNothing, S::ImportFailed}},
      {S::ImportFoundNothing, {S::ImportFailed, S::Imported, S::ImportFoundNothing, S::ImportFailed}},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::to_string(static_cast<int>(row.s)) + " r " + std::to_string(static_cast<int>(rs[i])));
      EXPECT_EQ(NGFavoritesFrame::NextSyncState(row.s, rs[i]), row.next[i]);
    }
  }
  // BrowserMissing has no column, so it must act like the last one: from Nothing it leads to
  // FileFailed, as Empty does.
  EXPECT_EQ(NGFavoritesFrame::NextSyncState(S::Nothing, R::BrowserMissing), S::FileFailed);
  EXPECT_EQ(std::u16string(NGFavoritesFrame::SyncButtonText(S::SyncFailed)), u"点击重新同步收藏夹");
  EXPECT_EQ(std::u16string(NGFavoritesFrame::SyncButtonText(S::FileFailed)), u"导入IE浏览器收藏夹");
  EXPECT_EQ(std::u16string(NGFavoritesFrame::SyncStateText(S::ImportFoundNothing)), u"浏览器中没有收藏");
}

TEST(FavoritesClassesTest, ThePanelAndTheButtonAreServedByTheirClassIds) {
  for (const CLSID& clsid : {CLSID_NGFavoritesFrame, CLSID_CFavoritesCtrl}) {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_TRUE(factory);
  }
  // A null out pointer is answered with false rather than written through.
  EXPECT_FALSE(CreateFavoritesCtrlObject(nullptr));
}

// The expected widths follow w * (0.1 + 0.9 * done / total), rounded. For 1 of 2 at 200 that is 20
// + 90 = 110. A total of 0 counts as 1: 0 of 0 at 208 gives 20.8, so 21, and 3 of 0 gives 20.8 +
// 561.6, so 582. The result is not capped at w.
TEST(FavoritesProgressTest, TheBarGrowsFromATenthToTheWholeIndicator) {
  struct Row {
    uint32_t done, total;
    LONG w, width;
  } rows[] = {{0, 1, 200, 20}, {1, 2, 200, 110}, {2, 2, 200, 200}, {0, 0, 208, 21}, {3, 0, 208, 582}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.done) + "/" + std::to_string(row.total));
    EXPECT_EQ(NGFavoritesFrame::ProgressWidth(row.done, row.total, row.w), row.width);
  }
}

TEST_F(FavoritesPanelTest, TheFirstLoadShowsThePanelWithTheFileReadAndItsStoredSize) {
  // The size must be in the file before the panel exists, since nothing later in the test prompts
  // the panel to read it again.
  WritePrivateProfileStringW(u"OrvixFavoritesManager", u"FrameSize", u"300,500", kFrameSizeFile);
  MakePanel();
  BOOL visible = TRUE;
  (void)m_panel->IsVisible(&visible);
  EXPECT_FALSE(visible);
  (void)m_panel->Show();  // before the first completion: nothing
  (void)m_panel->IsVisible(&visible);
  EXPECT_FALSE(visible);
  // Kept to show which corner stays put: the stored size is applied with the top right corner
  // fixed, so only the left and bottom edges may differ afterwards.
  const RECT before = Rect();
  WaitForLoad(1);
  (void)m_panel->IsVisible(&visible);
  EXPECT_TRUE(visible);
  EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::FileRead);
  EXPECT_EQ(TextOf(u"wordingForSyncOK"), u"载入成功");
  EXPECT_EQ(TextOf(u"synchronizeWithIE"), u"同步IE浏览器收藏夹");
  EXPECT_FALSE(Hidden(u"contentframe"));
  EXPECT_TRUE(Hidden(u"loadingIndicator"));
  EXPECT_FALSE(Hidden(u"syncButtonLine"));
  // Once the load has been completed, the panel no longer holds a loader.
  EXPECT_FALSE(Panel().LoaderRecorded());
  const RECT after = Rect();
  EXPECT_EQ(after.right - after.left, 300);
  EXPECT_EQ(after.bottom - after.top, 500);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.top, before.top);
  ASSERT_NE(Panel().Tree().Model()->Find(2), nullptr);
}

TEST_F(FavoritesPanelTest, AStoredSizeOutsideTheLimitsIsIgnored) {
  // In "219,500" only the width is out of range and in "300,801" only the height, so one bad
  // number is enough to reject the pair. The panel then takes 250 x 400.
  for (const char16_t* value : {u"0,0", u"219,500", u"300,801", u"x"}) {
    // The trace is the first character alone, narrowed to char: 0, 2, 3 and x, which is enough to
    // tell the four values apart.
    SCOPED_TRACE(std::string(value, value + 1));
    WritePrivateProfileStringW(u"OrvixFavoritesManager", u"FrameSize", value, kFrameSizeFile);
    MakePanel();
    WaitForLoad(1);
    const RECT r = Rect();
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 400);
    (void)m_panel->Close();
    (void)m_panel->Destroy();
    // Each value needs a fresh panel. Releasing here also leaves the pointer null for TearDown
    // after the last round.
    m_panel.Release();
  }
}

TEST_F(FavoritesPanelTest, PlaceBesidePutsTheRightEdge52PixelsRightOfTheAnchorsCentre) {
  MakePanel();
  WaitForLoad(1);
  const RECT start = Rect();
  (void)m_panel->PlaceBeside(nullptr);
  const RECT same = Rect();
  EXPECT_TRUE(EqualRect(&start, &same));
  CComPtr<ILXFloatingWnd> anchorWindow;
  ASSERT_TRUE(SUCCEEDED(Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                               reinterpret_cast<void**>(&anchorWindow))));
  (void)anchorWindow->Create(nullptr, 0);
  struct Row {
    RECT anchor;
    // The centre comes from integer division, which cuts towards zero: (500 + 601) / 2 is 550, so
    // the right edge is 602 and the left one 352. For the second anchor (-9 + 0) / 2 is -4, where
    // rounding down would give -5 and put the panel one pixel too far left. The top is the
    // anchor's bottom.
    LONG left, top;
  } rows[] = {{{500, 40, 601, 72}, 550 + 52 - 250, 72}, {{-9, 0, 0, 10}, -4 + 52 - 250, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.anchor.left);
    (void)anchorWindow->SetRect(row.anchor);
    (void)m_panel->PlaceBeside(anchorWindow);
    const RECT r = Rect();
    EXPECT_EQ(r.left, row.left);
    EXPECT_EQ(r.top, row.top);
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 400);
  }
  (void)anchorWindow->Destroy();
}

TEST_F(FavoritesPanelTest, GripDragsStayWithinTheLimitsAndMoveOnlyTheLeftAndBottomEdges) {
  MakePanel();
  WaitForLoad(1);
  (void)m_panel->SetRect(RECT{500, 100, 800, 700});  // 300 x 600
  RunUntilIdle();
  struct Row {
    const char* name;
    // Grip 0 is the corner and moves both edges, 1 is the left edge and 2 the bottom edge. The
    // single-edge rows also move across their axis, such as (-500, 300) on the left edge, to show
    // that the height stays 600.
    int grip;
    POINT move;  // from the grip's middle
    // The excluded right and bottom edges cost one pixel each: the narrowest width reached is 221
    // and the greatest height 799. The left and top edges of the clip belong to it, so the width
    // reaches a full 400 and the height goes down to exactly 400.
    LONG width, height;
  } rows[] = {
      // The clip rectangle leaves out its right and bottom edges, as on Windows.
      {"corner out", 0, {-500, 500}, 400, 799},  {"corner in", 0, {500, -500}, 221, 400},
      {"corner a bit", 0, {-20, 30}, 320, 630},  {"left edge out", 1, {-500, 300}, 400, 600},
      {"left edge in", 1, {60, 0}, 240, 600},    {"bottom edge out", 2, {-300, 500}, 300, 799},
      {"bottom edge in", 2, {0, -90}, 300, 510},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    (void)m_panel->SetRect(RECT{500, 100, 800, 700});
    // The grips move with the panel, so the layout settles before the grip's middle is taken.
    RunUntilIdle();
    const POINT from = Middle(Panel().Grip(row.grip));
    sim::uikit::LeftDown(from);
    RECT clip{};
    // The cursor is confined only while a drag runs. Stopping here tells a drag that never began
    // from one that ended at the wrong size.
    ASSERT_TRUE(sim::cursor::ClipRect(&clip));
    // Two moves show that the size follows the distance from the start and does not add up the
    // steps. For "corner a bit" the pointer goes to -10 and then -20; the width must be 320, not
    // 330.
    sim::uikit::MouseMove(POINT{from.x + row.move.x / 2, from.y + row.move.y / 2});
    sim::uikit::MouseMove(POINT{from.x + row.move.x, from.y + row.move.y});
    sim::uikit::LeftUp(POINT{from.x + row.move.x, from.y + row.move.y});
    EXPECT_FALSE(sim::cursor::ClipRect(nullptr));
    const RECT r = Rect();
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, row.width);
    EXPECT_EQ(r.bottom - r.top, row.height);
  }
}

TEST_F(FavoritesPanelTest, NoDragWhileTheContentIsHidden) {
  MakePanel();
  WaitForLoad(1);
  // The content frame is the condition for a drag: with it hidden, a press on the corner grip must
  // neither confine the cursor nor move an edge.
  CComQIPtr<ILXFrame> content(Panel().Part(u"contentframe"));
  (void)content->SetHidden(TRUE);
  const RECT before = Rect();
  const POINT from = Middle(Panel().Grip(0));
  sim::uikit::LeftDown(from);
  EXPECT_FALSE(sim::cursor::ClipRect(nullptr));
  sim::uikit::MouseMove(POINT{from.x - 50, from.y + 50});
  sim::uikit::LeftUp(POINT{from.x - 50, from.y + 50});
  const RECT after = Rect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
}

TEST_F(FavoritesPanelTest, ResizingPartsChangeThePanelsHeightByTheirHeightAndMargins) {
  MakePanel();
  WaitForLoad(1);
  for (const char16_t* name : {u"syncFail", u"useOldDataBtnLine"}) {
    SCOPED_TRACE(std::string(name, name + 4));
    CComQIPtr<ILXFrame> part(Panel().Part(name));
    SIZE size{};
    RECT margins{};
    (void)part->GetSize(&size);
    (void)part->GetMargins(&margins);
    // Both margins belong to the step because the part takes up that room too when it is shown.
    const LONG step = size.cy + margins.top + margins.bottom;
    const RECT before = Rect();
    (void)part->SetHidden(FALSE);
    EXPECT_EQ(Rect().bottom - Rect().top, before.bottom - before.top + step);
    (void)part->SetHidden(TRUE);
    EXPECT_EQ(Rect().bottom - Rect().top, before.bottom - before.top);
    EXPECT_EQ(Rect().right - Rect().left, before.right - before.left);
  }
}

TEST_F(FavoritesPanelTest, TheWorkAreaRuleKeepsTheBottomAboveTheWorkAreasBottom) {
  MakePanel();
  WaitForLoad(1);
  RECT area{};
  // The rectangles are built from the actual work area, so the test does not depend on a screen
  // size.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  (void)m_panel->SetRect(RECT{100, area.bottom - 200, 350, area.bottom + 200});
  FireEventTwoInts(0x10001, 0, 0);
  // The panel hung 200 pixels over the edge; its bottom is pulled up to 3 pixels above the end of
  // the work area.
  EXPECT_EQ(Rect().bottom, area.bottom - 3);
  (void)m_panel->SetRect(RECT{100, area.bottom + 50, 350, area.bottom + 450});
  FireEventTwoInts(0x10001, 0, 0);
  // Here the top starts 50 pixels below the work area, so a bottom at -3 would lie above the top.
  // The bottom stops at 51 instead, one pixel below that top.
  EXPECT_EQ(Rect().bottom, area.bottom + 51);
}

TEST_F(FavoritesPanelTest, TheCloseQuestionIsRefusedUntilClose) {
  MakePanel();
  WaitForLoad(1);
  HWND hwnd = nullptr;
  ASSERT_EQ(m_panel->GetWindowHandle(&hwnd), S_OK);
  // SendMessageW returns after the window has handled the message, so the refusal can be checked
  // at once without running the queue.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  BOOL created = FALSE;
  (void)m_panel->IsCreated(&created);
  EXPECT_TRUE(created);
  (void)m_panel->Close();  // INGFavoritesFrame::Close
  // It starts at -1 so that a failed read of the attribute cannot pass for the expected 0.
  LONG flag = -1;
  (void)m_panel->GetAttributeInt(u"bCancelClose", &flag);
  EXPECT_EQ(flag, 0);
}

TEST_F(FavoritesPanelTest, AFailedFileReadStillShowsThePanelWithTheImportOffer) {
  fs::remove(HostPath(kFavoritesFile));
  MakePanel();
  WaitForLoad(1);
  EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::FileFailed);
  EXPECT_EQ(TextOf(u"wordingForSyncFailure"), u"载入失败");
  EXPECT_EQ(TextOf(u"synchronizeWithIE"), u"导入IE浏览器收藏夹");
  EXPECT_FALSE(Hidden(u"syncButtonLine"));
  // Nothing was loaded before, so there is no old data to offer.
  EXPECT_TRUE(Hidden(u"useOldDataBtnLine"));
}

// The button paints no text itself: its caption says what a press does,
// before, during and after a synchronisation that the pointer starts.
TEST_F(FavoritesPanelTest, TheSyncButtonsCaptionFollowsItsTextThroughAPressedSynchronisation) {
  // Without the folder the synchronisation ends in SyncFailed. An empty folder, which the fixture
  // otherwise provides, ends in SyncFoundNothing. The favorites file lies elsewhere, so the first
  // load still succeeds.
  fs::remove_all(HostPath(kFavoritesFolder));
  MakePanel();
  WaitForLoad(1);
  EXPECT_EQ(TextOf(u"synchronizeWithIE_caption"), u"同步IE浏览器收藏夹");
  CComQIPtr<ILXFrame> caption(Panel().Part(u"synchronizeWithIE_caption"));
  ASSERT_TRUE(caption);
  // The click goes to the caption, not to the bare button, and must still start the
  // synchronisation.
  ASSERT_TRUE(sim::uikit::Click(Middle(caption)));
  ASSERT_TRUE(Panel().LoaderRecorded());
  // The loader's start message alone, taken from the queue as it comes: the
  // button now cancels.
  MSG message{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The filter names one message, so the completion stays in the queue. Running the whole queue
  // here could finish the load before the cancel wording is checked.
  while (!PeekMessageW(&message, Panel().MessageWindow(), kFavoritesLoadStartMsg, kFavoritesLoadStartMsg, PM_REMOVE)) {
    // Without the deadline a loader that never starts would keep this loop running for ever.
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  (void)DispatchMessageW(&message);
  EXPECT_EQ(TextOf(u"synchronizeWithIE_caption"), u"取消同步");
  WaitForLoad(2);
  EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::SyncFailed);
  EXPECT_EQ(TextOf(u"synchronizeWithIE_caption"), u"点击重新同步收藏夹");
  EXPECT_EQ(TextOf(u"synchronizeWithIE_caption"), TextOf(u"synchronizeWithIE"));
  EXPECT_FALSE(Hidden(u"syncFail"));
  EXPECT_FALSE(Hidden(u"useOldDataBtnLine"));
}

TEST_F(FavoritesPanelTest, ASyncOverLoadedDataFadesTheOkLineAfter5333Ms) {
  // One link in the browser folder makes the synchronisation end in Synced; with none it would
  // find nothing.
  WriteLink(u"Site.url", u"http://site.example/");
  MakePanel();
  WaitForLoad(1);
  CComQIPtr<ILXControl> sync(Panel().Part(u"synchronizeWithIE"));
  CComQIPtr<ILXEventSupporter>(sync)->FireEvent(LXE_CLICK, nullptr);
  WaitForLoad(2);
  EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::Synced);
  EXPECT_FALSE(Hidden(u"syncOK"));
  EXPECT_TRUE(Hidden(u"syncButtonLine"));
  // 5000 is short of 5333 and the line still stands; the next 2000 bring the total to 7000, past
  // it. The two lines then change places.
  AdvanceAndRun(5000);
  EXPECT_FALSE(Hidden(u"syncOK"));
  AdvanceAndRun(2000);
  EXPECT_TRUE(Hidden(u"syncOK"));
  EXPECT_FALSE(Hidden(u"syncButtonLine"));
}

TEST_F(FavoritesPanelTest, Event481StopsTheFadeAndBringsBackTheSyncLine) {
  WriteLink(u"Site.url", u"http://site.example/");
  MakePanel();
  WaitForLoad(1);
  CComQIPtr<ILXEventSupporter> sync(Panel().Part(u"synchronizeWithIE"));
  sync->FireEvent(LXE_CLICK, nullptr);
  WaitForLoad(2);
  ASSERT_FALSE(Hidden(u"syncOK"));
  // The event goes to the panel itself. The exchange of the two lines is checked right away,
  // before the clock moves.
  CComQIPtr<ILXEventSupporter>(m_panel)->FireEvent(LXE_FLOATING_HIDDEN, nullptr);
  EXPECT_TRUE(Hidden(u"syncOK"));
  EXPECT_FALSE(Hidden(u"syncButtonLine"));
  // 8000 is beyond the time of the fade, so a timer left running would have had its chance to
  // change the lines again.
  AdvanceAndRun(8000);
  EXPECT_FALSE(Hidden(u"syncButtonLine"));
}

TEST_F(FavoritesPanelTest, TheUseOldDataButtonBringsTheLoadedDataBack) {
  // The browser has nothing: the synchronisation over loaded data fails and
  // keeps the loaded data as the backup.
  MakePanel();
  WaitForLoad(1);
  CComQIPtr<ILXEventSupporter> sync(Panel().Part(u"synchronizeWithIE"));
  sync->FireEvent(LXE_CLICK, nullptr);
  WaitForLoad(2);
  EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::SyncFoundNothing);
  EXPECT_FALSE(Hidden(u"useOldDataBtnLine"));
  EXPECT_FALSE(Hidden(u"syncFail"));
  CComQIPtr<ILXEventSupporter> useOld(Panel().Part(u"useOldBtn"));
  // The old data comes back within the click: no loader runs, so there is no wait before the
  // checks.
  useOld->FireEvent(LXE_CLICK, nullptr);
  EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::FileRead);
  EXPECT_EQ(TextOf(u"wordingForSyncOK"), u"载入成功");
  EXPECT_TRUE(Hidden(u"useOldDataBtnLine"));
  EXPECT_NE(Panel().Tree().Model()->Find(2), nullptr);
}

TEST_F(FavoritesPanelTest, ASyncPressDuringALoadCancelsItAndStartsNothing) {
  // Many links keep the loader busy, so that the second press is likely to find it still walking.
  // The end of the test allows for the other case.
  for (int i = 0; i < 400; ++i) WriteLink(u"S" + Utf8ToWide(std::to_string(i)) + u".url", u"http://s.example/");
  MakePanel();
  WaitForLoad(1);
  const size_t reportsBefore = sim::infohub::ButtonReports().size();
  CComQIPtr<ILXEventSupporter> sync(Panel().Part(u"synchronizeWithIE"));
  sync->FireEvent(LXE_CLICK, nullptr);  // starts the synchronisation
  ASSERT_TRUE(Panel().LoaderRecorded());
  // No message is handled between the two presses, so the panel still holds its loader even if the
  // walk is already over, and this press counts as a cancel.
  sync->FireEvent(LXE_CLICK, nullptr);  // cancels it: the loader is joined
  const auto reports = sim::infohub::ButtonReports();
  ASSERT_EQ(reports.size(), reportsBefore + 2);
  EXPECT_EQ(reports[reportsBefore], "0x8001e0b");
  EXPECT_EQ(reports[reportsBefore + 1], "0x8001e0e");
  WaitForLoad(2);
  AdvanceAndRun(100);
  // The cancelled load still completes and counts as the second rebuild. A count of 3 would mean
  // that the second press had started another load.
  EXPECT_EQ(Panel().RebuildCount(), 2);
  EXPECT_FALSE(Panel().LoaderRecorded());
  // The outcome depends on timing: a walk that ended before the cancel leaves a different state,
  // and then these checks do not apply.
  if (Panel().Manager().GetState() == FavoritesState::Empty) {
    // Cancelled before the walk ended: the loaded data are the backup.
    EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::SyncFailed);
    EXPECT_EQ(TextOf(u"synchronizeWithIE"), u"点击重新同步收藏夹");
    EXPECT_FALSE(Hidden(u"useOldDataBtnLine"));
    // A cancel offers the old data but, unlike a real failure, does not show the failure line.
    EXPECT_TRUE(Hidden(u"syncFail"));
    CComQIPtr<ILXEventSupporter>(Panel().Part(u"useOldBtn"))->FireEvent(LXE_CLICK, nullptr);
    EXPECT_EQ(Panel().SyncState(), FavoritesSyncState::FileRead);
  }
}

// ---------------------------------------------------------------------------
// The button

class FavoritesButtonTest : public FavoritesPanelTest {
 protected:
  void SetUp() override {
    FavoritesPanelTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                                 reinterpret_cast<void**>(&m_host))));
    (void)m_host->Create(nullptr, 0);
    (void)m_host->SetRect(RECT{600, 20, 900, 80});
    (void)m_host->ShowFloating(TRUE, FALSE);
    ASSERT_TRUE(CreateFavoritesCtrlObject(&m_button));
    ASSERT_EQ(m_button->Create(m_host, 0), S_OK);
    (void)m_button->SetRect(RECT{10, 10, 106, 42});
  }
  void TearDown() override {
    // The button's panel goes first, along with any loader still running, while the button and its
    // host window still exist.
    if (m_button) (void)m_button->ClosePanel();
    m_button.Release();
    if (m_host) (void)m_host->Destroy();
    m_host.Release();
    FavoritesPanelTest::TearDown();
  }
  // Holds the class that CreateFavoritesCtrlObject makes. In these tests the panel belongs to the
  // button and m_panel stays null, so use Button().Panel() and not Panel().
  CFavoritesCtrl& Button() { return *static_cast<CFavoritesCtrl*>(m_button.p); }
  POINT ButtonPoint() {
    RECT r{};
    (void)m_button->GetScreenRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Counts the reports of the button's own presses and passes over others, such as those of the
  // synchronise button.
  size_t Reports() {
    size_t n = 0;
    for (const auto& report : sim::infohub::ButtonReports()) n += report == "0x8001e07" ? 1 : 0;
    return n;
  }
  CComPtr<ILXFloatingWnd> m_host;
  CComPtr<IFavoritesCtrl> m_button;
};

TEST_F(FavoritesButtonTest, TheCaptionIsLowerAndSmallerUnlessTheIconTitleFaceIsSimSun) {
  struct Row {
    const char* name;
    std::u16string face;
    DWORD major;
    LONG top;
    int size;
  };
  const Row rows[] = {
      {"SimSun", u"SimSun", 6, 4, 20},
      {"SimSun by its Chinese name", u"宋体", 6, 4, 20},
      {"YaHei", u"Microsoft YaHei", 6, 10, 12},
      {"SimSun before Vista counts as not SimSun", u"SimSun", 5, 10, 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetIconTitleFace(row.face, row.major);
    // Each row makes its own button after setting the face; the one from SetUp was created before.
    CComPtr<IFavoritesCtrl> button;
    ASSERT_TRUE(CreateFavoritesCtrlObject(&button));
    ASSERT_EQ(button->Create(m_host, 0), S_OK);
    auto& made = *static_cast<CFavoritesCtrl*>(button.p);
    EXPECT_EQ(made.CaptionRect().left, 35);
    EXPECT_EQ(made.CaptionRect().top, row.top);
    EXPECT_EQ(made.CaptionFontSize(), row.size);
    (void)button->Destroy();
  }
}

// The caption is white over the dark plate, its shadow below: the plate
// is drawn beneath the caption, never laid over it.
TEST_F(FavoritesButtonTest, TheCaptionIsWhiteWithItsShadowOverThePlate) {
  SetIconTitleFace(u"Microsoft YaHei", 6);
  CComPtr<IFavoritesCtrl> button;
  ASSERT_TRUE(CreateFavoritesCtrlObject(&button));
  ASSERT_EQ(button->Create(m_host, 0), S_OK);
  (void)button->SetRect(RECT{120, 10, 216, 42});
  RECT screen{};
  (void)button->GetScreenRect(&screen);
  HCANVAS canvas = sim::uikit::ComposeScreenArea(screen);
  ASSERT_NE(canvas, nullptr);
  // A point near the lower right corner of the 96 x 32 button, below the caption's line, gives the
  // bare plate as the reference.
  const uint32_t plate = sim::pixmill::CanvasPixel(canvas, 90, 28);
  // Green counts double and red and blue the same, so the result does not depend on the order of
  // those two. It runs from 0 to 255.
  auto luma = [](uint32_t p) { return (((p >> 16) & 0xFF) + 2 * ((p >> 8) & 0xFF) + (p & 0xFF)) / 4; };
  int white = 0;
  int shadow = 0;
  for (int y = 4; y < 30; ++y) {
    for (int x = 35; x < 94; ++x) {
      const uint32_t p = sim::pixmill::CanvasPixel(canvas, x, y);
      if (luma(p) >= 0xC8) ++white;
      // A margin of 24 keeps small variations of the plate from counting as shadow.
      if (luma(p) + 24 < luma(plate)) ++shadow;
    }
  }
  (void)DeleteCanvas(canvas);
  // Laid under a plate of alpha 112 the caption's core would stay below 0xA8.
  EXPECT_GE(white, 10) << "the caption is dimmed";
  EXPECT_GE(shadow, 8) << "the caption has no shadow";
  (void)button->Destroy();
}

TEST_F(FavoritesButtonTest, APressWhileThePanelIsOpenHidesItAndTheNextReopensIt) {
  // Closing without a panel is a success, which TearDown relies on in tests that never press the
  // button.
  EXPECT_EQ(m_button->ClosePanel(), S_OK);  // no panel yet
  sim::uikit::LeftDown(ButtonPoint());
  sim::uikit::LeftUp(ButtonPoint());
  ASSERT_NE(Button().Panel(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return Button().Panel()->RebuildCount() >= 1; }, 20000));
  RunUntilIdle();
  EXPECT_EQ(Reports(), 1u);
  // The first load showed the panel; a press on the button while it is open
  // hides it (it loses activation) and is swallowed.
  CComQIPtr<ILXFrame> panel(static_cast<INGFavoritesFrame*>(Button().Panel()));
  BOOL visible = FALSE;
  (void)panel->IsVisible(&visible);
  ASSERT_TRUE(visible);
  sim::uikit::LeftDown(ButtonPoint());
  // The press takes the activation from the panel, which hides itself and sets this flag. The
  // release then sees the flag and does not reopen the panel at once.
  EXPECT_TRUE(Button().JustHidden());
  sim::uikit::LeftUp(ButtonPoint());
  (void)panel->IsVisible(&visible);
  EXPECT_FALSE(visible);
  EXPECT_EQ(Reports(), 2u);
  RunUntilIdle();  // timer 0x8000
  // The flag must be gone by now, or the next press would be swallowed as well.
  EXPECT_FALSE(Button().JustHidden());

  // The next press reopens it beside the button.
  sim::uikit::Click(ButtonPoint());
  EXPECT_EQ(Reports(), 3u);
  (void)panel->IsVisible(&visible);
  EXPECT_TRUE(visible);
  RECT r{};
  (void)panel->GetRect(&r);
  RECT button{};
  (void)m_button->GetScreenRect(&button);
  EXPECT_EQ(r.top, button.bottom);
  // Half the button's width is 48, so the panel ends 4 pixels to the right of the button.
  EXPECT_EQ(r.right, (button.left + button.right) / 2 + 52);

  // A press elsewhere hides it without the flag.
  sim::uikit::Click(POINT{890, 70});
  (void)panel->IsVisible(&visible);
  EXPECT_FALSE(visible);
  EXPECT_FALSE(Button().JustHidden());
  EXPECT_EQ(Reports(), 3u);
}

TEST_F(FavoritesButtonTest, ClosePanelDuringALoadJoinsTheLoaderAndLeavesTheFileAlone) {
  const std::string before = ReadFile(kFavoritesFile);
  for (int i = 0; i < 300; ++i) WriteLink(u"L" + Utf8ToWide(std::to_string(i)) + u".url", u"http://x.example/");
  sim::uikit::Click(ButtonPoint());
  ASSERT_TRUE(RunUntil([&] { return Button().Panel()->RebuildCount() >= 1; }, 20000));
  CComQIPtr<ILXEventSupporter>(Button().Panel()->Part(u"synchronizeWithIE"))->FireEvent(LXE_CLICK, nullptr);
  // Called straight after the start of the synchronisation, with no message handled in between, so
  // the panel closes while it still holds the loader.
  EXPECT_EQ(m_button->ClosePanel(), S_OK);
  EXPECT_EQ(Button().Panel(), nullptr);
  // The loaded data was saved as it was: the file holds the same tree.
  const std::string after = ReadFile(kFavoritesFile);
  EXPECT_NE(after.find("a.example"), std::string::npos);
  // The links written above carry this address; finding it would mean that the unfinished
  // synchronisation had reached the saved file.
  EXPECT_EQ(after.find("x.example"), std::string::npos);
  // The test does not write this file itself, so its presence shows that the panel has stored its
  // size.
  EXPECT_TRUE(std::filesystem::exists(HostPath(kFrameSizeFile)));
  (void)before;
}

}  // namespace
}  // namespace pandrel::test
