// The guide screen's addin and frame on a desktop of fake screens: the frame
// made once for screen 3's key, its controls one loop turn later and filled
// from the data service, the data events it follows, the work-area layout,
// the my-apps button and the shutdown; then a login and a newer category
// list from the loopback server reaching the cells.
#include "guidescreen/CGuideScreenAddin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "GuideTestSupport.h"
#include "core/ComModule.h"
#include "core/DesktopMetrics.h"
#include "core/ElementTestSupport.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "frame/FrameTestSupport.h"
#include "guidescreen/CGuideScreenDataService.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/OrvixItem.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/registry.h"

using pandrel::test::FakeAddinScope;
using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

// A key carries the screen id in its low part, so these are 65537 for screen 1 and 65539 for
// screen 3.
constexpr int kMirrorKey = (1 << 16) | 1;
constexpr int kGuideKey = (1 << 16) | 3;
constexpr char kCategoryPath[] = "/pc/guidewindow/recommend.js";
constexpr char kFriendsPath[] = "/orvix2app_friendrelevant_app";
constexpr char kRecentPath[] = "/orvix2app_recent_app";

// Category c gets 9 + c apps, from 9 up to 13, with ids starting at first + 100 * c. For first
// 310000000, category 2 holds 310000200 to 310000210. The different lengths and the gaps of 100
// make a list that lands in the wrong cell show up.
std::string CategoryList(int version, uint32_t first) {
  std::string text = "{\"t\":" + std::to_string(version) + ",\"categorier\":[";
  const char* names[] = {"玩游戏", "看视频", "看电子书", "听音乐", "生活帮手"};
  for (int c = 0; c < 5; ++c) {
    if (c) text += ",";
    text += std::string("{\"name\":\"") + names[c] + "\",\"apps\":[";
    for (int a = 0; a < 9 + c; ++a) {
      if (a) text += ",";
      text += "{\"appid\":" + std::to_string(first + 100 * c + a) + "}";
    }
    text += "]}";
  }
  return text + "]}";
}

// Builds the whole desktop around a real addin, logged out and with empty default replies. Tests
// reach the screen through the addin, and its controls exist only after Open() or a visit to
// screen 3.
class GuideScreenTest : public pandrel::test::GuideFixture {
 protected:
  void SetUp() override {
    GuideFixture::SetUp();
    sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
    RunUntilIdle();
    // The item classes are created through COM, so their factories must be registered before the
    // addin can build cells. The cookies are kept so that TearDown can revoke them.
    for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
      ATL::CComPtr<IClassFactory> factory;
      ASSERT_EQ(S_OK, DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
      m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
    }
    // App details come from a server of their own, so these requests do not mix with those counted
    // on m_server. The host setting has to point there before the addin starts.
    m_batch = std::make_unique<LoopbackServer>();
    m_batch->SetDefault(pandrel::test::kBatchPath, ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_batch, "");
    // The default category list has version 0 and no entries, which leaves room for a test to send
    // a newer one.
    m_server->SetDefault(kCategoryPath, ScriptedReply::Json(R"({"t":0,"categorier":[]})"));
    m_server->SetDefault(kFriendsPath, ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[]}})"));
    m_server->SetDefault(kRecentPath, ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[]}})"));
    m_fakes = std::make_unique<FakeAddinScope>(std::vector<AddinSlot>{AddinSlot::Guide});
    Desk_Init();
    RunUntilIdle();
    m_addin = std::make_unique<CGuideScreenAddin>();
    ASSERT_TRUE(m_addin->Create());
    ASSERT_TRUE(m_addin->Init());
    Settle();
  }
  void TearDown() override {
    // Tests that shut the addin down themselves also reset the pointer, so Uninit does not run a
    // second time here.
    if (m_addin) m_addin->Uninit();
    m_addin.reset();
    Desk_Exit();
    DesktopMetrics::Release();
    for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
    GuideFixture::TearDown();
    EventBus::Clear();
    m_fakes.reset();
    m_batch.reset();
  }
  // Handling the first replies may send further requests. The second round waits for those and
  // delivers their results too.
  void Settle() {
    (void)sim::oxhttp::WaitUntilIdle();
    RunUntilIdle();
    (void)sim::oxhttp::WaitUntilIdle();
    RunUntilIdle();
  }
  // The event carries the address of out, and the handler fills it in during the call. The result
  // is read at once, and it stays null when no handler answers for the key.
  ATL::CComPtr<ILXFrame> AskFrame(int key) {
    ATL::CComPtr<ILXFrame> out;
    FireEventTwo<int, ILXFrame**>(EventId::kScreenFrameWanted, key, &out);
    return out;
  }
  // Gives null until the frame has been asked for. Container() can be null for longer, because the
  // controls are made one loop turn after the frame.
  CGuideScreen* Screen() const { return static_cast<CGuideScreen*>(m_addin->GuideScreen()); }
  CRecommendAppContainer* Container() const {
    return Screen() ? static_cast<CRecommendAppContainer*>(Screen()->Container()) : nullptr;
  }
  // Shows the screen: its frame asked for, then its controls made.
  void Open() {
    ASSERT_TRUE(AskFrame(m_addin->ScreenKey()));
    RunUntilIdle();
    ASSERT_NE(Container(), nullptr);
  }
  // Counts over the whole log so far. A test that wants the effect of one step has to clear the
  // log first.
  static size_t Tagged(const char16_t* tag) {
    size_t n = 0;
    for (const auto& record : sim::sharedkit::LoggedRecords()) n += record.tag == tag ? 1 : 0;
    return n;
  }
  // The two seconds of simulated time let the switch finish before the current screen is checked.
  void SwitchTo(int screenId) {
    (void)Desk_SwitchToScreenId(screenId);
    AdvanceAndRun(2000);
    ASSERT_EQ(Desk_GetScreenId(Desk_GetCurrentScreen()), screenId);
  }
  // WM_NULL does nothing at its window. Taking it from the queue after the clock has moved gives
  // the thread a latest message with the new time.
  static void FreshMessageTime() {
    AdvanceAndRun(50);
    PostMessageW(sim::desktop::TaskbarWindow(), WM_NULL, 0, 0);
    RunUntilIdle();
  }
  // Empty when no report with this id has been made, which lets a test tell "not yet reported"
  // from a reported value.
  std::optional<std::vector<uint8_t>> Stay(DWORD id) {
    return sim::infohub::ReportBuf(id, 0x1000000, 1);
  }
  // Refills the existing games cell with 20 apps, ids 300000001 to 300000020, so that there is a
  // second page to turn to. The controls must already exist.
  void ShowGamesOnPage1() {
    std::vector<CategoryAppRecord> apps;
    for (uint32_t i = 0; i < 20; ++i) apps.push_back({300000001 + i, {}});
    ASSERT_EQ(S_OK, Container()->AddCategory(CZRBSTR(u"玩游戏"), &kGuideCategories[0].images, &apps));
    AdvanceAndRun(50);
    static_cast<CCategoryAppCtrl*>(Container()->Cells()[0].p)->Pager().OnNextPage();
  }

  std::unique_ptr<FakeAddinScope> m_fakes;
  std::unique_ptr<LoopbackServer> m_batch;
  std::vector<DWORD> m_cookies;
  std::unique_ptr<CGuideScreenAddin> m_addin;
};

TEST_F(GuideScreenTest, TheFrameIsMadeOnceForItsOwnKey) {
  EXPECT_EQ(m_addin->ScreenKey(), kGuideKey);
  // A key for another screen is not answered, and asking for it must not create the guide screen
  // as a side effect.
  EXPECT_EQ(AskFrame(kMirrorKey), nullptr);
  EXPECT_EQ(m_addin->GuideScreen(), nullptr);
  ATL::CComPtr<ILXFrame> frame = AskFrame(kGuideKey);
  ASSERT_TRUE(frame);
  IGuideScreen* made = m_addin->GuideScreen();
  ASSERT_NE(made, nullptr);
  // The handler served once: a second ask reaches nothing.
  EXPECT_EQ(AskFrame(kGuideKey), nullptr);
  EXPECT_EQ(m_addin->GuideScreen(), made);
  // Three asks were made in this test, but only the one that created the frame may log the start
  // of the switch.
  EXPECT_EQ(Tagged(u"PerfStand.GuideScreenBeginSwitch"), 1u);
}

TEST_F(GuideScreenTest, TheControlsComeOneTurnLaterFilledFromTheService) {
  // Open() would run the loop as well. Asking for the frame alone keeps the moment at which the
  // screen exists without its controls.
  ASSERT_TRUE(AskFrame(kGuideKey));
  EXPECT_EQ(Screen()->Container(), nullptr);
  EXPECT_EQ(Screen()->RecentRow(), nullptr);
  // Data can arrive in this gap. The update calls must then return 0 without touching controls
  // that are not there yet.
  EXPECT_EQ(Screen()->OnCategoryAppUpdated(), 0);
  EXPECT_EQ(Screen()->OnRecentAppUpdated(), 0);
  RunUntilIdle();
  ASSERT_NE(Container(), nullptr);
  EXPECT_NE(Screen()->RecentRow(), nullptr);
  ASSERT_EQ(Container()->Cells().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    // GetCategory hands over a BSTR that the caller has to free. The captions must come in the
    // order of kGuideCategories, since cells are found by index elsewhere.
    BSTR caption = nullptr;
    ASSERT_EQ(S_OK, Container()->Cells()[i]->GetCategory(&caption));
    EXPECT_EQ(CZRStringW(caption), CZRStringW(kGuideCategories[i].caption));
    ::SysFreeString(caption);
  }
  // Before the first friends' reply the friends' cell stands bare.
  ASSERT_NE(Container()->FriendControl(), nullptr);
  EXPECT_EQ(Tagged(u"PerfStand.GuideScreenEndSwitch"), 1u);
}

TEST_F(GuideScreenTest, TheDataEventsFollowTheirFilter) {
  Open();
  struct Row {
    const char* name;
    std::function<void()> fire;
    const char16_t* tag;
    size_t refreshes;
  };
  // A category refresh needs both success and a change. The friends' event refreshes even on
  // failure, while recent and recommended apps need success. A started app always refreshes the
  // recent row, and recommendations are counted under the friends' tag because they fill the same
  // cell.
  const std::vector<Row> rows = {
      {"category ok and changed", [] { FireEventTwo<bool, bool>(kGuideEventCategory, true, true); },
       u"PerfStand.GuideScreenEndUpdateCategory", 1},
      {"category ok, same version", [] { FireEventTwo<bool, bool>(kGuideEventCategory, true, false); },
       u"PerfStand.GuideScreenEndUpdateCategory", 0},
      {"category failed", [] { FireEventTwo<bool, bool>(kGuideEventCategory, false, true); },
       u"PerfStand.GuideScreenEndUpdateCategory", 0},
      {"friends failed", [] { FireEventOne<bool>(kGuideEventFriends, false); },
       u"PerfStand.GuideScreenEndUpdateFriendUsing", 1},
      {"friends ok", [] { FireEventOne<bool>(kGuideEventFriends, true); }, u"PerfStand.GuideScreenEndUpdateFriendUsing",
       1},
      {"recent failed", [] { FireEventOne<bool>(kGuideEventRecent, false); }, u"PerfStand.GuideScreenEndUpdateRecent", 0},
      {"recent ok", [] { FireEventOne<bool>(kGuideEventRecent, true); }, u"PerfStand.GuideScreenEndUpdateRecent", 1},
      {"an app started", [] { FireEventNoArgs(kGuideEventRecentChanged); }, u"PerfStand.GuideScreenEndUpdateRecent", 1},
      {"recommendation failed", [] { FireEventOne<bool>(kGuideEventRecommend, false); },
       u"PerfStand.GuideScreenEndUpdateFriendUsing", 0},
      {"recommendation ok", [] { FireEventOne<bool>(kGuideEventRecommend, true); },
       u"PerfStand.GuideScreenEndUpdateFriendUsing", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Several rows share a tag, so the log is emptied before each one. Otherwise a refresh from an
    // earlier row would be counted again.
    sim::sharedkit::ClearLog();
    row.fire();
    EXPECT_EQ(Tagged(row.tag), row.refreshes);
  }
}

TEST_F(GuideScreenTest, TheGuidePanelFollowsTheWorkArea) {
  Open();
  const RECT work = GetWorkAreaRect();
  RECT panel{};
  Screen()->GuidePanel()->GetRect(&panel);
  // The panel starts 30 pixels inside the work area at both top and bottom. For a work area from 0
  // to 1040 that gives 30 to 1010.
  EXPECT_EQ(panel.top, work.top + 30);
  EXPECT_EQ(panel.bottom, work.bottom - 30);
  // The work area itself stays the same, only the event is fired. The new layout keeps the upper
  // margin but runs to the lower edge, 30 to 1040 in the same example.
  FireEventTwoInts(EventId::kWorkAreaChanged, 1, 1);
  Screen()->GuidePanel()->GetRect(&panel);
  EXPECT_EQ(panel.left, work.left);
  EXPECT_EQ(panel.top, work.top + 30);
  EXPECT_EQ(panel.bottom, work.bottom);
  RECT own{};
  Screen()->GetRect(&own);
  const RECT screen = GetScreenRect();
  // The screen's own window is as wide as the full screen, not just the work area. Only the panel
  // inside it follows the work area.
  EXPECT_EQ(own.right - own.left, screen.right - screen.left);
}

TEST_F(GuideScreenTest, MyAppsSwitchesToTheAppScreenAndReports) {
  Open();
  ATL::CComPtr<ILXFrame> button;
  // The button is looked up by its layout name, so renaming it there breaks this test.
  ASSERT_TRUE(GetChildElementAs(static_cast<ILXElement*>(Screen()->GuidePanel()), u"MyAppBtn", &button));
  FreshMessageTime();
  // The click is raised on the element itself and needs no mouse position. The switch it starts
  // then gets two seconds to finish.
  ATL::CComQIPtr<ILXEventSupporter>(button)->FireEvent(LXE_CLICK, nullptr);
  AdvanceAndRun(2000);
  EXPECT_EQ(Desk_GetScreenId(Desk_GetCurrentScreen()), 2);
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001ec7");
}

TEST_F(GuideScreenTest, ShuttingDownOnScreen3ReportsTheStaysFirst) {
  FreshMessageTime();
  SwitchTo(3);
  RunUntilIdle();
  ASSERT_NE(Container(), nullptr);
  ShowGamesOnPage1();
  AdvanceAndRun(2000);
  // Nothing is reported while the page is still in view. The report checked below must therefore
  // come from Uninit.
  EXPECT_EQ(Stay(0x8001ee7), std::nullopt);
  ASSERT_TRUE(m_addin->Uninit());
  EXPECT_EQ(Stay(0x8001ee7), (std::vector<uint8_t>{0x00, 0x02}));
  m_addin.reset();
}

TEST_F(GuideScreenTest, ShuttingDownOnAnotherScreenReportsNothingMore) {
  FreshMessageTime();
  SwitchTo(3);
  RunUntilIdle();
  ShowGamesOnPage1();
  AdvanceAndRun(3000);
  FreshMessageTime();
  SwitchTo(1);  // leaving reports the stay on page 1
  // Keeps the report made on leaving the screen, to compare with after the shutdown.
  const auto left = Stay(0x8001ee7);
  ASSERT_TRUE(left);
  // Time spent on another screen must not count. If the shutdown reported again, these five
  // seconds would change the value.
  AdvanceAndRun(5000);
  ASSERT_TRUE(m_addin->Uninit());
  EXPECT_EQ(Stay(0x8001ee7), left);
  m_addin.reset();
}

TEST_F(GuideScreenTest, ShuttingDownBeforeAnyVisitMakesNoControl) {
  ASSERT_TRUE(m_addin->Uninit());
  // After the shutdown the key is -1 and the frame handler is gone, so asking with the former key
  // creates nothing.
  EXPECT_EQ(m_addin->ScreenKey(), -1);
  EXPECT_EQ(AskFrame(kGuideKey), nullptr);
  EXPECT_EQ(m_addin->GuideScreen(), nullptr);
  m_addin.reset();
}

TEST_F(GuideScreenTest, ALoginAndANewerCategoryListReachTheCells) {
  Open();
  // The cell is fetched before any data arrives and used again afterwards. The login therefore has
  // to fill this same object and not replace it.
  const auto* friendCell = static_cast<CFriendUsingAppCtrl*>(Container()->FriendControl());
  // Both replies are queued before the login, because the change to logged in sends the two
  // queries by itself.
  m_server->Enqueue(kFriendsPath, ScriptedReply::Json(
                                      R"({"retcode":0,"result":{"ls":[{"appid":300000001,"usecount":3},{"appid":300000002,"usecount":1}]}})"));
  m_server->Enqueue(kRecentPath,
                    ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[{"appid":300000011,"time":1700000000},{"appid":300000012,"time":1700000001}]}})"));
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
  // Settle alone could return before the queries have started. Waiting for the request to arrive
  // makes sure there is something to settle.
  ASSERT_TRUE(RunUntil([&] { return m_server->RequestsTo(kRecentPath).size() == 1; }, 10000));
  Settle();
  AdvanceAndRun(10);
  // Index 1 is the second of the two friends' apps, so its cell exists only if the whole list was
  // taken over.
  ASSERT_NE(friendCell->FriendCellAt(1), nullptr);
  EXPECT_TRUE(friendCell->IsFriendMode());
  auto* recent = static_cast<CRecentAppCtrl*>(Screen()->RecentRow());
  EXPECT_EQ(recent->ShownCells(), 2u);
  EXPECT_NE(recent->CellOf(300000012), nullptr);

  // Version 9 is above the default list's 0, so this reply counts as a change and refreshes the
  // cells.
  m_server->Enqueue(kCategoryPath, ScriptedReply::Json(CategoryList(9, 310000000)));
  Singlton<CGuideScreenDataService>::Instance()->BeginUpdateCategory();
  // A category request was already made before this one, so the wait is for the second.
  ASSERT_TRUE(RunUntil([&] { return m_server->RequestsTo(kCategoryPath).size() >= 2; }, 10000));
  Settle();
  AdvanceAndRun(50);
  ASSERT_EQ(Container()->Cells().size(), 5u);
  for (size_t c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    auto* cell = static_cast<CCategoryAppCtrl*>(Container()->Cells()[c].p);
    ASSERT_EQ(cell->Apps().size(), 9 + c);
    // Follows the numbering of CategoryList: the last cell has 13 apps and starts at 310000400.
    EXPECT_EQ(cell->Apps()[0].appId, 310000000 + 100 * c);
    ASSERT_NE(cell->Pager().CellAt(0), nullptr);
  }
}

TEST_F(GuideScreenTest, TheGuideClassesAreRegistered) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  struct Row {
    const char16_t* clsid;
    const char16_t* progId;
  };
  const std::vector<Row> rows = {
      {u"{02F91C3E-6BFA-43E0-B005-0BD199572A3A}", u"CCategoryAppCtrl.CCategoryAppCtrl.1"},
      // A ProgID holds at most 39 characters: the second name is cut.
      {u"{55CEFB28-4D88-41E0-85D7-787C705796F8}", u"CFriendUsingAppCtrl.CFriendUsingAppCt.1"},
      {u"{9A1D2C47-3E5B-4F60-8B71-C2D3E4F5A6B7}", u"CRecommendAppContainer.CRecommendAppC.1"},
      {u"{C4E2A9B7-1D3F-4A85-9E6C-7B0D2F1A3C58}", u"CGuideScreen.CGuideScreen.1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.progId, row.progId + 8));
    WCHAR progId[256] = {};
    // RegQueryValueW takes the buffer size in bytes, not in characters, hence sizeof.
    LONG bytes = sizeof progId;
    // The name is the default value of the ProgID key below the class id, with a version suffix of
    // ".1".
    const std::u16string key = std::u16string(u"CLSID\\") + row.clsid + u"\\ProgID";
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), progId, &bytes));
    EXPECT_EQ(std::u16string(progId), row.progId);
  }
  // Takes the registry entries away again so that they do not remain for later tests.
  EXPECT_EQ(S_OK, DllUnregisterServer());
}

}  // namespace
