// The icon painters: a picture composed once until its path is set or reset,
// the default pictures and the denied path, the mask's width, the folder's
// thumbnail on real pixels with its fetches and rebuilds, and the local
// programs' shell icons.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CellTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "iconplace/iconplace.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/AppItemIconPainter.h"
#include "itemgrid/FolderItemIconPainter.h"
#include "itemgrid/ItemType.h"
#include "itemgrid/NativeItemIconPainter.h"
#include "support/LoopbackServer.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/file_sim.h"
#include "winapi/shellicon_sim.h"

namespace pandrel::test {
namespace {

// Colours are 0xAARRGGBB and fully opaque. The member colours differ from one another so that a
// pixel tells which member was drawn. There are five, one more than the thumbnail has slots, and
// the last is also the colour of the icons served by the loopback store.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kMemberColours[] = {0xFFFF0000, 0xFF00C000, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF};
constexpr UINT32 kFolder = 200001501;
constexpr UINT32 kOtherFolder = 200001502;
// A 48 by 48 image fits this box exactly: 2 + 48 + 2 across and 48 + 4 down.
constexpr RECT kBox{0, 0, 52, 52};

// Shifting the result right by 24 gives the alpha alone, which is how the tests ask whether a
// pixel is clear.
uint32_t At(HTEXTURE texture, int x, int y) { return sim::pixmill::TexturePixel(texture, x, y); }

class PainterTest : public CellFixture {
 protected:
  void TearDown() override {
    // The fixture owns the canvases that Canvas() hands out, so a test must not delete one itself.
    // They are released before the base fixture is torn down.
    for (HCANVAS c : m_canvases) (void)DeleteCanvas(c);
    CellFixture::TearDown();
  }

  // Each call makes a new canvas, so nothing from an earlier draw can show up in a later pixel
  // check.
  HCANVAS Canvas(int width = 52, int height = 52) {
    HCANVAS canvas = CreateCanvas(width, height, nullptr);
    (void)SetCanvasFilter(canvas, PMF_ALPHA);
    m_canvases.push_back(canvas);
    return canvas;
  }

  // The painter's composed texture after a draw.
  static HTEXTURE Composed(CItemIconPainterBase& painter) {
    // The call is expected to succeed even when nothing has been composed; the texture then stays
    // null. A null result therefore means "not composed yet" and not a failed call.
    HTEXTURE texture = nullptr;
    EXPECT_TRUE(painter.GetIconTexture(&texture));
    return texture;
  }

  template <class Painter>
  static void Size(Painter& painter, int width = 52, int height = 52) {
    painter.SetIconWidth(width);
    painter.SetIconHeight(height);
  }

  std::vector<HCANVAS> m_canvases;
};

TEST_F(PainterTest, APictureIsComposedOnceUntilItsPathIsSetOrReset) {
  CAppItemIconPainter painter;
  Size(painter);
  const std::u16string blue = WritePicture(u"C:\\Icons\\blue.png", 48, 48, kBlue);
  painter.SetIconPath(CZRStringW(blue));
  HCANVAS canvas = Canvas();
  // Without a place to put the texture the call answers false.
  EXPECT_TRUE(painter.GetIconTexture(nullptr) == false);
  // Setting the path composes nothing by itself. The work waits for the first draw.
  EXPECT_EQ(nullptr, Composed(painter));
  painter.Draw(canvas, &kBox, TRUE, FALSE, 0);
  const HTEXTURE first = Composed(painter);
  ASSERT_NE(nullptr, first);
  // Other flags later draw the picture as first composed.
  painter.Draw(canvas, &kBox, FALSE, TRUE, 7);
  painter.Draw(canvas, &kBox, TRUE, FALSE, 0);
  // Three draws and one composition: the texture is reused even though the flags differed in the
  // second draw.
  EXPECT_EQ(1, painter.CompositionCount());
  EXPECT_EQ(first, Composed(painter));
  // The image fills the picture less 2 on each side and 4 at the bottom.
  EXPECT_EQ(0u, At(first, 1, 20) >> 24);
  // Setting the alpha bits on both sides leaves only red, green and blue to compare, so the check
  // doesn't depend on how opaque the composed pixel is.
  EXPECT_EQ(kBlue, At(first, 26, 30) | 0xFF000000u);

  // The same path again still drops the composed texture. The setter is a request to recompose,
  // not a comparison with the old value, so a file changed in place can be picked up this way.
  painter.SetIconPath(CZRStringW(blue));
  EXPECT_EQ(nullptr, Composed(painter));
  painter.Draw(canvas, &kBox, TRUE, FALSE, 0);
  EXPECT_EQ(2, painter.CompositionCount());

  // Resetting empties the path as well. The next draw finds no path, writes the default picture's
  // reference into it and composes that, which makes the third composition.
  painter.ResetIcon();
  EXPECT_TRUE(painter.GetIconPath().IsEmpty());
  painter.Draw(canvas, &kBox, TRUE, FALSE, 0);
  painter.Draw(canvas, &kBox, TRUE, FALSE, 0);
  // The default picture, composed once though it is a resource reference
  // and not a file.
  EXPECT_EQ(Res(CItemIconPainterBase::kDefaultAppPicture), painter.GetIconPath().Str());
  EXPECT_EQ(3, painter.CompositionCount());
}

TEST_F(PainterTest, AMissingIconFallsBackToTheDefaultAndADeniedOneIsKept) {
  const std::u16string present = WritePicture(u"C:\\Icons\\present.png", 48, 48, kBlue);
  // A denied file is unlike a missing one: its path has to survive the draw, where a missing
  // file's path is replaced by the default.
  sim::winapi::DenyAccess(u"C:\\Locked\\icon.png");
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string shown;
  };
  const std::u16string fallback = Res(CItemIconPainterBase::kDefaultAppPicture);
  const Case cases[] = {
      {"a file", present, present},
      {"a missing file", u"C:\\Icons\\missing.png", fallback},
      {"no path", u"", fallback},
      {"a denied file", u"C:\\Locked\\icon.png", u"C:\\Locked\\icon.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new painter for each row keeps the composition count at one per case, the denied file
    // included.
    CAppItemIconPainter painter;
    Size(painter);
    painter.SetIconPath(CZRStringW(c.path));
    painter.Draw(Canvas(), &kBox, TRUE, FALSE, 0);
    EXPECT_EQ(c.shown, painter.GetIconPath().Str());
    EXPECT_EQ(1, painter.CompositionCount());
  }
}

TEST_F(PainterTest, TheMaskIs48PixelsWideCentredOnTheImageOrOnePixelOff) {
  // An opaque green mask, no shadow and a clear image: the composed picture
  // shows the mask alone.
  ReplaceSkinPicture(CItemIconPainterBase::kMaskPicture, 48, 48, kGreen);
  // With the shadow and the image fully clear, any opaque pixel in the result can come only from
  // the mask.
  ReplaceSkinPicture(CItemIconPainterBase::kShadowPicture, 52, 52, 0);
  const std::u16string clear = WritePicture(u"C:\\Icons\\clear.png", 48, 48, 0);
  struct Case {
    int innerWidth;
    int maskLeft;
    int maskWidth;
  };
  // An even inner width takes a mask of 48; an odd one takes 47 or 49, so that the space on both
  // sides stays equal. For 51 the mask is 49 wide and starts at 2 + (51 - 49) / 2 = 3. For 46 it
  // is wider than the image and starts at 2 + (46 - 48) / 2 = 1.
  const Case cases[] = {{48, 2, 48}, {46, 1, 48}, {47, 2, 47}, {49, 2, 49}, {51, 3, 49}, {45, 1, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE("inner width " + std::to_string(c.innerWidth));
    // The rectangle starts at x = 2 because the image does so in a composed picture. The
    // arithmetic is checked here first, then the same numbers are measured on real pixels.
    const RECT mask = CItemIconPainterBase::MaskRect(RECT{2, 0, 2 + c.innerWidth, 48});
    EXPECT_EQ(c.maskLeft, mask.left);
    EXPECT_EQ(c.maskWidth, mask.right - mask.left);
    EXPECT_EQ(48, mask.bottom - mask.top);

    CAppItemIconPainter painter;
    // The 4 extra pixels are the margins of 2 on each side, which brings the image back to the
    // inner width under test.
    Size(painter, c.innerWidth + 4, 52);
    painter.SetIconPath(CZRStringW(clear));
    const RECT box{0, 0, c.innerWidth + 4, 52};
    painter.Draw(Canvas(c.innerWidth + 4, 52), &box, TRUE, FALSE, 0);
    const HTEXTURE texture = Composed(painter);
    ASSERT_NE(nullptr, texture);
    int first = -1, count = 0;
    for (int x = 0; x < c.innerWidth + 4; ++x) {
      // Less than half opaque counts as outside, so a faint edge pixel doesn't widen the measured
      // mask.
      if ((At(texture, x, 20) >> 24) < 128) continue;
      if (first < 0) first = x;
      ++count;
    }
    EXPECT_EQ(c.maskLeft, first);
    EXPECT_EQ(c.maskWidth, count);
    // Column 10 is inside the mask in every case, so a clear pixel at row 49 shows that the mask
    // ends at its 48 rows.
    EXPECT_EQ(0u, At(texture, 10, 49) >> 24) << "48 high";
  }
}

// Folder painters over the application positions.
class FolderPainterTest : public PainterTest {
 protected:
  // Both folders exist and are empty before a test starts. Members have to be added before the
  // painter is first built, or be followed by a report or a refresh.
  void SetUp() override {
    PainterTest::SetUp();
    ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
    sim::iconplace::SetFolder(kFolder, {});
    sim::iconplace::SetFolder(kOtherFolder, {});
  }
  void TearDown() override {
    // The painter holds callbacks registered with the application positions, so it goes before
    // they are shut down.
    m_painter.reset();
    (void)OXUnInitAppPos();
    PainterTest::TearDown();
  }

  // An application of the folder whose 16-pixel icon is a picture of one
  // colour (none for colour 0: a path where no file is).
  void AddMember(UINT32 appId, uint32_t colour, UINT32 folder = kFolder) {
    // The item is put into the folder directly, with no change report. A painter that already
    // exists doesn't notice it, and several tests rely on that.
    sim::iconplace::Item item;
    item.id = appId;
    item.name = u"app";
    const std::string digits = std::to_string(appId);
    item.icon16 = u"C:\\Orvix\\Apps\\" + std::u16string(digits.begin(), digits.end()) + u"\\logo_16.png";
    if (colour != 0) (void)WritePicture(item.icon16, 16, 16, colour);
    ASSERT_TRUE(sim::iconplace::AddItem(item, folder));
  }

  // The painter is built on first use with the folder id of that moment. A test that changes
  // m_folderId afterwards must reset m_painter, or it keeps asking about the old folder.
  CFolderItemIconPainter& Painter() {
    if (!m_painter) {
      m_painter = std::make_unique<CFolderItemIconPainter>();
      Size(*m_painter);
      m_painter->SetItemId(m_folderId);
    }
    return *m_painter;
  }

  // The thumbnail as painted now: the colour at the middle of each slot.
  std::vector<uint32_t> Slots() {
    HCANVAS canvas = Canvas();
    Painter().Draw(canvas, &kBox, FALSE, FALSE, 0);
    std::vector<uint32_t> slots;
    // The slots are read left to right, then down. The first covers 7 to 22 across and 9 to 24
    // down, so its middle is (7 + 8, 9 + 8) = (15, 17); the others lie 20 pixels further on.
    for (POINT at : {POINT{15, 17}, POINT{35, 17}, POINT{15, 37}, POINT{35, 37}}) {
      slots.push_back(sim::pixmill::CanvasPixel(canvas, at.x, at.y));
    }
    return slots;
  }

  std::unique_ptr<CFolderItemIconPainter> m_painter;
  UINT32 m_folderId = kFolder;
};

TEST_F(FolderPainterTest, TheThumbnailShowsTheFirstFourMembersTwoByTwo) {
  struct Case {
    int members;
    int shown;
  };
  // No members, one, an incomplete second row, and one too many: the fifth member is left out of
  // both the picture and the count.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{5, 4}}) {
    SCOPED_TRACE(std::to_string(c.members) + " members");
    // Each case has its own folder and its own application ids, for example 300000031 to 300000033
    // for three members, so no case meets the items of another.
    m_folderId = 200001510 + c.members;
    sim::iconplace::SetFolder(m_folderId, {});
    for (int i = 0; i < c.members; ++i) AddMember(300000001 + 10 * c.members + i, kMemberColours[i], m_folderId);
    // Drops the previous case's painter so that the next call builds one for the new folder.
    m_painter.reset();
    const std::vector<uint32_t> slots = Slots();
    EXPECT_EQ(static_cast<size_t>(c.shown), Painter().MemberCount());
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      if (slot < c.shown) {
        EXPECT_EQ(kMemberColours[slot], slots[slot]);
      } else {
        // An empty slot shows whatever lies behind it, so the test only rules out the member
        // colours.
        for (uint32_t colour : kMemberColours) EXPECT_NE(colour, slots[slot]);
      }
    }
    // Each member is 16 pixels: the slot's corners, and not beyond.
    if (c.shown >= 1) {
      HCANVAS canvas = Canvas();
      Painter().Draw(canvas, &kBox, FALSE, FALSE, 0);
      // The first slot's opposite corners, (7, 9) and (7 + 15, 9 + 15), have the member's colour;
      // one pixel further right no longer does.
      EXPECT_EQ(kMemberColours[0], sim::pixmill::CanvasPixel(canvas, 7, 9));
      EXPECT_EQ(kMemberColours[0], sim::pixmill::CanvasPixel(canvas, 22, 24));
      EXPECT_NE(kMemberColours[0], sim::pixmill::CanvasPixel(canvas, 23, 24));
    }
  }
}

// The toolbox holds the platform's own applications: their icons show as
// any application's would.
TEST_F(FolderPainterTest, TheToolboxShowsItsBuiltInApplications) {
  m_folderId = kSystemFolderId;
  sim::iconplace::SetFolder(m_folderId, {});
  AddMember(kBuiltInAppIdFirst + 1, kMemberColours[0], m_folderId);
  AddMember(kBuiltInAppIdFirst + 2, kMemberColours[1], m_folderId);
  const std::vector<uint32_t> slots = Slots();
  EXPECT_EQ(2u, Painter().MemberCount());
  EXPECT_EQ(kMemberColours[0], slots[0]);
  EXPECT_EQ(kMemberColours[1], slots[1]);
}

TEST_F(FolderPainterTest, AFolderPicturesPathMayBeAFileUrl) {
  const std::u16string picture = WritePicture(u"C:\\Icons\\folder face.png", 48, 48, kBlue);
  // The escaped blank has to be decoded to find the file on disk.
  Painter().SetIconPath(CZRStringW(u"file:///C:/Icons/folder%20face.png"));
  (void)Slots();
  // The stored path stays the URL as it was given; the decoded form is used only for loading.
  EXPECT_EQ(u"file:///C:/Icons/folder%20face.png", Painter().GetIconPath().Str());
  // Row 4 lies above the first thumbnail row, which starts at 9, so this pixel belongs to the
  // folder's own picture.
  EXPECT_EQ(kBlue, At(Composed(Painter()), 26, 4) | 0xFF000000u);
  // A path that names nothing gives the folder picture.
  Painter().SetIconPath(CZRStringW(u"file:///C:/Icons/none.png"));
  (void)Slots();
  EXPECT_EQ(Res(CFolderItemIconPainter::kFolderPicture), Painter().GetIconPath().Str());
}

TEST_F(FolderPainterTest, PositionChangesElsewhereLeaveTheThumbnailAlone) {
  AddMember(300000001, kMemberColours[0]);
  // Building the painter reads the folder once. This count is the baseline for the steps below.
  EXPECT_EQ(1u, Painter().MemberCount());
  // The folder changes without a report; then reports name other containers.
  AddMember(300000002, kMemberColours[1]);
  sim::iconplace::Item other{300000003, u"other"};
  ASSERT_TRUE(sim::iconplace::AddApps({other}, kOtherFolder));
  sim::iconplace::Item paged{300000004, u"paged"};
  ASSERT_TRUE(sim::iconplace::AddApps({paged}, OXAP_NONE));
  const DWORD moved = 300000004;
  ASSERT_TRUE(OXMoveToFolder(&moved, 1, kOtherFolder, OXAP_NONE));
  // The folder really holds two members by now, so a count of 1 proves that none of the add and
  // move reports caused a rebuild.
  EXPECT_EQ(1u, Painter().MemberCount());
  EXPECT_NE(kMemberColours[1], Slots()[1]);
  // A failed installation rebuilds nothing; a successful one every thumbnail.
  ASSERT_TRUE(sim::infohub::FireAppInstalled(300000009, 0));
  // Installation reports take effect only once the queued messages have run, so each check comes
  // after the queue is drained.
  RunUntilIdle();
  EXPECT_EQ(1u, Painter().MemberCount());
  ASSERT_TRUE(sim::infohub::FireAppInstalled(300000009, 1));
  RunUntilIdle();
  // The installed application isn't in the folder. The rebuild happens anyway and picks up the
  // member that was added silently.
  EXPECT_EQ(2u, Painter().MemberCount());
  EXPECT_EQ(kMemberColours[1], Slots()[1]);
  // A report that names the folder rebuilds it.
  sim::iconplace::Item third{300000005, u"third"};
  ASSERT_TRUE(sim::iconplace::AddApps({third}, kFolder));
  // Unlike an installation, a position report takes effect within the call, with no messages to
  // run.
  EXPECT_EQ(3u, Painter().MemberCount());
  const DWORD removed = 300000001;
  // A removal passes only application ids, yet the folder that held the application is rebuilt.
  ASSERT_TRUE(OXRemoveApp(&removed, 1));
  EXPECT_EQ(2u, Painter().MemberCount());
}

TEST_F(FolderPainterTest, ThePainterGoesWithItsRegistrations) {
  using Kind = sim::iconplace::CallbackKind;
  // Something else may already listen for additions, so that kind is compared with its starting
  // count; the other kinds start from none.
  const size_t before = sim::iconplace::CallbackCount(Kind::Add);
  (void)Painter();
  EXPECT_EQ(before + 1, sim::iconplace::CallbackCount(Kind::Add));
  EXPECT_EQ(1u, sim::iconplace::CallbackCount(Kind::Remove));
  EXPECT_EQ(1u, sim::iconplace::CallbackCount(Kind::Move));
  EXPECT_EQ(1u, sim::infohub::AppEventCallbackCount(sim::infohub::AppEvent::Install));
  m_painter.reset();
  EXPECT_EQ(before, sim::iconplace::CallbackCount(Kind::Add));
  EXPECT_EQ(0u, sim::iconplace::CallbackCount(Kind::Remove));
  EXPECT_EQ(0u, sim::iconplace::CallbackCount(Kind::Move));
  EXPECT_EQ(0u, sim::infohub::AppEventCallbackCount(sim::infohub::AppEvent::Install));
}

// The folder painter's batch fetches against a loopback app store.
class FolderFetchTest : public FolderPainterTest {
 protected:
  void SetUp() override {
    FolderPainterTest::SetUp();
    m_server = std::make_unique<LoopbackServer>();
    // The hosts are redirected before any painter exists, so its first fetch already goes to the
    // loopback server. The shard placeholder in the icon path becomes a number, as in /img3 or
    // /img4.
    PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "");
    PointStringAt(u"platform:OD_APPINFO_ICON_HOST", *m_server, "/img$SHARD$");
    // Answers a batch request with one entry for each id in the dash-separated list: "7-8" gives
    // two objects with a comma between them.
    m_server->SetHandler("/cgi-bin/setup_config", [](const RecordedRequest& request) {
      std::string body = "{\"ec\":0,\"ls\":[";
      std::stringstream list(request.Param("appids"));
      std::string id;
      bool first = true;
      while (std::getline(list, id, '-')) {
        body += std::string(first ? "" : ",") + "{\"id\":" + id +
                ",\"name\":\"app\",\"run_url\":\"http://x\",\"3\":\"d\",\"49\":0,\"66\":1,"
                "\"default_window_width\":800,\"default_window_height\":600}";
        first = false;
      }
      return ScriptedReply::Json(body + "]}");
    });
    // Every icon is a 16-pixel picture of the last member colour.
    const std::u16string png = WritePicture(u"C:\\Served\\icon.png", 16, 16, kMemberColours[4]);
    // The picture is read back through its host path, in binary mode so that its bytes arrive
    // unchanged.
    std::ifstream in(HostPath(png), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The wildcard covers every shard. The bytes are captured by value because the handler
    // outlives this function.
    m_server->SetHandler("/img*", [bytes](const RecordedRequest&) { return ScriptedReply::Bytes(bytes, "image/png"); });
  }
  void TearDown() override {
    // The painter goes first, then the HTTP layer, and the server last, so that whatever can still
    // send a request is gone before the server it talks to.
    m_painter.reset();
    sim::oxhttp::Reset();
    m_server.reset();
    FolderPainterTest::TearDown();
  }

  // Waits for the network, then runs the queued messages, and repeats, because handling one answer
  // can start the next request: the batch reply leads to the icon download. It is done when a
  // round runs no message and no request is alive. The limit of 200 rounds turns an endless
  // exchange into a failure.
  void Settle() {
    for (int round = 0; round < 200; ++round) {
      ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
      if (RunUntilIdle() == 0 && sim::oxhttp::LiveRequestCount() == 0) return;
    }
    FAIL() << "the fetch did not settle";
  }

  // Only the icon downloads, in the order the server recorded them.
  std::vector<std::string> IconPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : m_server->Requests()) {
      if (request.path.rfind("/img", 0) == 0) paths.push_back(request.path);
    }
    return paths;
  }

  std::unique_ptr<LoopbackServer> m_server;
};

TEST_F(FolderFetchTest, AMemberWithoutItsIconShowsTheDefaultUntilTheFetcherBringsIt) {
  AddMember(300000001, kMemberColours[0]);
  AddMember(300000002, 0);  // no 16-pixel icon yet
  const std::vector<uint32_t> before = Slots();
  EXPECT_EQ(kMemberColours[0], before[0]);
  // Neither the served colour nor an empty slot: the default picture stands in while the fetch is
  // under way.
  EXPECT_NE(kMemberColours[4], before[1]);
  EXPECT_NE(0u, before[1] >> 24) << "the default picture";
  ASSERT_NE(nullptr, Painter().Fetcher());
  Settle();
  const auto batches = m_server->RequestsTo("/cgi-bin/setup_config");
  ASSERT_EQ(1u, batches.size());
  // The member whose icon file is present isn't asked for.
  EXPECT_EQ("300000002", batches[0].Param("appids"));
  // The 16-pixel logo, the size the thumbnail shows.
  EXPECT_EQ(std::vector<std::string>{"/img3/appinfo/300000002/logo_16.png"}, IconPaths());
  // Reported, the member is read again and shows at the next paint.
  EXPECT_EQ(kMemberColours[4], Slots()[1]);

  // A later rebuild's fetch asks for the 16-pixel logo as well.
  AddMember(300000003, 0);
  // The third member was added without a report, so the rebuild has to be requested.
  Painter().Refresh();
  Settle();
  // Two downloads in total, so the second fetch didn't ask again for the icon that had already
  // arrived.
  ASSERT_EQ(2u, IconPaths().size());
  EXPECT_EQ("/img4/appinfo/300000003/logo_16.png", IconPaths()[1]);
  EXPECT_EQ(kMemberColours[4], Slots()[2]);
}

// The local programs' shell icons.
TEST_F(PainterTest, LocalProgramsShowTheShellsIcon) {
  (void)WritePicture(u"C:\\Work\\plan.txt", 1, 1, 0);
  sim::shellicons::SetFileTypeIcon(u".txt", 0xFF20A040);
  const uint32_t text = sim::shellicons::FileTypeIconColor(u".txt");
  // An empty path is expected to show the icon of a file without an extension.
  const uint32_t plain = sim::shellicons::FileTypeIconColor(u"");
  const uint32_t computer = *sim::shellicons::SpecialFolderIconColor(17);
  sim::desktop::WindowsVersion xpSp1;
  xpSp1.major = 5;
  xpSp1.minor = 1;
  xpSp1.servicePack = u"Service Pack 1";
  xpSp1.servicePackMajor = 1;
  // A colour of 0 means the pixel must be clear; any other value must match exactly, alpha
  // included.
  struct Probe {
    POINT at;
    uint32_t colour;
  };
  struct Case {
    const char* name;
    sim::desktop::WindowsVersion version;
    std::u16string path;
    BOOL framed;
    std::vector<Probe> probes;  // pixels of the composed 52 x 52 picture
  };
  // The 48-pixel picture stands at (2, 0); an icon's outer ring is clear.
  const Case cases[] = {
      {"Windows 7", {}, u"C:\\Work\\plan.txt", FALSE, {{{26, 24}, text}, {{2, 24}, 0}, {{26, 0}, 0}, {{49, 24}, 0}}},
      {"framed", {}, u"C:\\Work\\plan.txt", TRUE,
       {{{26, 24}, text}, {{6, 24}, 0xFFFFFFFF}, {{26, 4}, 0xFFFFFFFF}, {{5, 24}, 0}, {{46, 24}, 0}}},
      {"no path", {}, u"", FALSE, {{{26, 24}, plain}}},
      {"the computer", {}, u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", FALSE, {{{26, 24}, computer}}},
      // 32 pixels at (8, 8) over the default local-program picture.
      {"XP SP1", xpSp1, u"C:\\Work\\plan.txt", FALSE, {{{26, 24}, text}, {{26, 5}, 0xFFF5F6F8}, {{26, 46}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The version is set before the painter is constructed, so both its construction and its
    // drawing see it. In the framed row the white area runs from 6 to 45 across, a 40-pixel square
    // set 4 pixels into the 48-pixel picture.
    sim::desktop::SetWindowsVersion(c.version);
    CNativeItemIconPainter painter;
    Size(painter);
    painter.SetIconPath(CZRStringW(c.path));
    painter.Draw(Canvas(), &kBox, FALSE, c.framed, 0);
    const HTEXTURE texture = Composed(painter);
    ASSERT_NE(nullptr, texture);
    for (const Probe& probe : c.probes) {
      SCOPED_TRACE("at " + std::to_string(probe.at.x) + ", " + std::to_string(probe.at.y));
      // A clear pixel may carry any red, green and blue, so only its alpha is compared.
      if (probe.colour == 0) {
        EXPECT_EQ(0u, At(texture, probe.at.x, probe.at.y) >> 24);
      } else {
        EXPECT_EQ(probe.colour, At(texture, probe.at.x, probe.at.y));
      }
    }
  }
}

TEST_F(PainterTest, ALocalProgramWithoutAShellIconDrawsNothingAndTriesAgain) {
  // With the shell library gone, no icon can be obtained for the path.
  ASSERT_TRUE(sim::shellicons::RemoveShellLibrary());
  CNativeItemIconPainter painter;
  Size(painter);
  painter.SetIconPath(CZRStringW(u"C:\\Work\\plan.txt"));
  painter.Draw(Canvas(), &kBox, FALSE, FALSE, 0);
  EXPECT_EQ(nullptr, Composed(painter));
  // A failed attempt isn't counted and leaves no texture, and no default picture takes its place.
  EXPECT_EQ(0, painter.CompositionCount());
}

}  // namespace
}  // namespace pandrel::test
