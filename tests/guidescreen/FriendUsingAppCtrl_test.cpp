// The friends' cell in a test window, driven by sequences of lists: the
// login prompt, the friends' page, the wait for and the pages of
// guess-you-like apps (asked of the loopback server), the report buffers,
// the reports of each mode and the login and refresh buttons.
#include "guidescreen/CFriendUsingAppCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "GuideTestSupport.h"
#include "core/ComModule.h"
#include "core/ElementTestSupport.h"
#include "core/LXElementCreate.h"
#include "core/OXHttpBinding.h"
#include "guidescreen/CGuideScreenDataService.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/OrvixItem.h"
#include "orvixcore/orvixcore_sim.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/IconTitleFace.h"
#include "support/LoopbackServer.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/window.h"

using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

// Drives one CFriendUsingAppCtrl, created inside a popup window, with lists, raw messages and
// fired events, then compares its parts, report buffers, button reports and app starts with
// expected values. A test first prepares what the control should find, such as the login state,
// then calls Make, then feeds lists through SetFriends and SetGuesses. Two loopback servers answer
// it: m_server takes the requests for guesses and m_batch the app info batches. m_cell holds the
// reference to the control, while m_impl is a plain pointer to the same object for its getters and
// is valid only as long as m_cell is set.
constexpr uint32_t kFirst = 300000001;
constexpr char kRecommendPath[] = "/orvix2app_commend_rand";

// Ids run upward from first and friend counts start at 2, so Friends(3) gives 300000001 with 2
// friends, 300000002 with 3 and 300000003 with 4. Distinct counts let a tip be traced back to its
// record.
std::vector<FriendAppRecord> Friends(size_t count, uint32_t first = kFirst) {
  std::vector<FriendAppRecord> records;
  for (size_t i = 0; i < count; ++i) records.push_back({first + static_cast<uint32_t>(i), static_cast<uint32_t>(i + 2)});
  return records;
}

// A count of zero gives an empty list, which the steps below use for the case of no guesses.
std::vector<uint32_t> Ids(uint32_t first, size_t count) {
  std::vector<uint32_t> ids;
  for (size_t i = 0; i < count; ++i) ids.push_back(first + static_cast<uint32_t>(i));
  return ids;
}

class FriendUsingAppCtrlTest : public pandrel::test::GuideFixture {
 protected:
  void SetUp() override {
    GuideFixture::SetUp();
    sim::pixmill::SetFontConfigFile(pandrel::test::SourceDir() / "res/fonts/fonts.conf");
    // Registering both class objects lets creation by these CLSIDs succeed without an installed
    // server. The cookies are kept because each registration has to be revoked in TearDown.
    for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
      ATL::CComPtr<IClassFactory> factory;
      ASSERT_EQ(S_OK, DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
      m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
    }
    m_batch = std::make_unique<LoopbackServer>();
    // An empty but well-formed answer is the default on both servers, so a test that scripts no
    // reply still gets a valid one that brings no apps.
    m_batch->SetDefault(pandrel::test::kBatchPath, ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_batch, "");
    m_server->SetDefault(kRecommendPath, ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[]}})"));
    // The record of reported lists belongs to the class and outlives a control. Without this
    // reset, TheReportBuffers would depend on which tests ran earlier in the same process, since a
    // kind is written only once.
    CFriendUsingAppCtrl::ForgetReportedLists();
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{0, 0, 400, 300}));
    ASSERT_EQ(S_OK, m_window->Show(SW_SHOWNA));
  }
  // The cell is destroyed and released before the window that hosts it, and the class objects are
  // revoked only when no cell is left. m_batch goes last, so it still listens while the base
  // fixture shuts down.
  void TearDown() override {
    if (m_cell) m_cell->Destroy();
    m_cell.Release();
    if (m_window) m_window->Destroy();
    m_window.Release();
    for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
    GuideFixture::TearDown();
    m_batch.reset();
  }

  // CreateInstance returns an object with a reference count of zero, so m_cell must take its
  // reference before Create runs. A failed ASSERT here leaves only this helper, not the test that
  // called it.
  void Make() {
    ATL::CComObject<CFriendUsingAppCtrl>* made = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CFriendUsingAppCtrl>::CreateInstance(&made));
    m_cell = made;
    m_impl = made;
    ASSERT_EQ(S_OK, m_cell->Create(m_window, 0));
  }
  void SetFriends(const std::vector<FriendAppRecord>& records) {
    ASSERT_EQ(S_OK, m_cell->SetApps(&records));
    // Moves the virtual clock by ten milliseconds instead of only emptying the queue as SetGuesses
    // does, so work due within that time has run before the checks.
    AdvanceAndRun(10);
  }
  void SetGuesses(const std::vector<uint32_t>& ids) {
    ASSERT_EQ(S_OK, m_cell->SetRecommendApps(&ids));
    RunUntilIdle();
  }
  // A part that cannot be found records a failure and counts as not shown, so a misspelt name
  // cannot pass as a hidden part.
  bool Shown(LPCWSTR name) {
    ATL::CComPtr<ILXFrame> part;
    EXPECT_TRUE(GetChildElementAs(m_cell.p, name, &part));
    return part && !pandrel::test::HiddenOf(part);
  }
  // Starts from FALSE, so a part that is not found reads as disabled.
  bool Enabled(LPCWSTR name) {
    ATL::CComPtr<ILXFrame> part;
    BOOL enabled = FALSE;
    if (GetChildElementAs(m_cell.p, name, &part)) part->GetEnabled(&enabled);
    return enabled != FALSE;
  }
  // Positions without a cell and cells that are hidden both count as not shown, because a cell may
  // stay in place after its list is gone.
  size_t FriendCellsShown() {
    size_t shown = 0;
    for (size_t i = 0; i < CFriendUsingAppCtrl::kFriendCells; ++i) {
      IOrvixItem* cell = m_impl->FriendCellAt(i);
      if (cell && !pandrel::test::HiddenOf(cell)) ++shown;
    }
    return shown;
  }
  // Looks at the cells of all pages, but a page gets cells only on its first visit. Twenty guesses
  // therefore count as 8 until the page is turned.
  size_t GuessCellsShown() {
    size_t shown = 0;
    for (size_t i = 0; i < GuideAppPager::kMaxCells; ++i) {
      IOrvixItem* cell = m_impl->Pager().CellAt(i);
      if (cell && !pandrel::test::HiddenOf(cell)) ++shown;
    }
    return shown;
  }
  // Waits for the HTTP work first and then runs the messages it posted, so a request still on its
  // way is counted. The result is the total so far, not the number since the last call.
  size_t RecommendRequests() {
    (void)sim::oxhttp::WaitUntilIdle();
    RunUntilIdle();
    return m_server->RequestsTo(kRecommendPath).size();
  }
  // Hands the message straight to the cell's handler with another element as its target, which
  // imitates a message from a child without moving a real mouse.
  void Raise(UINT id, ILXElement* on) {
    LXMessage message{};
    message.words[0] = id;
    BOOL handled = FALSE;
    LXWORD result = 0;
    ATL::CComQIPtr<ILXMessageHandler> handler(m_cell);
    ASSERT_TRUE(handler);
    handler->HandleMessage(on, &message, &handled, &result, 0);
  }
  // Gives nullopt when nothing has been written for the id, which TheReportBuffers tells apart
  // from a buffer of zero bytes.
  static std::optional<std::vector<uint8_t>> Buffer(DWORD id) {
    return sim::infohub::ReportBuf(id, 0x1000000, 1);
  }

  std::unique_ptr<LoopbackServer> m_batch;
  std::vector<DWORD> m_cookies;
  ATL::CComPtr<ILXPopupWin> m_window;
  ATL::CComPtr<IFriendUsingAppCtrl> m_cell;
  CFriendUsingAppCtrl* m_impl = nullptr;
};

TEST_F(FriendUsingAppCtrlTest, LoggedOutAtCreationThePromptIsPaintedAHundredPixelsDown) {
  // The login state is set and its messages are run before Make, because the test is about the
  // state the control finds when it is created.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  RunUntilIdle();
  Make();
  EXPECT_TRUE(m_impl->IsFriendMode());
  EXPECT_TRUE(m_impl->IsPromptShown());
  EXPECT_TRUE(Shown(u"LoginPromptSta"));
  EXPECT_TRUE(Shown(u"LoginBtn"));
  EXPECT_FALSE(Shown(u"RefreshBtn"));
  HCANVAS canvas = CreateCanvas(320, 236, nullptr);
  ASSERT_NE(canvas, nullptr);
  const RECT where{0, 0, 320, 236};
  // The paint message carries the canvas in word 4 and the address of the rectangle in word 5.
  // Both must outlive the call, since only pointers are passed.
  LXMessage paint{};
  paint.words[0] = LXM_PAINT;
  paint.words[4] = reinterpret_cast<LXWORD>(canvas);
  paint.words[5] = reinterpret_cast<LXWORD>(&where);
  ATL::CComQIPtr<ILXMessageHandler> handler(m_cell);
  BOOL handled = FALSE;
  LXWORD result = 0;
  ASSERT_EQ(S_OK, handler->HandleMessage(m_cell, &paint, &handled, &result, 0));
  // Ink only in the text box (shadow two pixels lower), centred in 70..270.
  int top = 1000, bottom = -1, left = 1000, right = -1;
  // Finds the bounds of all pixels whose alpha is not zero. The start values lie outside the
  // canvas, so the first painted pixel replaces all four.
  for (int y = 0; y < 236; ++y) {
    for (int x = 0; x < 320; ++x) {
      if ((sim::pixmill::CanvasPixel(canvas, x, y) >> 24) == 0) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_GE(top, 100);
  // The limits bound the ink from both sides: no row above 100 or below 122, and no column left of
  // 70 or more than two pixels beyond 270.
  EXPECT_LE(bottom, 122);
  EXPECT_GE(left, 70);
  EXPECT_LE(right, 272);
  // This check also catches a canvas with no ink. The four limits above would pass with the start
  // values, but (1000 - 1) / 2 is 499, which is 329 away from 170.
  EXPECT_LE(std::abs((left + right) / 2 - 170), 4);
  // No data: E_POINTER.
  LXMessage bare{};
  bare.words[0] = LXM_PAINT;
  EXPECT_EQ(E_POINTER, handler->HandleMessage(m_cell, &bare, &handled, &result, 0));
  DeleteCanvas(canvas);
}

TEST_F(FriendUsingAppCtrlTest, ThePromptIsLargerWhenTheIconTitleFaceIsSimSun) {
  struct Row {
    const char* name;
    std::u16string face;
    DWORD major;
    int size;
  };
  // The larger size needs both the SimSun face, in upper or lower case, and a major version of at
  // least 6. The last row keeps the face and lowers the version to 5, which gives 13 again.
  const Row rows[] = {
      {"SimSun", u"SimSun", 6, 19},
      {"simsun in other case", u"SIMSUN", 6, 19},
      {"YaHei", u"Microsoft YaHei", 6, 13},
      {"SimSun before Vista", u"SimSun", 5, 13},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pandrel::test::SetIconTitleFace(row.face, row.major);
    ATL::CComObject<CFriendUsingAppCtrl>* made = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CFriendUsingAppCtrl>::CreateInstance(&made));
    // Takes the first reference, so each row's control is freed at the end of its pass. Create is
    // never called, which shows that the size does not depend on a window.
    ATL::CComPtr<IFriendUsingAppCtrl> hold(made);
    EXPECT_EQ(made->PromptFontSize(), row.size);
  }
}

// One control walks through all steps, so each row starts from the state the row before it left.
// Moving or removing a row changes what the later ones test.
TEST_F(FriendUsingAppCtrlTest, ListSequencesWalkTheStates) {
  Make();
  struct Step {
    const char* name;
    std::optional<size_t> friends;  // a friends' list of this size, else a guess-you-like list
    size_t guesses;
    bool friendMode;
    size_t friendCells, guessCells;
    bool prompt, login, refresh, refreshEnabled;
    size_t requests;  // guess-you-like requests so far
  };
  // Ten friends fill only the eight friend cells. An empty guess list has two outcomes: outside
  // friend mode it shows the refresh button, and in friend mode the login button and its prompt.
  const std::vector<Step> steps = {
      {"ten friends", 10, 0, true, 8, 0, false, false, false, true, 0},
      {"no friends: ask for guesses", 0, 0, false, 0, 0, false, false, false, false, 1},
      {"twenty guesses", std::nullopt, 20, false, 0, 8, false, false, false, true, 1},
      {"no guesses", std::nullopt, 0, false, 0, 0, true, false, true, true, 1},
      {"three friends again", 3, 0, true, 3, 0, false, false, false, true, 1},
      {"no guesses in friend mode", std::nullopt, 0, true, 0, 0, true, true, false, true, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.friends) {
      SetFriends(Friends(*step.friends));
    } else {
      // Guess ids start at 300000101, clear of the friends' ids, which end at 300000010 here.
      SetGuesses(Ids(kFirst + 100, step.guesses));
    }
    EXPECT_EQ(m_impl->IsFriendMode(), step.friendMode);
    EXPECT_EQ(FriendCellsShown(), step.friendCells);
    EXPECT_EQ(GuessCellsShown(), step.guessCells);
    // IsPromptShown is also true when guesses ran out outside friend mode, but the LoginPromptSta
    // part shows only together with the login button. Hence the two flags are combined here and
    // checked apart below.
    EXPECT_EQ(Shown(u"LoginPromptSta"), step.prompt && step.login);
    EXPECT_EQ(Shown(u"LoginBtn"), step.login);
    EXPECT_EQ(Shown(u"RefreshBtn"), step.refresh);
    EXPECT_EQ(m_impl->IsPromptShown(), step.prompt);
    // Read before RecommendRequests, which waits for the HTTP work. In the second step the button
    // is thus seen disabled without that wait having happened.
    EXPECT_EQ(Enabled(u"RefreshBtn"), step.refreshEnabled);
    EXPECT_EQ(RecommendRequests(), step.requests);
    // The friends' page and the guess-you-like pages never show together.
    if (step.guessCells > 0) {
      EXPECT_FALSE(Shown(u"FriendAppContainer"));
      EXPECT_TRUE(Shown(u"RecommendContainer1"));
    }
    if (step.friendCells > 0) EXPECT_FALSE(Shown(u"RecommendContainer1"));
  }
  // The whole walk asks once, at the empty friends' list; empty guess lists do not ask again. The
  // 24 asked for equals three pager pages of eight.
  const auto asked = m_server->RequestsTo(kRecommendPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("count"), "24");
}

TEST_F(FriendUsingAppCtrlTest, FriendCellsCarryTheFriendCountAndSkipEmptyIds) {
  Make();
  sim::infohub::SetAppInfo(kFirst, "name", "画图");
  std::vector<FriendAppRecord> records = Friends(10);
  // The record with the empty id goes in second place. The cell at index 1 must then hold kFirst +
  // 1, so the empty record uses up no position, unlike in the pager, where it leaves its index
  // empty.
  records.insert(records.begin() + 1, FriendAppRecord{0xFFFFFFFFu, 9});
  SetFriends(records);
  ASSERT_EQ(FriendCellsShown(), 8u);
  ATL::CComBSTR tip;
  ASSERT_EQ(S_OK, m_impl->FriendCellAt(0)->get_StatusTip(&tip));
  // The 2 is the friend count of the first record from Friends, and the name comes from the app
  // info set before the list.
  EXPECT_EQ(std::u16string(tip), u"画图\r\n有 2 个好友在用");
  UINT32 second = 0;
  m_impl->FriendCellAt(1)->get_Id(&second);
  EXPECT_EQ(second, kFirst + 1);
  // Only the eight ids shown are fetched.
  EXPECT_EQ(pandrel::test::BatchIdsOf(*m_batch), std::vector<std::vector<uint32_t>>{Ids(kFirst, 8)});
}

TEST_F(FriendUsingAppCtrlTest, HoverShowsPagesAndDotsOnlyForGuesses) {
  Make();
  SetFriends(Friends(4));
  ATL::CComPtr<ILXImageElement> title;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"TitleImgSta", &title));
  Raise(LXM_MOUSEENTER, title);
  // In friend mode, hovering changes the title picture and shows its icon, but there are no pages
  // to turn, so the page buttons stay hidden.
  EXPECT_FALSE(Shown(u"PreBtn"));
  EXPECT_TRUE(Shown(u"TitleIcon"));
  EXPECT_NE(pandrel::test::ShownPicture(title).find(u"title_friends_hover.png"), std::u16string::npos);
  Raise(LXM_MOUSELEAVE, title);
  EXPECT_FALSE(Shown(u"TitleIcon"));
  // The empty friends' list takes the control out of friend mode before the guesses arrive.
  SetFriends({});
  SetGuesses(Ids(kFirst + 100, 20));
  Raise(LXM_MOUSEENTER, m_cell);
  EXPECT_TRUE(Shown(u"PreBtn"));
  EXPECT_TRUE(Shown(u"NextBtn"));
  // Twenty guesses make three pages of 8, 8 and 4, so the third dot is in use.
  EXPECT_TRUE(Shown(u"Dot3"));
  Raise(LXM_MOUSELEAVE, m_cell);
  EXPECT_FALSE(Shown(u"PreBtn"));
  EXPECT_FALSE(Shown(u"Dot1"));
  EXPECT_EQ(m_impl->Pager().Pages(), 3);
}

TEST_F(FriendUsingAppCtrlTest, TheReportBuffers) {
  Make();
  EXPECT_EQ(Buffer(0x8001ecb), std::nullopt);
  struct Row {
    const char* name;
    std::optional<size_t> friends;
    size_t guesses;
    std::vector<uint8_t> count;  // 0x8001ec1 after the step
    std::optional<std::vector<uint8_t>> kind;
  };
  // The count is two bytes, high byte first: 300 is 0x012C, and 70000 is held at 0xFFFF. Guess
  // lists leave it alone, so it still reads 300 after five guesses. The kind buffer is not written
  // for empty lists, and each kind writes it once, so later friends' lists leave the 0x0001 of the
  // guesses in place.
  const std::vector<Row> rows = {
      {"an empty friends' list", 0, 0, {0x00, 0x00}, std::nullopt},
      {"an empty guess list", std::nullopt, 0, {0x00, 0x00}, std::nullopt},
      {"300 friends", 300, 0, {0x01, 0x2C}, std::vector<uint8_t>{0x00, 0x00}},
      {"guesses", std::nullopt, 5, {0x01, 0x2C}, std::vector<uint8_t>{0x00, 0x01}},
      {"friends again: once per kind", 2, 0, {0x00, 0x02}, std::vector<uint8_t>{0x00, 0x01}},
      {"more than two bytes hold", 70000, 0, {0xFF, 0xFF}, std::vector<uint8_t>{0x00, 0x01}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.friends) {
      SetFriends(Friends(*row.friends));
    } else {
      SetGuesses(Ids(kFirst + 500, row.guesses));
    }
    EXPECT_EQ(Buffer(0x8001ec1), row.count);
    EXPECT_EQ(Buffer(0x8001ecb), row.kind);
  }
}

TEST_F(FriendUsingAppCtrlTest, EachModeSendsItsRunAndInstallReports) {
  Make();
  sim::infohub::SetQuickAppInfo(kFirst, "run_url", "http://apps.example/run");
  // With a run_url but no installed copy, one click both starts the app and asks for its install.
  // Two clicks therefore give four reports, and each mode has its own pair of ids.
  sim::infohub::SetAppInstalled(kFirst, false);
  SetFriends(Friends(2));
  // Only reports after this point are compared, so anything sent while the control was set up does
  // not matter.
  const size_t before = sim::infohub::ButtonReports().size();
  ATL::CComQIPtr<ILXEventSupporter> friendCell(m_impl->FriendCellAt(0));
  ASSERT_TRUE(friendCell);
  friendCell->FireEvent(1, nullptr);
  // The guess has the same app id as the friend's cell, so the app's settings are equal and only
  // the mode can make the reports differ.
  SetGuesses({kFirst});
  ATL::CComQIPtr<ILXEventSupporter> guessCell(m_impl->Pager().CellAt(0));
  ASSERT_TRUE(guessCell);
  guessCell->FireEvent(1, nullptr);
  // A hidden friends' cell starts nothing.
  friendCell->FireEvent(1, nullptr);
  const auto all = sim::infohub::ButtonReports();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
            (std::vector<std::string>{"0x8001ee5", "0x8001ef9", "0x8001ef3", "0x8001efb"}));
  const auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].text, u"startSource=guide_screen_friend");
  // The title opens the store at the friends' category.
  ATL::CComPtr<ILXFrame> title;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"TitleImgSta", &title));
  // The title click adds a third start, for the store's own app id, with the category placed
  // before the start source.
  ATL::CComQIPtr<ILXEventSupporter>(title)->FireEvent(LXE_CLICK, nullptr);
  ASSERT_EQ(sim::orvixcore::Starts().size(), 3u);
  EXPECT_EQ(sim::orvixcore::Starts()[2].appId, 200000006u);
  EXPECT_EQ(sim::orvixcore::Starts()[2].text, u"orvix_classid=100001&startSource=guide_screen_friend");
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001f01");
}

TEST_F(FriendUsingAppCtrlTest, TheLoginButtonAsksTheOfflineLogic) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  RunUntilIdle();
  Make();
  ATL::CComPtr<ILXFrame> login;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"LoginBtn", &login));
  ATL::CComQIPtr<ILXEventSupporter>(login)->FireEvent(LXE_CLICK, nullptr);
  const auto calls = sim::shellaid::OfflineLogicCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, 1);
  EXPECT_TRUE(calls[0].hasCallback);
  // The context is the control object itself, and the value is the handle of the popup window that
  // hosts it.
  EXPECT_EQ(calls[0].context, static_cast<void*>(m_impl));
  HWND window = nullptr;
  m_window->GetWindowHandle(&window);
  EXPECT_EQ(calls[0].value, reinterpret_cast<UINT_PTR>(window));
}

TEST_F(FriendUsingAppCtrlTest, WithoutTheHttpLibraryTheRefreshButtonStaysEnabled) {
  // Both steps are needed before Make: Unload drops a copy already loaded, and the missing file
  // keeps it from being loaded again.
  RemoveBinFile("OXHttp.dll");
  OXHttp::Unload();
  Make();
  SetFriends({});
  EXPECT_FALSE(m_impl->IsFriendMode());
  // With the library present, an empty friends' list disables this button during the wait. Here no
  // request can start, so no answer would ever come to enable it again.
  EXPECT_TRUE(Enabled(u"RefreshBtn"));
  SetGuesses({});
  ATL::CComPtr<ILXFrame> refresh;
  ASSERT_TRUE(GetChildElementAs(m_cell.p, u"RefreshBtn", &refresh));
  // The empty guess list has put the refresh button in view; clicking it tries the request a
  // second time and must leave it enabled too.
  ATL::CComQIPtr<ILXEventSupporter>(refresh)->FireEvent(LXE_CLICK, nullptr);
  EXPECT_TRUE(Enabled(u"RefreshBtn"));
  EXPECT_EQ(m_server->RequestsTo(kRecommendPath).size(), 0u);
}

}  // namespace
