// The wallpaper chooser card in a running desktop frame, its catalogue on the
// loopback server: thumbnails and badges, a pick applied at once or as a set,
// restore, the next-batch animation and its delays, the timers when the card
// closes, the pick's report and what its log keeps.
#include "wallpaper/RecommandBkgFloating.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "WallpaperTestSupport.h"
#include "core/FloatingCardMgr.h"
#include "core/LXElementCreate.h"
#include "core/OXHttpBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "frame/AddinManager.h"
#include "frame/DesktopFrame.h"
#include "frame/FrameTestSupport.h"
#include "frame/HttpClientTestSupport.h"
#include "frame/ScreenMgr.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/LoopbackServer.h"
#include "support/PictureBytes.h"
#include "core/ConfigString.h"
#include "uikit/uikit_sim.h"
#include "winapi/desktop_sim.h"

namespace fs = std::filesystem;
using ATL::CComBSTR;
using ATL::CComPtr;
using pandrel::test::CatalogueEntry;
using pandrel::test::CatalogueOf;
using pandrel::test::CatalogueSet;
using pandrel::test::CatalogueStills;
using pandrel::test::LoopbackServer;
using pandrel::test::PointStringAt;
using pandrel::test::ScriptedReply;

namespace {

// SetUp logs this account in. Tests that seed a history write to its folder, and the pick's report
// is expected to carry it as uin.
constexpr DWORD kAccount = 10001;

std::string Narrow(const std::u16string& text) { return WideToUtf8(text); }
std::u16string Decimal(uint32_t id) { return Utf8ToWide(std::to_string(id).c_str()); }


// Counts exact matches over the whole recorded list. Nothing in these tests clears that list
// between steps, so the expected numbers are running totals: a second click with the same id must
// give 2, not 1.
size_t ReportCount(const std::string& id) {
  size_t count = 0;
  for (const std::string& report : sim::infohub::ButtonReports()) count += report == id;
  return count;
}

// A missing element reads as shown, so EXPECT_TRUE(Hidden(...)) also proves that the element
// exists, while EXPECT_FALSE(Hidden(...)) does not. A temporary from Part may be passed directly,
// because it lives until the whole expression has been evaluated.
bool Hidden(ILXFrame* frame) {
  BOOL hidden = FALSE;
  if (frame) (void)frame->GetHidden(&hidden);
  return hidden != FALSE;
}
// A missing element reads as disabled, the opposite leaning to Hidden: here it is the EXPECT_TRUE
// form that proves the element exists.
bool Enabled(ILXFrame* frame) {
  BOOL enabled = FALSE;
  if (frame) (void)frame->GetEnabled(&enabled);
  return enabled != FALSE;
}
// Returns -1 for a missing element, which is below 255 and would pass for a fade that has begun.
// The animation test therefore asserts 255 on all twelve thumbnails before it looks for the first
// drop.
LONG Alpha(ILXFrame* frame) {
  LONG alpha = -1;
  if (frame) (void)frame->GetAlpha(&alpha);
  return alpha;
}

// Fixture that runs the card against a live desktop frame and a loopback server. A test puts files
// in the wallpaper folder or scripts replies first, then calls Open, acts through Click, the
// card's handlers or the simulated pointer, and reads the outcome from the card's elements, the
// desktop's wallpaper and the recorded button reports. Files and replies must be in place before
// Open, because the card asks for its thumbnails there.
class CardTest : public pandrel::test::FrameFixture {
 protected:
  // The order matters: singletons and bindings left from an earlier test go first, then the login
  // and the screen size are set, and only then does the desktop start. The card is made last, once
  // the catalogue address already leads to the loopback server.
  void SetUp() override {
    FrameFixture::SetUp();
    SingletonRegistry::Shutdown();
    OXHttp::Unload();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    sim::sharedkit::ClearLog();
    m_scope = std::make_unique<pandrel::test::FakeAddinScope>();
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
    // This size comes back in the address of each full picture, as in /pic/40/1366_768.jpg.
    // Changing it means changing those paths in the tests too.
    sim::desktop::SetScreenSize(1366, 768);
    Desk_Init();
    RunUntilIdle();
    PointStringAt(u"platform:OD_BACKGROUND_URL", m_server, "/");
    // Answers every picture path with bytes made from that path, so a test scripts only its
    // exceptions. Those tests count on a reply given by Enqueue or SetDefault winning over this
    // handler.
    m_server.SetHandler("/pic/*", [](const pandrel::test::RecordedRequest& request) {
      return ScriptedReply::Bytes(pandrel::test::PictureBytesOf(request.path), "image/jpeg");
    });
    m_folder = DownloadBackground::GetWallpaperFilePath();
    m_card = std::make_unique<RecommandBkgFloating>();
  }
  // Undoes SetUp from the inside out. Held replies are let go first so that no request stays
  // waiting, and the card is destroyed while the desktop frame it works with still exists. The
  // bindings are unloaded only after the singletons have been shut down.
  void TearDown() override {
    m_server.ReleaseHeld();
    m_card.reset();
    Desk_Exit();
    m_scope.reset();
    SingletonRegistry::Shutdown();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    FrameFixture::TearDown();
  }

  // Transfers are waited for and their results then delivered on this thread, where handling one
  // may start another request; hence three rounds instead of one. A failed ASSERT here leaves only
  // this helper, and the calling test goes on.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
      RunUntilIdle();
    }
  }
  // Builds and shows the card over the catalogue and waits for the
  // thumbnails.
  void Open(const std::string& catalogue) {
    // One catalogue reply is queued per call, ahead of Build, so a test can close the card and
    // open it again over a different catalogue.
    m_server.Enqueue("/floatwindow.js", ScriptedReply::Json(catalogue));
    ASSERT_TRUE(m_card->Build());
    m_card->OnShow();
    // The catalogue's own requests have to end first; Settle then delivers whatever their
    // completion left in the queue.
    ASSERT_TRUE(RunUntil([&] { return !m_card->Catalogue().HasRequests(); }, 10000));
    Settle();
  }
  // Writes the simulated path's file on the host. The stream is a temporary and closes at the end
  // of the statement, so the file is complete when the method returns. The name decides its role:
  // 40%Thumb%.jpg is the thumbnail of id 40 and 40.jpg its full picture.
  void PutFile(const std::u16string& name, const std::string& bytes) {
    std::ofstream(HostPath(m_folder + name), std::ios::binary) << bytes;
  }
  // Looks a child of the card up by its layout name, as the interface asked for. The result is
  // null while no card is built, which is also the state after OnHide.
  template <class I>
  CComPtr<I> Part(const std::u16string& name) {
    CComPtr<I> part;
    if (m_card->Card()) (void)GetChildElementAs(m_card->Card(), name.c_str(), &part);
    return part;
  }
  // Calls the handler directly, without hit testing or the card being on screen. The two pointer
  // tests cover the way from a real click to this handler.
  void Click(int slot) {
    ASSERT_NE(m_card->Thumb(slot), nullptr);
    (void)m_card->OnThumbClick(m_card->Thumb(slot), nullptr, nullptr, nullptr, 0);
  }
  // Fetched anew from the running desktop on each call; the reference must not be kept past
  // Desk_Exit.
  static CWallPaper& WallPaper() {
    return Singlton<CDesktopFrame>::Instance()->GetScreenMgr()->Background().GetWallPaper();
  }
  static std::string Shown() { return Narrow(WallPaper().CurrentPath().GetString()); }

  LoopbackServer m_server;
  std::unique_ptr<pandrel::test::FakeAddinScope> m_scope;
  std::u16string m_folder;
  // Held by pointer so that a test can destroy the card early, with a timer still set; the reset
  // in TearDown then does nothing.
  std::unique_ptr<RecommandBkgFloating> m_card;
};

// The helper's arguments are type, id and the new flag. Id 1 is flagged new and gets that badge,
// and id 2 has type 3 and gets the animation badge. Id 3 has both properties, but its thumbnail
// fails, so it must show neither badge.
TEST_F(CardTest, ThumbnailsFillTheSlotsWithTheirBadgesAndAFailedOneShowsTheErrorPicture) {
  m_server.Enqueue("/pic/3/thumb.jpg", ScriptedReply::Status(404));
  Open(CatalogueOf({CatalogueEntry(1, 1, 1), CatalogueEntry(3, 2), CatalogueEntry(3, 3, 1)}));
  // The failed thumbnail takes up a slot as well, so three entries leave slot 3 as the next one.
  EXPECT_EQ(m_card->NextSlot(), 3);
  struct Row {
    int slot;
    bool newBadge, animationBadge;
    std::u16string picture;
  };
  const std::vector<Row> rows = {
      {0, true, false, m_folder + u"1%Thumb%.jpg"},
      {1, false, true, m_folder + u"2%Thumb%.jpg"},
      {2, false, false, u"platformres:AppFramework\\configcenter\\error_thumb.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    const std::u16string name = u"Bkg" + Decimal(row.slot + 1);
    CComPtr<ILXImageElement> thumb = Part<ILXImageElement>(name);
    ASSERT_TRUE(thumb);
    EXPECT_FALSE(Hidden(thumb));
    CComPtr<ILXImage> image;
    CComBSTR path;
    ASSERT_TRUE(SUCCEEDED(thumb->GetImage(&image)) && image && SUCCEEDED(image->GetPath(&path)));
    EXPECT_EQ(Narrow(path.m_str), Narrow(row.picture));
    // Both badges are checked in each row, so one shown in the wrong slot fails as well as one
    // missing.
    EXPECT_EQ(Hidden(Part<ILXFrame>(name + u"_New")), !row.newBadge);
    EXPECT_EQ(Hidden(Part<ILXFrame>(name + u"_Animation")), !row.animationBadge);
  }
  CComBSTR tip;
  (void)m_card->Thumb(1)->GetTooltip(&tip);
  EXPECT_EQ(Narrow(tip.m_str ? tip.m_str : u""), "壁纸2");
  EXPECT_TRUE(Hidden(Part<ILXFrame>(u"Bkg4")));
  EXPECT_TRUE(Hidden(Part<ILXFrame>(u"Error")));
  // A batch short of twelve leaves the next-batch button off.
  EXPECT_FALSE(Enabled(Part<ILXFrame>(u"btnCustom")));
  // Nothing has been applied yet, so there is nothing to restore from.
  EXPECT_FALSE(Enabled(Part<ILXFrame>(u"btnDefault")));
}

// The thumbnails take the pointer (image elements let it through unless
// the layout says otherwise): resting on one frames it and a click picks it,
// the hover frame and the progress bar going to that thumbnail's cell.
TEST_F(CardTest, ThePointerReachesTheThumbnailsAndTheirCellsPlaceTheFrameAndTheBar) {
  // Only id 40 gets both files. Its click applies at once, while id 45 in slot 5 has to fetch its
  // full picture and so brings up the progress bar.
  PutFile(u"40%Thumb%.jpg", "thumb");
  pandrel::test::WriteSmallPicture(m_folder + u"40.jpg", CXIMAGE_FORMAT_JPG);
  Open(CatalogueOf({CatalogueEntry(1, 40), CatalogueEntry(1, 41), CatalogueEntry(1, 42), CatalogueEntry(1, 43),
                    CatalogueEntry(1, 44), CatalogueEntry(1, 45)}));
  FloatingCardMgr* cards = Singlton<FloatingCardMgr>::Instance();
  // The pointer rests on the anchor, as on the wallpaper button.
  (void)sim::uikit::MouseMove(POINT{920, 20});
  // The anchor rectangle contains the pointer's position (920, 20). The card counts as shown only
  // after the simulated time that follows.
  ASSERT_TRUE(cards->ShowCard(RECT{900, 0, 940, 40}, m_card.get()));
  AdvanceAndRun(1000);
  ASSERT_TRUE(cards->IsCardShown());
  struct Row {
    int slot;
    const char16_t* cell;
    const char* report;
  };
  // Slot 5 (second row) downloads its picture; slot 0 is on disk.
  const Row rows[] = {{5, u"cell6", "0x8001d7a"}, {0, u"cell1", "0x8001d7a"}};
  // Both rows report the same id, so the expected count carries on from one row to the next.
  size_t clicks = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    RECT cell{};
    RECT inCell{};
    ASSERT_TRUE(Part<ILXFrame>(row.cell));
    (void)Part<ILXFrame>(row.cell)->GetRect(&cell);
    (void)m_card->Thumb(row.slot)->GetRect(&inCell);
    // A thumbnail's rectangle is relative to its cell, while the hover frame and the bar are
    // placed in the cell's own parent. Adding the cell's corner brings all of them into the same
    // coordinates.
    const RECT r{cell.left + inCell.left, cell.top + inCell.top, cell.left + inCell.right, cell.top + inCell.bottom};
    RECT thumb{};
    // The pointer needs screen coordinates, which the sum above does not give.
    ASSERT_TRUE(SUCCEEDED(m_card->Thumb(row.slot)->GetScreenRect(&thumb)));
    const POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    (void)sim::uikit::MouseMove(centre);
    RunUntilIdle();
    RECT frame{};
    ASSERT_FALSE(Hidden(Part<ILXFrame>(u"choose")));
    (void)Part<ILXFrame>(u"choose")->GetRect(&frame);
    EXPECT_EQ(frame.left, r.left + 3);
    EXPECT_EQ(frame.top, r.top + 10);
    EXPECT_EQ(frame.bottom, r.bottom + 11);
    (void)sim::uikit::Click(centre);
    EXPECT_EQ(ReportCount(row.report), ++clicks);
    // Only this slot downloads. Settling here lets its picture be applied before slot 0 is
    // clicked, so the wallpaper checked after the loop is 40.jpg and not a late arrival.
    if (row.slot == 5) {
      RECT bar{};
      (void)Part<ILXFrame>(u"Bkg_progress")->GetRect(&bar);
      EXPECT_EQ(bar.left, r.left + 20);
      EXPECT_EQ(bar.top, r.top + 41);
      Settle();
    }
  }
  EXPECT_EQ(Shown(), Narrow(m_folder + u"40.jpg"));
  (void)cards->HideCard(m_card.get());
}

TEST_F(CardTest, AnEmptyCatalogueShowsTheErrorElement) {
  Open(CatalogueOf({}));
  EXPECT_FALSE(Hidden(Part<ILXFrame>(u"Error")));
  // Also proves that the slot exists and stays hidden, and is not merely absent.
  EXPECT_TRUE(Hidden(Part<ILXFrame>(u"Bkg1")));
}

TEST_F(CardTest, AClickOnAnEntryOnDiskAppliesItAtOnceWithoutAProgressBar) {
  PutFile(u"40%Thumb%.jpg", "thumb");
  pandrel::test::WriteSmallPicture(m_folder + u"40.jpg", CXIMAGE_FORMAT_JPG);
  Open(CatalogueOf({CatalogueEntry(1, 40)}));
  Click(0);
  // Checked straight after the click with no waiting: with the full picture on disk, the handler
  // applies it before it returns.
  EXPECT_EQ(Shown(), Narrow(m_folder + u"40.jpg"));
  EXPECT_TRUE(Hidden(Part<ILXFrame>(u"Bkg_progress")));
  EXPECT_EQ(ReportCount("0x8001d7a"), 1u);
  // The first id above comes with the click itself, this one and the next with the wallpaper being
  // applied. A set is applied twice and doubles these two, but not the click.
  EXPECT_EQ(ReportCount("0x8001d7b"), 1u);
  EXPECT_EQ(ReportCount("0x8001e56"), 1u);
  EXPECT_TRUE(Enabled(Part<ILXFrame>(u"btnDefault")));
  // Proves that the file on disk was used and not fetched again.
  EXPECT_EQ(m_server.RequestsTo("/pic/40/1366_768.jpg").size(), 0u);
}

// The entry is set 50 with members 51 and 52. The first member to arrive becomes a plain
// wallpaper, and once both are there the set is applied again as a slide show.
TEST_F(CardTest, ASetBecomesOneWallpaperThenASlideShow) {
  PutFile(u"51%Thumb%.jpg", "thumb");
  // Each picture is written as a real JPEG, read back as the server's reply and then removed. If
  // the file stayed on disk, the click would find it and skip the download this test is about. The
  // id is used as the red value, so the two pictures differ.
  for (uint32_t id : {51u, 52u}) {
    const std::u16string file = m_folder + Decimal(id) + u".jpg";
    const std::string host = HostPath(file).string();
    pandrel::test::WritePicture(file, 40, 30, [id](int, int) { return pandrel::test::Rgb(static_cast<BYTE>(id), 0, 0); },
                                CXIMAGE_FORMAT_JPG);
    m_server.SetDefault("/pic/" + std::to_string(id) + "/1366_768.jpg",
                        ScriptedReply::Bytes(std::string(std::istreambuf_iterator<char>(std::ifstream(host, std::ios::binary).rdbuf()), {})));
    fs::remove(host);
  }
  Open(CatalogueOf({CatalogueSet(50, {51, 52})}));
  Click(0);
  EXPECT_FALSE(Hidden(Part<ILXFrame>(u"Bkg_progress")));
  // The second report marks the slide show being applied; waiting for the first alone would stop
  // at the single wallpaper.
  ASSERT_TRUE(RunUntil([&] { return ReportCount("0x8001e56") == 2; }, 10000));
  EXPECT_EQ(ReportCount("0x8001d7b"), 2u);
  EXPECT_EQ(WallPaper().PictureCount(), 2u);
  EXPECT_EQ(Shown(), Narrow(m_folder + u"51.jpg"));
  EXPECT_TRUE(Hidden(Part<ILXFrame>(u"Bkg_progress")));
  // 890 s after the set is applied the first picture must still be up, and 20 s later, at about
  // 910 s, the second. The change is thus pinned to that window without depending on the exact
  // step.
  AdvanceAndRun(890000);
  EXPECT_EQ(Shown(), Narrow(m_folder + u"51.jpg"));
  AdvanceAndRun(20000);
  EXPECT_EQ(Shown(), Narrow(m_folder + u"52.jpg"));
}

TEST_F(CardTest, TheCurrentEntryAgainOnlyReportsTheClick) {
  PutFile(u"60%Thumb%.jpg", "thumb");
  pandrel::test::WriteSmallPicture(m_folder + u"60.jpg", CXIMAGE_FORMAT_JPG);
  Open(CatalogueOf({CatalogueEntry(1, 60)}));
  Click(0);
  // Closing is what writes the pick into the history, and that entry is what makes id 60 the
  // current one when the card opens again.
  m_card->OnHide();
  ASSERT_EQ(m_card->Catalogue().GetHistoryCurrentId(), 60u);
  // The first round has already left reports, so only those added after this point are compared.
  const size_t before = sim::infohub::ButtonReports().size();
  Open(CatalogueOf({CatalogueEntry(1, 60)}));
  Click(0);
  const std::vector<std::string> all = sim::infohub::ButtonReports();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
            std::vector<std::string>{"0x8001d7a"});
}

TEST_F(CardTest, RestoreAppliesTheHistoryOrTheBuiltInDefault) {
  // With no history for the account, restore falls back to the built-in picture.
  Open(CatalogueOf({}));
  (void)m_card->OnDefaultClick(nullptr);
  EXPECT_EQ(Shown(), "platformdeskres:desktopbkg\\default.jpg");
  EXPECT_EQ(ReportCount("0x8001e2a"), 1u);
  EXPECT_EQ(ReportCount("0x8001e56"), 1u);
  m_card->OnHide();

  pandrel::test::WriteSmallPicture(u"C:\\lake.png");
  {
    // This object is gone before the card opens, so what the card restores has to come from the
    // account's history folder.
    WallpaperHistory history;
    history.LoadHistoryRecord(pandrel::test::HistoryFolderOf(kAccount));
    history.AddPicture({u"C:\\lake.png"}, 0, 1, u"", 1, 900);
  }
  Open(CatalogueOf({}));
  (void)m_card->OnDefaultClick(nullptr);
  // The restored file is the history's own copy and not C:\lake.png, so only its folder is
  // checked.
  EXPECT_NE(Shown().find("HistoryPics"), std::string::npos) << Shown();
  EXPECT_FALSE(Enabled(Part<ILXFrame>(u"btnDefault")));
}

// By the pointer: a pick applied enables 还原, whose click takes the
// history's newest wallpaper back and disables it again.
TEST_F(CardTest, ThePointerPicksAndThenRestoresTheHistorysWallpaper) {
  pandrel::test::WriteSmallPicture(u"C:\\lake.png");
  {
    WallpaperHistory history;
    history.LoadHistoryRecord(pandrel::test::HistoryFolderOf(kAccount));
    history.AddPicture({u"C:\\lake.png"}, 0, 1, u"", 1, 900);
  }
  PutFile(u"40%Thumb%.jpg", "thumb");
  pandrel::test::WriteSmallPicture(m_folder + u"40.jpg", CXIMAGE_FORMAT_JPG);
  Open(CatalogueOf({CatalogueEntry(1, 40)}));
  FloatingCardMgr* cards = Singlton<FloatingCardMgr>::Instance();
  (void)sim::uikit::MouseMove(POINT{920, 20});
  ASSERT_TRUE(cards->ShowCard(RECT{900, 0, 940, 40}, m_card.get()));
  AdvanceAndRun(1000);
  ASSERT_TRUE(cards->IsCardShown());
  // Reads the rectangle at the time of the call, so each pointer action aims at where the element
  // is then.
  const auto centreOf = [](ILXFrame* frame) {
    RECT r{};
    (void)frame->GetScreenRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  (void)sim::uikit::MouseMove(centreOf(m_card->Thumb(0)));
  (void)sim::uikit::Click(centreOf(m_card->Thumb(0)));
  EXPECT_EQ(Shown(), Narrow(m_folder + u"40.jpg"));
  // One reference is kept through the click, so the state before and after is read from the same
  // element.
  CComPtr<ILXFrame> restore = Part<ILXFrame>(u"btnDefault");
  ASSERT_TRUE(Enabled(restore));
  (void)sim::uikit::MouseMove(centreOf(restore));
  (void)sim::uikit::Click(centreOf(restore));
  EXPECT_EQ(ReportCount("0x8001e2a"), 1u);
  EXPECT_NE(Shown().find("HistoryPics"), std::string::npos) << Shown();
  EXPECT_FALSE(Enabled(restore));
  (void)cards->HideCard(m_card.get());
}

TEST_F(CardTest, TheNextBatchFadesTheThumbnailsOutRowByRowAndLoadsTheNextTwelve) {
  // All fourteen thumbnails are on disk, so no download disturbs the timing measured below. Twelve
  // fill the first batch and two are left for the next.
  for (uint32_t id = 100; id < 114; ++id) PutFile(Decimal(id) + u"%Thumb%.jpg", "thumb");
  Open(CatalogueOf(CatalogueStills(100, 14)));
  // The last of the twelve starts 33 steps of 30 ms late.
  AdvanceAndRun(2000);
  ASSERT_TRUE(Enabled(Part<ILXFrame>(u"btnCustom")));
  for (int i = 0; i < 12; ++i) ASSERT_EQ(Alpha(m_card->Thumb(i)), 255) << i;
  (void)m_card->OnCustomClick(nullptr);
  EXPECT_FALSE(Enabled(Part<ILXFrame>(u"btnCustom")));
  EXPECT_EQ(ReportCount("0x8001e29"), 1u);
  // The first step at which each thumbnail's alpha moves.
  std::vector<int> first(12, -1);
  // 18 steps of 30 ms make 540 ms, which covers the longest delay of 15 steps and still ends
  // before the next batch arrives at 600 ms.
  for (int step = 1; step <= 18; ++step) {
    AdvanceAndRun(30);
    for (int i = 0; i < 12; ++i) {
      // Only the first drop is kept; later steps of the same fade must not overwrite it.
      if (first[i] < 0 && Alpha(m_card->Thumb(i)) < 255) first[i] = step;
    }
  }
  // With four thumbnails to a row, the delay is 3 steps times row plus column. Slot 6 is row 1,
  // column 2, giving 9; slot 11 is row 2, column 3, giving 15.
  const std::vector<int> delays = {0, 3, 6, 9, 3, 6, 9, 12, 6, 9, 12, 15};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(first[i], 0);
    // Measured from slot 0, so a start that comes a step late for all of them does not matter.
    EXPECT_EQ(first[i] - first[0], delays[i]);
  }
  // 600 ms after the click the two left come in; the batch is short.
  AdvanceAndRun(100);
  // The count starts again with each batch: 2, and not 14.
  EXPECT_EQ(m_card->NextSlot(), 2);
  EXPECT_FALSE(Enabled(Part<ILXFrame>(u"btnCustom")));
}

TEST_F(CardTest, ClosingEndsBothTimers) {
  for (uint32_t id = 100; id < 114; ++id) PutFile(Decimal(id) + u"%Thumb%.jpg", "thumb");
  Open(CatalogueOf(CatalogueStills(100, 14)));
  // What the addin asks before it would build and load the card again.
  EXPECT_TRUE(m_card->IsShowing());
  (void)m_card->OnCustomClick(nullptr);
  m_card->OnHide();
  EXPECT_FALSE(m_card->IsShowing());
  EXPECT_EQ(m_card->Card(), nullptr);
  // Taken after closing. The 2000 ms that follow go well past the 600 ms at which the next batch
  // would load, so an unchanged index shows that the timer no longer fires.
  const int next = m_card->Catalogue().NextThumbIndex();
  AdvanceAndRun(2000);
  EXPECT_EQ(m_card->Catalogue().NextThumbIndex(), next);
  // And when the card goes while the timer is set.
  Open(CatalogueOf(CatalogueStills(100, 14)));
  (void)m_card->OnCustomClick(nullptr);
  // Nothing is asserted afterwards: the test is that time can pass without a timer calling into
  // the destroyed card.
  m_card.reset();
  AdvanceAndRun(2000);
}

TEST_F(CardTest, APickIsReportedOnceOverHttpsWithItsValuesEncoded) {
  LoopbackServer secure(LoopbackServer::Scheme::Https);
  // The client must accept the loopback server's certificate, or the report would never arrive.
  sim::oxhttp::SetTrustedCaFile(secure.CaFile());
  secure.SetDefault("/report", ScriptedReply::Json("{}"));
  // The ticket travels as lower-case hex, two digits a byte, so 0x01 keeps its zero: ab01ff.
  sim::infohub::SetWebTicket({0xAB, 0x01, 0xFF});
  PointStringAt(u"platform:OD_REPORT_WALLPAPER_URL", secure,
                "/report?uin=$UIN$&key=$KEY$&id=$ID$&name=$NAME$");
  PutFile(u"70%Thumb%.jpg", "thumb");
  pandrel::test::WriteSmallPicture(m_folder + u"70.jpg", CXIMAGE_FORMAT_JPG);
  // The catalogue's name holds characters that would add parameters.
  Open(R"({"wallpapers":[{"type":1,"id":70,"name":"a&KEY=x#"}]})");
  Click(0);
  m_card->OnHide();
  // The report goes out when the card closes, not at the click, and arrives later, so it has to be
  // waited for.
  ASSERT_TRUE(RunUntil([&] { return secure.RequestsTo("/report").size() == 1; }, 10000));
  Settle();
  const pandrel::test::RecordedRequest report = secure.RequestsTo("/report")[0];
  EXPECT_EQ(report.Param("uin"), std::to_string(kAccount));
  EXPECT_EQ(report.Param("key"), "ab01ff");
  EXPECT_EQ(report.Param("id"), "70");
  EXPECT_EQ(report.Param("name"), "a&KEY=x#");
  // The name came back whole above; this checks that its "&KEY=" did not also become a parameter
  // of its own.
  EXPECT_EQ(report.params.count("KEY"), 0u);
  // Neither the ticket nor the address that carries it may appear in the log.
  EXPECT_FALSE(pandrel::test::LogHas(u"ab01ff"));
  EXPECT_FALSE(pandrel::test::LogHas(u"/report?"));
  // The same id again is not reported.
  Open(CatalogueOf({CatalogueEntry(1, 71)}));
  // Entry 71 is shown but not picked, so closing sends nothing and the last reported id stays 70.
  m_card->OnHide();
  Settle();
  EXPECT_EQ(secure.RequestsTo("/report").size(), 1u);
  EXPECT_EQ(m_card->LastReportedId(), 70u);
}

TEST_F(CardTest, TheReportAddressIsBuiltOnlyForHttps) {
  struct Row {
    const char* name;
    std::u16string templateText;
    std::string address;
  };
  // In the name, & becomes %26, = becomes %3D, # becomes %23 and the space %20, while 壁 is encoded
  // as its three UTF-8 bytes, %E5%A3%81. The scheme is matched without regard to case and kept as
  // written; any other template gives an empty address.
  const std::vector<Row> rows = {
      {"https", u"https://r.invalid/p?u=$UIN$&k=$KEY$&i=$ID$&n=$NAME$",
       "https://r.invalid/p?u=7&k=0a0b&i=9&n=a%26KEY%3Dx%23%20%E5%A3%81"},
      {"upper-case scheme", u"HTTPS://r.invalid/?n=$NAME$", "HTTPS://r.invalid/?n=a%26KEY%3Dx%23%20%E5%A3%81"},
      {"plain http", u"http://r.invalid/?k=$KEY$", ""},
      {"empty", u"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Narrow(RecommandBkgFloating::ReportAddress(row.templateText, 7, "0a0b", 9, u"a&KEY=x# 壁")), row.address);
  }
}

TEST_F(CardTest, ThePickGoesIntoTheHistoryWhenTheCardCloses) {
  PutFile(u"80%Thumb%.jpg", "thumb");
  pandrel::test::WriteSmallPicture(m_folder + u"80.jpg", CXIMAGE_FORMAT_JPG);
  Open(CatalogueOf({CatalogueEntry(1, 80)}));
  Click(0);
  // The wallpaper is already applied here, yet the history does not change until the card closes,
  // so trying several pictures records just the last one.
  EXPECT_EQ(m_card->Catalogue().GetHistoryCurrentId(), 0u);
  m_card->OnHide();
  EXPECT_EQ(m_card->Catalogue().GetHistoryCurrentId(), 80u);
  // Set by the time OnHide returns, without waiting for an answer from the server.
  EXPECT_EQ(m_card->LastReportedId(), 80u);
}

TEST_F(CardTest, AFailedPictureHidesTheBarAndShowsOneErrorBox) {
  PutFile(u"90%Thumb%.jpg", "thumb");
  PutFile(u"91%Thumb%.jpg", "thumb");
  // A standing reply, not a queued one, so a repeated request for this picture would fail too. The
  // thumbnails are on disk and are not affected.
  m_server.SetDefault("/pic/90/1366_768.jpg", ScriptedReply::Status(404));
  Open(CatalogueOf({CatalogueEntry(1, 90), CatalogueEntry(1, 91)}));
  Click(0);
  EXPECT_FALSE(Hidden(Part<ILXFrame>(u"Bkg_progress")));
  ASSERT_TRUE(RunUntil([&] { return !sim::shellaid::MessageBoxes().empty(); }, 10000));
  // Gives a second box the chance to appear before the count is taken.
  Settle();
  const std::vector<sim::shellaid::MessageBoxRecord> boxes = sim::shellaid::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Narrow(LoadConfigString(u"WALLPAPER_ERROR_MSG")));
  EXPECT_EQ(boxes[0].caption, Narrow(LoadConfigString(u"OD_RESET")));
  EXPECT_EQ(boxes[0].type, 48u);
  EXPECT_TRUE(Hidden(Part<ILXFrame>(u"Bkg_progress")));
  EXPECT_FALSE(m_card->ErrorBoxOpen());
  EXPECT_EQ(ReportCount("0x8001e56"), 0u);
  // The failed reply must leave no file, because a later click would take it for a finished
  // download and apply it.
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"90.jpg")));
}

// Works with an empty catalogue, so the button does not depend on any entry having loaded.
TEST_F(CardTest, MoreStartsTheWallpaperApplication) {
  Open(CatalogueOf({}));
  (void)m_card->OnMoreClick(nullptr);
  EXPECT_EQ(ReportCount("0x8001d7f"), 1u);
  const std::vector<sim::orvixcore::Start> starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].appId, 200000103u);
  EXPECT_TRUE(starts[0].text.empty());
}

}  // namespace
