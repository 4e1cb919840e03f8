// The tips popup of a recommended wallpaper through the real addin in a
// running desktop frame, its picture on the loopback server: when a tip
// fades in, the download with its success, failure and incomplete replies,
// closing during the download, and the dwell counter.
#include "wallpaper/BkgTipsPopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "WallpaperTestSupport.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/OXHttpBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "frame/AddinManager.h"
#include "frame/DesktopFrame.h"
#include "frame/FrameTestSupport.h"
#include "frame/ScreenMgr.h"
#include "infohub/infohub_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/LoopbackServer.h"
#include "wallpaper/BgkAddin.h"
#include "wallpaper/RecommandBkgRemind.h"
#include "uikit/uikit_sim.h"
#include "winapi/desktop_sim.h"

namespace fs = std::filesystem;
using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

// The account that StartDesktop logs in. The applied picture is expected below this account's data
// folder.
constexpr DWORD kAccount = 1234;
// The screen on which these tests expect a tip to fade in. On screen 0 the popup stays hidden.
constexpr int kMirror = 0x10001;

std::string Narrow(const std::u16string& text) { return WideToUtf8(text); }

// A null frame counts as not hidden, so a check that the popup is visible needs Alpha beside it.
bool Hidden(ILXFrame* frame) {
  BOOL hidden = FALSE;
  if (frame) (void)frame->GetHidden(&hidden);
  return hidden != FALSE;
}
// Gives -1 for a null frame, which can't be mistaken for the 255 of a fully faded-in window.
LONG Alpha(ILXFrame* frame) {
  LONG alpha = -1;
  if (frame) (void)frame->GetAlpha(&alpha);
  return alpha;
}
// Counts exact matches in the list of button reports. The list grows during a test, so callers
// compare with an earlier count or expect an absolute number from a fresh start.
size_t ReportCount(const std::string& id) {
  size_t count = 0;
  for (const std::string& report : sim::infohub::ButtonReports()) count += report == id;
  return count;
}
// The counter is two bytes, high byte first: 70 seconds arrive as 0 and 70. A missing buffer or
// one of another size reads as 0.
DWORD DwellCounter() {
  const std::vector<uint8_t> buf = sim::infohub::ReportBuf(0x8001DA4, 0x1000000, 1).value_or(std::vector<uint8_t>{});
  return buf.size() == 2 ? (static_cast<DWORD>(buf[0]) << 8 | buf[1]) : 0;
}

// Runs the real wallpaper addin in a started desktop whose other addins come from the fake scope.
// Tests hand a tip to the addin with Recommend, change the current screen with SwitchTo and move
// time on with AdvanceAndRun, then look at the popup's window, its reports and the wallpaper. The
// picture's address points at m_server, so each test scripts the replies for that one path before
// it starts a download.
class TipsTest : public pandrel::test::FrameFixture {
 protected:
  // Singletons and bindings are dropped before the desktop starts, so nothing an earlier test left
  // loaded is taken over. The picture files come last, since no test asks for them before SetUp
  // ends.
  void SetUp() override {
    FrameFixture::SetUp();
    SingletonRegistry::Shutdown();
    OXHttp::Unload();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    BkgPopupFactories::SetChooserCard(nullptr);
    // Fetched before the fake scope exists and set again after it, so this slot holds the real
    // addin whatever the scope puts there.
    m_realBgk = AddinFactories::Get(AddinSlot::Bgk);
    m_scope = std::make_unique<pandrel::test::FakeAddinScope>();
    AddinFactories::Set(AddinSlot::Bgk, m_realBgk);
    StartDesktop(1366);
    m_thumb = u"C:\\thumb.jpg";
    pandrel::test::WriteSmallPicture(m_thumb, CXIMAGE_FORMAT_JPG);
    pandrel::test::WritePicture(u"C:\\pic.jpg", 64, 48, [](int x, int) { return pandrel::test::Rgb(10, static_cast<BYTE>(x), 80); },
                                CXIMAGE_FORMAT_JPG);
    // The encoded file as it lies on disk, so the server can send a picture that really decodes.
    m_pictureBytes = std::string(std::istreambuf_iterator<char>(std::ifstream(HostPath(u"C:\\pic.jpg"), std::ios::binary).rdbuf()), {});
  }
  // Held replies are let go first so no request stays waiting on the server. The desktop then
  // exits while its singletons and bindings are still there, and those go afterwards.
  void TearDown() override {
    m_server.ReleaseHeld();
    Desk_Exit();
    BkgPopupFactories::SetChooserCard(nullptr);
    m_scope.reset();
    SingletonRegistry::Shutdown();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    FrameFixture::TearDown();
  }

  // The desktop on a screen of the width, logged in, with its tips popup.
  void StartDesktop(int width) {
    // The size is set before Desk_Init so the desktop starts on a screen of this width.
    sim::desktop::SetScreenSize(width, 768);
    Desk_Init();
    RunUntilIdle();
    m_addin = dynamic_cast<CBgkAddin*>(Singlton<CDesktopFrame>::Instance()->GetAddinManager()->GetAddin(32));
    ASSERT_NE(m_addin, nullptr);
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
    RunUntilIdle();
    m_tips = dynamic_cast<BkgTipsPopup*>(m_addin->TipsPopup());
    ASSERT_NE(m_tips, nullptr) << "the tips popup fills the addin's seam";
    EXPECT_EQ(m_tips->Window(), nullptr) << "the popup's window waits for its first tip";
  }
  // The old screen is read before it is replaced, and the event is fired after the change, so a
  // handler that asks for the current screen already sees the new one.
  void SwitchTo(int screen) {
    const int from = Singlton<CDesktopFrame>::Instance()->GetScreenMgr()->GetCurrent();
    Singlton<CDesktopFrame>::Instance()->GetScreenMgr()->Screens().SetCurrent(screen);
    FireEventTwoInts(EventId::kScreenSwitchEnd, from, screen);
    RunUntilIdle();
  }
  // Gives the tip straight to the addin, with no recommendation fetched from a server. The popup's
  // window exists from here on, so tests call this before they look at Window().
  void Recommend() {
    m_addin->OnTipsReady(m_thumb, Utf8ToWide(m_server.Url("/pic/1366_768.jpg").c_str()), u"新壁纸", u"湖光");
    ASSERT_NE(m_tips->Window(), nullptr);
  }
  bool FadedIn() { return !Hidden(m_tips->Window()) && Alpha(m_tips->Window()) == 255; }
  // Running the messages of one finished request can start another, so waiting and running are
  // repeated three times.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
      RunUntilIdle();
    }
  }
  static std::string Shown() {
    return Narrow(Singlton<CDesktopFrame>::Instance()->GetScreenMgr()->Background().GetWallPaper().CurrentPath().GetString());
  }

  LoopbackServer m_server;
  AddinFactory m_realBgk = nullptr;
  std::unique_ptr<pandrel::test::FakeAddinScope> m_scope;
  // This and m_tips belong to the running desktop, not to the fixture. After Desk_Exit both must
  // be filled again by StartDesktop.
  CBgkAddin* m_addin = nullptr;
  BkgTipsPopup* m_tips = nullptr;
  std::u16string m_thumb;
  std::string m_pictureBytes;
};

// One tip is handed over and has to survive every hold: it stays pending on the first screen,
// hides again on screen 0, and is kept back by the guide even on kMirror.
TEST_F(TipsTest, ATipOnTheWindowsDesktopOrUnderTheGuideWaitsAndFadesInLater) {
  Recommend();
  AdvanceAndRun(1000);
  EXPECT_TRUE(m_tips->IsPending());
  EXPECT_TRUE(Hidden(m_tips->Window()));
  SwitchTo(kMirror);
  AdvanceAndRun(1000);
  EXPECT_TRUE(FadedIn());

  SwitchTo(0);
  AdvanceAndRun(1000);
  EXPECT_TRUE(Hidden(m_tips->Window()));
  // Fired before the switch, so the popup's screen already fits and the guide alone keeps it
  // hidden.
  FireEventNoArgs(EventId::kInstructorShown);
  SwitchTo(kMirror);
  AdvanceAndRun(1000);
  EXPECT_TRUE(Hidden(m_tips->Window()));
  // No screen switch follows, so closing the guide must itself bring the popup back.
  FireEventNoArgs(EventId::kInstructorClosed);
  AdvanceAndRun(1000);
  EXPECT_TRUE(FadedIn());
}

// Under the wallpaper button at the toolbar's right end the popup stands
// left of the button by its offset, but never past the screen's edge.
TEST_F(TipsTest, ThePopupStandsUnderTheButtonWithinTheScreen) {
  struct Row {
    int width;
  };
  const Row rows[] = {{1366}, {1920}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    // SetUp has already started a desktop 1366 wide. Each row takes the running one down and
    // starts its own, which also refills m_addin and m_tips.
    Desk_Exit();
    SingletonRegistry::Shutdown();
    StartDesktop(row.width);
    SwitchTo(kMirror);
    Recommend();
    AdvanceAndRun(1000);
    ASSERT_TRUE(FadedIn());
    RECT button{};
    RECT popup{};
    ASSERT_TRUE(SUCCEEDED(m_addin->Button()->GetScreenRect(&button)));
    ASSERT_TRUE(SUCCEEDED(m_tips->Window()->GetScreenRect(&popup)));
    const LONG width = popup.right - popup.left;
    EXPECT_LE(popup.right, row.width);
    // The smaller value wins. With a popup 300 wide on a 1366 screen, a wanted left of 1100
    // becomes 1066, so the right edge ends at 1366.
    EXPECT_EQ(popup.left, std::min<LONG>(button.left - BkgTipsPopup::kOffsetX, row.width - width));
    EXPECT_EQ(popup.top, button.bottom);
  }
}

// The pointer reaches the popup's controls through the spinner that lies
// over the picture: the picture and use-it start the download, the close
// button on the picture closes the popup.
TEST_F(TipsTest, ThePointerReachesThePictureUseItAndTheCloseButton) {
  struct Row {
    const char16_t* element;
    const char* report;
    bool downloads;
  };
  const Row rows[] = {{u"BkgImg", "0x8001da2", true}, {u"useitBtn", "0x8001da6", true}, {u"closeBtn", "0x8001da5", false}};
  ScriptedReply held = ScriptedReply::Bytes(m_pictureBytes, "image/jpeg");
  // The reply is held back so the download is still running when IsDownloading is checked after
  // the click.
  held.hold = true;
  m_server.SetDefault("/pic/1366_768.jpg", held);
  SwitchTo(kMirror);
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.element));
    Recommend();
    AdvanceAndRun(1000);
    ASSERT_TRUE(FadedIn());
    CComPtr<ILXFrame> part;
    ASSERT_TRUE(GetChildElementAs(m_tips->Window(), row.element, &part));
    RECT rect{};
    ASSERT_TRUE(SUCCEEDED(part->GetScreenRect(&rect)));
    // The picture low on its left, away from the close button in its corner.
    const bool picture = row.element == std::u16string(u"BkgImg");
    const POINT at{picture ? rect.left + 20 : (rect.left + rect.right) / 2,
                   picture ? rect.bottom - 10 : (rect.top + rect.bottom) / 2};
    // Reports pile up over the rows, so the click is measured as one more than before.
    const size_t before = ReportCount(row.report);
    (void)sim::uikit::MouseMove(at);
    (void)sim::uikit::Click(at);
    EXPECT_EQ(ReportCount(row.report), before + 1);
    EXPECT_EQ(m_tips->IsDownloading(), row.downloads);
    (void)m_tips->OnTipsClose(nullptr);
    // The popup was closed just above, so the late reply finds a cancelled download and the next
    // row starts with a new tip.
    m_server.ReleaseHeld();
    Settle();
    AdvanceAndRun(1000);
  }
}

TEST_F(TipsTest, APictureAppliedIsRecordedReportedAndFadesOut) {
  m_server.SetDefault("/pic/1366_768.jpg", ScriptedReply::Bytes(m_pictureBytes, "image/jpeg"));
  SwitchTo(kMirror);
  Recommend();
  AdvanceAndRun(1000);
  (void)m_tips->OnUseItClick(nullptr);
  EXPECT_TRUE(m_tips->IsDownloading());
  ASSERT_TRUE(RunUntil([&] { return !m_tips->IsDownloading(); }, 10000));
  Settle();
  // The file keeps the name pic.jpg whatever the address was called, here 1366_768.jpg.
  EXPECT_EQ(Shown(), Narrow(PathUtil::GetAccountDataDir(kAccount) + u"BkgTips\\pic.jpg"));
  EXPECT_EQ(ReportCount("0x8001da6"), 1u);
  EXPECT_EQ(ReportCount("0x8001da3"), 1u);
  WallpaperHistory* history = m_addin->History();
  ASSERT_NE(history, nullptr);
  // Reads the record back from its folder, so the checks below cover what was written to disk.
  history->LoadHistoryRecord(history->Folder());
  EXPECT_EQ(history->Slot(0).index, 0u) << Narrow(history->Folder()) << " " << Narrow(history->Slot(0).folder) << " used " << history->Slot(0).used;
  EXPECT_EQ(history->Slot(0).kind, 1u);
  EXPECT_EQ(Narrow(history->Slot(0).text), "湖光");
  // The files are named after the slot's index: 0.jpg and its thumbnail.
  EXPECT_TRUE(fs::exists(HostPath(history->Slot(0).folder + u"\\0.jpg")));
  EXPECT_TRUE(fs::exists(HostPath(history->Slot(0).folder + u"\\0%Thumb%.jpg")));
  EXPECT_FALSE(m_tips->IsPending());
  AdvanceAndRun(1000);
  EXPECT_TRUE(Hidden(m_tips->Window()));
}

TEST_F(TipsTest, ClosingDuringTheDownloadCancelsItAndLeavesTheWallpaper) {
  ScriptedReply held = ScriptedReply::Bytes(m_pictureBytes, "image/jpeg");
  held.hold = true;
  m_server.Enqueue("/pic/1366_768.jpg", held);
  SwitchTo(kMirror);
  Recommend();
  const std::string before = Shown();
  (void)m_tips->OnPictureClick(nullptr);
  // Waits until the server holds the request, so the close falls in the middle of the download.
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  (void)m_tips->OnTipsClose(nullptr);
  EXPECT_FALSE(m_tips->IsDownloading());
  m_server.ReleaseHeld();
  Settle();
  AdvanceAndRun(1000);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(ReportCount("0x8001da3"), 0u);
  EXPECT_FALSE(m_tips->IsPending());
  EXPECT_TRUE(Hidden(m_tips->Window()));
}

TEST_F(TipsTest, AFailedOrThriceIncompletePictureGivesTheErrorBox100MsLater) {
  ScriptedReply truncated = ScriptedReply::Bytes(m_pictureBytes, "image/jpeg");
  truncated.chunked = true;
  // The chunked body ends properly, but the header promises 999999 bytes, far more than the
  // picture has, so the reply counts as incomplete.
  truncated.headers = {{"Content-Length", "999999"}};
  struct Row {
    const char* name;
    ScriptedReply reply;
    // Requests expected for one click: a 404 is final after one, an incomplete reply is asked for
    // three times.
    size_t requests;
  };
  const std::vector<Row> rows = {{"404", ScriptedReply::Status(404), 1}, {"incomplete three times", truncated, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_server.SetDefault("/pic/1366_768.jpg", row.reply);
    const size_t boxes = sim::shellaid::NetErrorMessageBoxes().size();
    const size_t before = m_server.RequestsTo("/pic/1366_768.jpg").size();
    SwitchTo(kMirror);
    Recommend();
    AdvanceAndRun(1000);
    (void)m_tips->OnUseItClick(nullptr);
    // Both conditions are needed, as the last request is counted before its reply has been
    // handled.
    ASSERT_TRUE(RunUntil([&] { return m_server.RequestsTo("/pic/1366_768.jpg").size() == before + row.requests &&
                                      !m_tips->IsDownloading(); }, 10000));
    Settle();
    // The failure is known by now, yet the box waits for its 100 ms and the tip stays pending
    // until then.
    EXPECT_EQ(sim::shellaid::NetErrorMessageBoxes().size(), boxes);
    EXPECT_TRUE(m_tips->IsPending());
    AdvanceAndRun(100);
    ASSERT_EQ(sim::shellaid::NetErrorMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(sim::shellaid::NetErrorMessageBoxes().back().caption, "提示");
    EXPECT_FALSE(m_tips->IsPending());
    AdvanceAndRun(1000);
    EXPECT_TRUE(Hidden(m_tips->Window()));
    // Still one box after another second, so the delay fires once.
    EXPECT_EQ(sim::shellaid::NetErrorMessageBoxes().size(), boxes + 1);
    EXPECT_FALSE(Singlton<RecommandBkgRemind>::Instance()->HasCallbacks());
  }
}

// The difference is taken in 32 bits and then divided. Across the wrap, 5000 minus 4294962296
// gives 10000 ms, hence 10. An elapsed 65536 ms gives 65, where 16 bits would have left 0.
TEST_F(TipsTest, TheDwellTimeCountsWholeSecondsOfThe32BitElapsedTime) {
  struct Row {
    const char* name;
    DWORD now, shown;
    DWORD seconds;
  };
  const std::vector<Row> rows = {
      {"70 s", 170000, 100000, 70},
      {"just under a second", 100999, 100000, 0},
      {"across the wrap", 5000, 0xFFFFFFFFu - 4999, 10},
      {"beyond 65535 ms", 100000 + 65536, 100000, 65},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BkgTipsPopup::DwellSeconds(row.now, row.shown), row.seconds);
  }
  SwitchTo(kMirror);
  Recommend();
  AdvanceAndRun(70000);
  (void)m_tips->OnTipsClose(nullptr);
  EXPECT_EQ(DwellCounter(), 70u);
  EXPECT_EQ(ReportCount("0x8001da5"), 1u);
}

}  // namespace
