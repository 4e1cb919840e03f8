// The recent row in a test window: which ids fill which cells, what is
// fetched, the title and row frame, clicks by press and release, the app
// open with its reports, and the refresh of a cell.
#include "guidescreen/CRecentAppCtrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "core/ComModule.h"
#include "core/ElementTestSupport.h"
#include "core/LXElementCreate.h"
#include "core/NotifyBridgeBinding.h"
#include "core/OXHttpBinding.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "pixmill/pixmill_sim.h"
#include "BatchTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/IconTitleFace.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"
#include "winapi/registry.h"
#include "winapi/window.h"

using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

using pandrel::test::kBatchPath;
// The ids of a test run upward from this one. The scripted reply and the logo path below spell out
// 300000001 and 300000002 in full, so they have to change together with it.
constexpr uint32_t kFirst = 300000001;

// Consecutive ids: Ids(kFirst, 3) gives 300000001, 300000002 and 300000003. A count of 0 gives an
// empty list.
std::vector<UINT32> Ids(uint32_t first, size_t count) {
  std::vector<UINT32> ids;
  for (size_t i = 0; i < count; ++i) ids.push_back(first + static_cast<uint32_t>(i));
  return ids;
}

// A real row control in a shown popup window. The loopback server answers the batch queries, and
// the simulations record the starts, installs and reports that a click leads to. Tests act through
// the interface in m_row and look inside through m_impl, which is the same object.
class RecentAppCtrlTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::pixmill::SetFontConfigFile(pandrel::test::SourceDir() / "res/fonts/fonts.conf");
    // The HTTP library is unloaded before the test as well as after it, so that a binding left
    // loaded earlier does not carry over into this one.
    OXHttp::Unload();
    m_server = std::make_unique<LoopbackServer>();
    // By default a fetch succeeds but brings no application, so cells stay without a name unless a
    // test scripts another reply or sets the information itself.
    m_server->SetDefault(kBatchPath, ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "");
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    // The window is 100 high and the row only 46, which leaves room below the row for a release
    // that is outside it but still in the window.
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{0, 0, 1000, 100}));
    ASSERT_EQ(S_OK, m_window->Show(SW_SHOWNA));
    // CreateInstance hands out an object with no reference counted yet. The assignment to m_row
    // takes the first one; m_impl counts none and is valid only while m_row holds the object.
    ATL::CComObject<CRecentAppCtrl>* made = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CRecentAppCtrl>::CreateInstance(&made));
    m_row = made;
    m_impl = made;
    ASSERT_EQ(S_OK, m_row->Create(m_window, 0));
    ASSERT_EQ(S_OK, m_row->SetRect(RECT{0, 0, 900, 46}));
  }
  void TearDown() override {
    // The row is destroyed before the window it stands in. The singletons then shut down before
    // the HTTP and notify bindings are unloaded, and the server goes last, so that a request still
    // under way keeps its peer until then.
    if (m_row) m_row->Destroy();
    m_row.Release();
    if (m_window) m_window->Destroy();
    m_window.Release();
    SingletonRegistry::Shutdown();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    NotifyBridgeBinding::Unload();
    PlatformFixture::TearDown();
    m_server.reset();
  }

  // Returns after the message loop has gone idle, so work the row posted to itself is done when
  // the test reads the cells. A reply from the server may still be on its way at that point.
  void Show(const std::vector<UINT32>& ids) {
    ASSERT_EQ(S_OK, m_row->SetApps(&ids));
    RunUntilIdle();
  }
  std::vector<std::vector<uint32_t>> Batches() { return pandrel::test::BatchIdsOf(*m_server); }
  // The app id of each cell position that shows, in order.
  std::vector<uint32_t> Shown() {
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < CRecentAppCtrl::kMaxCells; ++i) {
      IRecentAppItem* cell = m_impl->CellAt(i);
      // A position with no cell and one with a hidden cell are both passed over. The result gives
      // the order of the visible ids but not their positions, so a gap has to be checked through
      // CellAt.
      if (!cell || pandrel::test::HiddenOf(cell)) continue;
      UINT32 id = 0;
      cell->GetAppId(&id);
      ids.push_back(id);
    }
    return ids;
  }
  ATL::CComPtr<ILXFrame> Part(LPCWSTR name) {
    ATL::CComPtr<ILXFrame> part;
    // The failure text carries just the first three characters, "no Rec" for "RecentlyImgSta". A
    // name given here must therefore have at least three, and they should be plain ASCII because
    // each one is narrowed to a char.
    EXPECT_TRUE(GetChildElementAs(m_row.p, name, &part)) << "no " << std::string(name, name + 3);
    return part;
  }
  POINT CellCenter(size_t position) {
    RECT rect{};
    // Screen coordinates, because the simulated mouse takes its points in those and not relative
    // to the row.
    m_impl->CellAt(position)->GetScreenRect(&rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // Gives the app both a run address and the installed mark. With both, a click leads to a start;
  // an app without them is offered for installation when the user is logged in.
  static void Runnable(uint32_t appId) {
    sim::infohub::SetQuickAppInfo(appId, "run_url", "http://apps.example/run");
    sim::infohub::SetAppInstalled(appId, true);
  }

  std::unique_ptr<LoopbackServer> m_server;
  ATL::CComPtr<ILXPopupWin> m_window;
  ATL::CComPtr<IRecentAppCtrl> m_row;
  CRecentAppCtrl* m_impl = nullptr;
};

// The eighth and ninth id are neither shown nor asked for, and the seven that remain go out
// together in a single batch, in list order.
TEST_F(RecentAppCtrlTest, NineIdsFillSevenCellsAndOnlyThoseAreFetched) {
  Show(Ids(kFirst, 9));
  const std::vector<UINT32> seven = Ids(kFirst, 7);
  const std::vector<uint32_t> first(seven.begin(), seven.end());
  EXPECT_EQ(Shown(), first);
  EXPECT_EQ(Batches(), std::vector<std::vector<uint32_t>>{first});
}

TEST_F(RecentAppCtrlTest, CompleteAppsAreNotFetched) {
  // Name, logo file and run address known: nothing to fetch for it.
  const std::filesystem::path logo = HostPath(u"C:\\Orvix\\Apps\\300000002\\logo_16.png");
  // The file has to exist on disk, not just be named in the application's information. HostPath
  // turns the Windows path used there into the place where it is really written.
  std::filesystem::create_directories(logo.parent_path());
  std::ofstream(logo) << "png";
  sim::infohub::SetAppInfo(kFirst + 1, "name", "有名字");
  sim::infohub::SetAppInfo(kFirst + 1, "logo_16_url", "C:\\Orvix\\Apps\\300000002\\logo_16.png");
  Runnable(kFirst + 1);
  // Runnable also marks the app as installed. That is taken back, so the skipped fetch rests on
  // the name, logo and address alone.
  sim::infohub::SetAppInstalled(kFirst + 1, false);
  Show({kFirst, kFirst + 1});
  EXPECT_EQ(Batches(), (std::vector<std::vector<uint32_t>>{{kFirst}}));
  // A missing cell yields an empty name here, which fails the comparison instead of crashing the
  // test.
  EXPECT_EQ(
      m_impl->CellOf(kFirst + 1) ? static_cast<CRecentAppItem*>(m_impl->CellOf(kFirst + 1))->Name() : CZRStringW(),
      CZRStringW(u"有名字"));
}

// 0xFFFFFFFF is the empty id. Of the four entries the second and fourth remain and move up to
// positions 0 and 1, and no cell is made for position 2.
TEST_F(RecentAppCtrlTest, EmptyIdsLeaveNoGap) {
  Show({0xFFFFFFFFu, 5 + kFirst, 0xFFFFFFFFu, 7 + kFirst});
  EXPECT_EQ(Shown(), (std::vector<uint32_t>{kFirst + 5, kFirst + 7}));
  EXPECT_EQ(m_impl->CellAt(2), nullptr);
}

// The rows run on one control in this order, so they also cover the changes: title shown, hidden,
// still hidden, then shown again.
TEST_F(RecentAppCtrlTest, TheTitleAndTheRowFrameFollowTheList) {
  struct Row {
    const char* name;
    std::vector<UINT32> ids;
    bool titleShown;
    LONG rowLeft;
  };
  const std::vector<Row> rows = {
      {"three apps", Ids(kFirst, 3), true, 86},
      {"an empty list", {}, false, 0},
      {"only empty ids", {0xFFFFFFFFu}, false, 0},
      {"one app again", Ids(kFirst, 1), true, 86},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Show(row.ids);
    EXPECT_EQ(!pandrel::test::HiddenOf(Part(u"RecentlyImgSta")), row.titleShown);
    EXPECT_EQ(!pandrel::test::HiddenOf(Part(u"SepLineImgSta")), row.titleShown);
    RECT rect{};
    Part(u"Container")->GetRect(&rect);
    EXPECT_EQ(rect.left, row.rowLeft);
    EXPECT_EQ(rect.top, 5);
    SIZE own{};
    Part(u"Container")->GetSize(&own);
    SIZE title{};
    Part(u"RecentlyImgSta")->GetSize(&title);
    SIZE wanted{};
    ATL::CComQIPtr<ILXCalcSizeSupporter> size(m_row);
    ASSERT_TRUE(size);
    EXPECT_EQ(S_OK, size->CalcSize(900, 46, &wanted));
    // The wanted width is that of the row frame alone, or with the title showing the frame plus
    // the title plus 50. Both parts are measured from the live layout, so the check does not
    // depend on the width of a cell.
    EXPECT_EQ(wanted.cx, row.titleShown ? own.cx + title.cx + 50 : own.cx);
  }
}

TEST_F(RecentAppCtrlTest, CellsBeyondAShorterListAreHiddenAndStartNothing) {
  Show(Ids(kFirst, 5));
  // Made startable so that the missing start further down can only come from the cell being out of
  // use.
  Runnable(kFirst + 4);
  Show(Ids(kFirst, 2));
  EXPECT_EQ(Shown(), (std::vector<uint32_t>{kFirst, kFirst + 1}));
  // The fifth cell still exists after the list shrinks to two; it is only hidden. The click event
  // is fired at it directly because the mouse cannot reach it.
  ATL::CComQIPtr<ILXEventSupporter> stale(m_impl->CellAt(4));
  ASSERT_TRUE(stale);
  stale->FireEvent(kRecentItemClick, nullptr);
  EXPECT_TRUE(sim::orvixcore::Starts().empty());
  // A repeated id counts as a place but shows nothing there.
  Show({kFirst, kFirst, kFirst + 3});
  EXPECT_EQ(Shown(), (std::vector<uint32_t>{kFirst, kFirst + 3}));
}

TEST_F(RecentAppCtrlTest, APressAndReleaseInsideClicksAndOutsideDoesNot) {
  Runnable(kFirst);
  Show(Ids(kFirst, 3));
  const POINT inside = CellCenter(0);
  // Same column, but y 90 lies below the row, which ends at 46.
  const POINT outside{inside.x, 90};
  ASSERT_TRUE(sim::uikit::MouseMove(inside));
  ASSERT_TRUE(sim::uikit::LeftDown(inside));
  auto* cell = static_cast<CRecentAppItem*>(m_impl->CellAt(0));
  EXPECT_TRUE(cell->IsPressed());
  ASSERT_TRUE(sim::uikit::MouseMove(outside));
  ASSERT_TRUE(sim::uikit::LeftUp(outside));
  RunUntilIdle();
  EXPECT_FALSE(cell->IsPressed());
  EXPECT_TRUE(sim::orvixcore::Starts().empty());

  ASSERT_TRUE(sim::uikit::Click(inside));
  RunUntilIdle();
  // Exactly one start after both attempts: the press that was released outside must not be made up
  // for by the later click.
  ASSERT_EQ(sim::orvixcore::Starts().size(), 1u);
  EXPECT_EQ(sim::orvixcore::Starts()[0].appId, kFirst);
  EXPECT_EQ(sim::orvixcore::Starts()[0].text, u"startSource=guide_screen_recent");
  EXPECT_EQ(sim::infohub::ButtonReports(), std::vector<std::string>{"0x8001ee6"});
  EXPECT_EQ(sim::infohub::AppClickReports().size(), 1u);
}

// The two reports part ways here. The app click report goes out even when the start returns an
// error, while the button report is sent only after a start that succeeded.
TEST_F(RecentAppCtrlTest, AFailedStartSendsNoRunReport) {
  Runnable(kFirst);
  sim::orvixcore::SetRunAppResult(-1);
  Show(Ids(kFirst, 1));
  ATL::CComQIPtr<ILXEventSupporter> cell(m_impl->CellAt(0));
  cell->FireEvent(kRecentItemClick, nullptr);
  EXPECT_EQ(sim::orvixcore::Starts().size(), 1u);
  EXPECT_TRUE(sim::infohub::ButtonReports().empty());
  EXPECT_EQ(sim::infohub::AppClickReports().size(), 1u);
}

// The app is never made runnable, so the same click that would start it asks for its installation
// instead and sends a different button report.
TEST_F(RecentAppCtrlTest, NotInstalledWhileLoggedInIsOfferedForInstall) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  RunUntilIdle();
  Show(Ids(kFirst, 1));
  ATL::CComQIPtr<ILXEventSupporter> cell(m_impl->CellAt(0));
  cell->FireEvent(kRecentItemClick, nullptr);
  EXPECT_TRUE(sim::orvixcore::Starts().empty());
  EXPECT_EQ(sim::infohub::InstallRequests(), (std::vector<sim::infohub::InstallRequest>{{kFirst, 0, 1}}));
  EXPECT_EQ(sim::infohub::ButtonReports(), std::vector<std::string>{"0x8001efa"});
}

TEST_F(RecentAppCtrlTest, AnAppUpdateRefreshesItsCell) {
  Show(Ids(kFirst, 2));
  auto* cell = static_cast<CRecentAppItem*>(m_impl->CellOf(kFirst + 1));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->Name().IsEmpty());
  sim::infohub::SetAppInfo(kFirst + 1, "name", "新名字");
  struct Row {
    DWORD flag;
    const char16_t* name;
  };
  // The flags differ only in their lowest bit. With 0x100 the cell keeps its empty name although
  // the new one is already available, and with 0x101 it reads it.
  for (const Row& row : std::vector<Row>{{0x100, u""}, {0x101, u"新名字"}}) {
    SCOPED_TRACE(row.flag);
    ASSERT_TRUE(sim::infohub::FireAppUpdated(kFirst + 1, row.flag));
    RunUntilIdle();
    EXPECT_EQ(cell->Name(), CZRStringW(row.name));
  }
  // One registration serves the whole row, though two cells are showing. Destroy must give it
  // back; TearDown calls Destroy once more, so a second call has to be harmless.
  EXPECT_EQ(sim::infohub::AppEventCallbackCount(sim::infohub::AppEvent::Updated), 1u);
  m_row->Destroy();
  EXPECT_EQ(sim::infohub::AppEventCallbackCount(sim::infohub::AppEvent::Updated), 0u);
}

TEST_F(RecentAppCtrlTest, FetchedInformationRefreshesItsCell) {
  // Replaces the empty default before Show, because showing the id is what sets off the fetch.
  m_server->SetDefault(kBatchPath, ScriptedReply::Json("{\"ec\":0,\"ls\":[{\"id\":300000001,\"name\":"
                                                       "\"取来的名字\",\"run_url\":\"http://apps.example/run\","
                                                       "\"3\":\"d\",\"49\":5,\"66\":1,\"default_window_width\":"
                                                       "800,\"default_window_height\":600}]}"));
  // The icon is asked for and missing: the app comes without it.
  pandrel::test::PointStringAt(u"platform:OD_APPINFO_ICON_HOST", *m_server, "/img$SHARD$");
  Show(Ids(kFirst, 1));
  auto* cell = static_cast<CRecentAppItem*>(m_impl->CellAt(0));
  // The reply arrives over a real connection, so an idle message loop does not mean it is there.
  // The wait ends as soon as the cell has a name.
  ASSERT_TRUE(RunUntil([&] { return !cell->Name().IsEmpty(); }, 10000));
  EXPECT_EQ(cell->Name(), CZRStringW(u"取来的名字"));
}

TEST_F(RecentAppCtrlTest, ACellWithoutItsAppKeepsItsState) {
  Show(Ids(kFirst, 1));
  IRecentAppItem* cell = m_impl->CellAt(0);
  // The empty id is refused before anything changes: the cell goes on reporting the app it had.
  EXPECT_EQ(cell->SetApp(0xFFFFFFFFu), E_FAIL);
  UINT32 id = 0;
  EXPECT_EQ(cell->GetAppId(&id), S_OK);
  EXPECT_EQ(id, kFirst);
  EXPECT_EQ(cell->GetAppId(nullptr), E_INVALIDARG);
  // Without a name the logo is the default picture.
  EXPECT_NE(pandrel::test::ShownPicture(static_cast<CRecentAppItem*>(cell)->Picture())
                .find(u"Controls\\Item\\app_default_icon.png"),
            std::u16string::npos);
}

TEST_F(RecentAppCtrlTest, TheNameIsLargerAndHigherWhenTheIconTitleFaceIsSimSun) {
  struct Row {
    const char* name;
    std::u16string face;
    DWORD major;
    int size;
    LONG top;
    LONG bottom;
  };
  const Row rows[] = {
      {"SimSun", u"SimSun", 6, 19, 6, 26},
      {"SimSun by its Chinese name", u"宋体", 10, 19, 6, 26},
      {"YaHei", u"Microsoft YaHei", 6, 13, 10, 30},
      {"SimSun before Vista", u"SimSun", 5, 13, 10, 30},
  };
  // Each cell is made after the face is set, so its font size is taken under that setting. NameBox
  // is static and needs no cell.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pandrel::test::SetIconTitleFace(row.face, row.major);
    ATL::CComObject<CRecentAppItem>* made = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CRecentAppItem>::CreateInstance(&made));
    ATL::CComPtr<IRecentAppItem> hold(made);
    EXPECT_EQ(made->NameFontSize(), row.size);
    // For this cell the name runs from 100 + 29 = 129 to 200 - 3 = 197. Its top is 206 with SimSun
    // from major version 6 on and 210 otherwise, and the height is 20 in both cases.
    const RECT box = CRecentAppItem::NameBox(RECT{100, 200, 200, 300});
    EXPECT_EQ(box.left, 129);
    EXPECT_EQ(box.right, 197);
    EXPECT_EQ(box.top, 200 + row.top);
    EXPECT_EQ(box.bottom, 200 + row.bottom);
  }
}

TEST_F(RecentAppCtrlTest, BothClassesAreRegistered) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  struct Row {
    const char16_t* clsid;
    const char16_t* progId;
  };
  const std::vector<Row> rows = {{u"{5BC05348-2224-46E9-8E5D-3637190BA91B}", u"CRecentAppCtrl.CRecentAppCtrl.1"},
                                 {u"{339E411B-4893-4144-98A9-2A0E9B7A3360}", u"CRecentAppItem.CRecentAppItem.1"}};
  for (const Row& row : rows) {
    WCHAR progId[256] = {};
    // The registry call counts in bytes, not characters, and writes the length it used back into
    // this variable, so it is set anew for each row.
    LONG bytes = sizeof progId;
    const std::u16string key = std::u16string(u"CLSID\\") + row.clsid + u"\\ProgID";
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), progId, &bytes));
    EXPECT_EQ(std::u16string(progId), row.progId);
  }
  EXPECT_EQ(S_OK, DllUnregisterServer());
}

}  // namespace
