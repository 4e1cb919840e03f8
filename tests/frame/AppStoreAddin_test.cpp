// The app store button: its look, the tips of the new-apps count and of the
// update list, the store started by a click (the badge and the saved time
// stamp reset only when the store really started), the new-apps request at
// each login against the loopback server, and the callbacks it leaves none
// of behind.
#include "frame/AppStoreAddin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ToolbarButtonTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "atl/atlbase.h"
#include "core/ConfigString.h"
#include "core/OXHttpBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/PathUtil.h"
#include "core/SingletonRegistry.h"
#include "frame/AddinSlots.h"
#include "frame/UpAppTip.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "sharedkit/ZRFmtString.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_sim.h"
#include "winapi/ini.h"
#include "winapi/window.h"

namespace fs = std::filesystem;
using ATL::CComBSTR;
using ATL::CComPtr;
using pandrel::test::LoopbackServer;
using pandrel::test::PointStringAt;
using pandrel::test::ScriptedReply;

namespace {

constexpr DWORD kAccount = 10001;
// Real time allowed for a loopback reply; generous for a loaded machine.
constexpr uint32_t kWaitMs = 30000;
constexpr const char16_t* kNewAppsParameter = u"startSource=button_addin&orvix_classid=100000";
constexpr const char16_t* kPlainParameter = u"startSource=button_addin";

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

class AppStoreAddinTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    OXHttp::Unload();
    OrvixCoreBinding::Unload();
    PointStringAt(u"platform:OD_UPAPP_URL", m_server, "/upapp?updatetime=$updatetime$");
    m_addin = std::make_unique<CAppStoreAddin>();
    ASSERT_TRUE(m_addin->Create());
    ASSERT_NE(m_addin->Button(), nullptr);
    ASSERT_NE(m_addin->Badge(), nullptr);
  }
  void TearDown() override {
    // A reply still held (a test that stopped early) would keep its transfer,
    // and the resets below that wait for it, until the server goes.
    m_server.ReleaseHeld();
    (void)sim::oxhttp::WaitUntilIdle();
    if (m_addin) (void)m_addin->Uninit();
    m_addin.reset();
    SingletonRegistry::Shutdown();
    OrvixCoreBinding::Unload();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }

  std::u16string Tip() const {
    CComBSTR text;
    if (FAILED(m_addin->Button()->GetTooltip(&text)) || !text.m_str) return u"";
    return std::u16string(text.m_str);
  }
  bool BadgeShown() const {
    BOOL hidden = TRUE;
    EXPECT_EQ(S_OK, m_addin->Badge()->GetHidden(&hidden));
    return hidden == FALSE;
  }
  static std::u16string Title() { return LoadConfigString(u"OD_APPSTORE_TITLE"); }

  // The parameters of every start of the store, in order.
  static std::vector<std::u16string> StoreStarts() {
    std::vector<std::u16string> texts;
    for (const auto& start : sim::orvixcore::Starts()) {
      if (start.kind == sim::orvixcore::Start::Kind::App && start.appId == CAppStoreAddin::kAppStoreAppId) {
        texts.push_back(start.text);
      }
    }
    return texts;
  }

  // Logs the account in and waits for the new-apps count the reply carries.
  void LoginWithReply(const std::string& body) {
    m_server.Enqueue("/upapp", ScriptedReply::Json(body));
    const size_t before = m_server.RequestCount();
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
    ASSERT_TRUE(RunUntil([&] { return m_server.RequestCount() > before && sim::oxhttp::LiveRequestCount() == 0; },
                         kWaitMs));
    RunUntilIdle();
  }

  std::u16string Ini() const { return PathUtil::GetAccountDataDir(kAccount) + u"upapp.ini"; }
  std::u16string StoredTime() const {
    char16_t buffer[64] = {};
    GetPrivateProfileStringW(u"UpApp", u"updatetime", u"<none>", buffer, 64, Ini().c_str());
    return buffer;
  }

  LoopbackServer m_server;
  std::unique_ptr<CAppStoreAddin> m_addin;
};

TEST_F(AppStoreAddinTest, TheButtonAsBuilt) {
  ILXButton* button = m_addin->Button();
  ASSERT_NO_FATAL_FAILURE(pandrel::test::ExpectToolbarButtonLook(
      button, u"appstore", 26, u"NewDesktopFrame\\Addins\\AppStoreTool\\",
      {u"store-normal.png", u"store-hover.png", u"store-down.png"}));
  LXLayoutRecord record{};
  ASSERT_EQ(S_OK, button->GetLayoutRecord(&record));
  EXPECT_EQ(record.widthMode, 0);
  EXPECT_EQ(record.widthValue, -1);
  EXPECT_EQ(Tip(), Title());
  EXPECT_FALSE(Title().empty());

  // The badge: a hidden child of the button at (14, 0), its picture shipped.
  EXPECT_FALSE(BadgeShown());
  CComPtr<ILXElement> parent;
  ASSERT_EQ(S_OK, m_addin->Badge()->GetParentElement(&parent));
  EXPECT_EQ(parent.p, static_cast<ILXElement*>(button));
  RECT rect{};
  ASSERT_EQ(S_OK, m_addin->Badge()->GetRect(&rect));
  EXPECT_EQ(rect.left, 14);
  EXPECT_EQ(rect.top, 0);
  EXPECT_GT(rect.right, rect.left);
  CComPtr<ILXImage> badgePicture;
  ASSERT_EQ(S_OK, m_addin->Badge()->GetImage(&badgePicture));
  CComBSTR badgePath;
  ASSERT_EQ(S_OK, badgePicture->GetPath(&badgePath));
  EXPECT_EQ(std::u16string(badgePath.m_str), u"platformres:NewDesktopFrame\\Addins\\AppStoreTool\\new.png");
  BOOL loaded = FALSE;
  EXPECT_EQ(S_OK, badgePicture->IsLoaded(&loaded));
  EXPECT_TRUE(loaded);

  // A second Create builds nothing new.
  EXPECT_TRUE(m_addin->Create());
  EXPECT_EQ(m_addin->Button(), button);
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 1u);
  EXPECT_EQ(sim::infohub::AppUpdateFinishCallbackCount(), 1u);
}

TEST_F(AppStoreAddinTest, NewAppsTextsByCount) {
  struct Row {
    uint32_t count;
    const char16_t* text;
  };
  const Row rows[] = {
      {1, u"有1个新应用上线"},
      {3, u"有3个新应用上线"},
      {30, u"有30个新应用上线"},
      {31, u"有新应用上线"},
      {4000000000u, u"有新应用上线"},
      // A count the service sent as -1 is a huge unsigned one.
      {0xFFFFFFFFu, u"有新应用上线"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(CAppStoreAddin::NewAppsText(row.count).Str(), std::u16string(row.text));
    m_addin->ShowNewAppsTip(row.count, 77);
    EXPECT_EQ(Tip(), std::u16string(row.text));
    EXPECT_TRUE(BadgeShown());
    EXPECT_TRUE(m_addin->IsNewAppsPending());
    EXPECT_EQ(m_addin->PendingUpdateTime(), 77u);
  }
}

TEST_F(AppStoreAddinTest, ACountAtLoginIsShownAndSavedByTheClickThatOpensTheStore) {
  LoginWithReply(R"({"ec":0,"up_num":3,"updatetime":1000})");
  EXPECT_EQ(m_server.RequestsTo("/upapp").at(0).Param("updatetime"), "0");
  EXPECT_TRUE(m_addin->IsNewAppsPending());
  EXPECT_EQ(Tip(), u"有3个新应用上线");
  EXPECT_TRUE(BadgeShown());
  EXPECT_EQ(StoredTime(), u"<none>");

  EXPECT_EQ(S_OK, m_addin->OnClick());
  EXPECT_EQ(StoreStarts(), (std::vector<std::u16string>{kNewAppsParameter}));
  EXPECT_EQ(StoredTime(), u"1000");
  EXPECT_FALSE(BadgeShown());
  EXPECT_EQ(Tip(), Title());
  EXPECT_FALSE(m_addin->IsNewAppsPending());
  EXPECT_EQ(m_addin->PendingUpdateTime(), 0u);

  EXPECT_EQ(S_OK, m_addin->OnClick());
  EXPECT_EQ(StoreStarts(), (std::vector<std::u16string>{kNewAppsParameter, kPlainParameter}));
  EXPECT_EQ(StoredTime(), u"1000");

  // The next login asks with the saved stamp.
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  RunUntilIdle();
  LoginWithReply(R"({"ec":0,"up_num":0,"updatetime":1000})");
  EXPECT_EQ(m_server.RequestsTo("/upapp").at(1).Param("updatetime"), "1000");
}

TEST_F(AppStoreAddinTest, AStartThatFailedKeepsTheBadgeTheTipAndTheUnsavedStamp) {
  sim::orvixcore::SetRunAppResult(0);
  LoginWithReply(R"({"ec":0,"up_num":2,"updatetime":500})");
  ASSERT_TRUE(m_addin->IsNewAppsPending());
  EXPECT_EQ(S_OK, m_addin->OnClick());
  EXPECT_EQ(StoreStarts(), (std::vector<std::u16string>{kNewAppsParameter}));
  EXPECT_TRUE(BadgeShown());
  EXPECT_EQ(Tip(), u"有2个新应用上线");
  EXPECT_TRUE(m_addin->IsNewAppsPending());
  EXPECT_EQ(m_addin->PendingUpdateTime(), 500u);
  EXPECT_EQ(StoredTime(), u"<none>");

  // Once the store opens, the same click acknowledges the count.
  sim::orvixcore::SetRunAppResult(1);
  EXPECT_EQ(S_OK, m_addin->OnClick());
  EXPECT_EQ(StoreStarts(), (std::vector<std::u16string>{kNewAppsParameter, kNewAppsParameter}));
  EXPECT_FALSE(BadgeShown());
  EXPECT_EQ(Tip(), Title());
  EXPECT_FALSE(m_addin->IsNewAppsPending());
  EXPECT_EQ(StoredTime(), u"500");
}

TEST_F(AppStoreAddinTest, WithoutThePlatformCoreAClickChangesNothing) {
  OrvixCoreBinding::Unload();
  RemoveBinFile("orvixcore.dll");
  LoginWithReply(R"({"ec":0,"up_num":2,"updatetime":500})");
  ASSERT_TRUE(m_addin->IsNewAppsPending());
  EXPECT_EQ(S_OK, m_addin->OnClick());
  EXPECT_TRUE(StoreStarts().empty());
  EXPECT_TRUE(BadgeShown());
  EXPECT_EQ(Tip(), u"有2个新应用上线");
  EXPECT_TRUE(m_addin->IsNewAppsPending());
  EXPECT_EQ(StoredTime(), u"<none>");

  // An update list shown by the badge stays the same way.
  m_addin->ShowNewAppsTip(0, 0);
  sim::infohub::SetAppInfo(101, "name", "记事本");
  m_addin->UpdateTooltip(1, std::vector<DWORD>{101}.data());
  const std::u16string list = Tip();
  EXPECT_EQ(S_OK, m_addin->OnClick());
  EXPECT_TRUE(BadgeShown());
  EXPECT_EQ(Tip(), list);
}

TEST_F(AppStoreAddinTest, ACountOfZeroClearsThePendingFlagOnly) {
  m_addin->ShowNewAppsTip(3, 900);
  m_addin->ShowNewAppsTip(0, 950);
  EXPECT_FALSE(m_addin->IsNewAppsPending());
  EXPECT_TRUE(BadgeShown());
  EXPECT_EQ(Tip(), u"有3个新应用上线");

  EXPECT_EQ(S_OK, m_addin->OnClick());
  EXPECT_EQ(StoreStarts(), (std::vector<std::u16string>{kPlainParameter}));
  EXPECT_FALSE(BadgeShown());
  // No request ran, so there is no settings file to write into either way.
  EXPECT_EQ(StoredTime(), u"<none>");
}

TEST_F(AppStoreAddinTest, TheUpdateListAfterTheCheckHasFinished) {
  const std::vector<DWORD> ids = {101, 102, 103, 104, 105, 106, 107};
  for (DWORD id : ids) sim::infohub::SetAppInfo(id, "name", "应用" + std::to_string(id));
  // Without a name the line is left out; the id still counts among five.
  sim::infohub::RemoveAppInfo(103);

  ASSERT_TRUE(sim::infohub::FinishAppUpdateCheck(ids));
  RunUntilIdle();
  CFmtString more;
  more.PropertyDWord(u"NUM", 2, u"%lu");
  const std::u16string expected = std::u16string(LoadConfigString(u"APPSTORE_TOOLTIP_NEED_UPDATE")) +
                                  u"\r\n应用101\r\n应用102\r\n应用104\r\n应用105\r\n" +
                                  more.DoFormat(LoadConfigString(u"APPSTORE_TOOLTIP_NEED_NUMBER")).Str();
  EXPECT_EQ(Tip(), expected) << Narrow(Tip());
  EXPECT_NE(Tip().find(u"2"), std::u16string::npos);
  EXPECT_EQ(Tip().find(u"$NUM$"), std::u16string::npos);
  EXPECT_TRUE(BadgeShown());

  // Five or fewer: no count line.
  m_addin->UpdateTooltip(2, ids.data());
  EXPECT_EQ(Tip(), std::u16string(LoadConfigString(u"APPSTORE_TOOLTIP_NEED_UPDATE")) + u"\r\n应用101\r\n应用102\r\n");

  // Nothing changes for no ids.
  m_addin->UpdateTooltip(0, ids.data());
  m_addin->UpdateTooltip(3, nullptr);
  EXPECT_EQ(Tip(), std::u16string(LoadConfigString(u"APPSTORE_TOOLTIP_NEED_UPDATE")) + u"\r\n应用101\r\n应用102\r\n");
}

TEST_F(AppStoreAddinTest, TheUpdateListWaitsWhileNewAppsArePending) {
  sim::infohub::SetAppInfo(101, "name", "记事本");
  m_addin->ShowNewAppsTip(4, 10);
  ASSERT_TRUE(sim::infohub::FinishAppUpdateCheck({101}));
  RunUntilIdle();
  EXPECT_EQ(Tip(), u"有4个新应用上线");
  EXPECT_TRUE(m_addin->IsNewAppsPending());

  EXPECT_EQ(S_OK, m_addin->OnClick());
  ASSERT_TRUE(sim::infohub::FinishAppUpdateCheck({101}));
  RunUntilIdle();
  EXPECT_NE(Tip().find(u"记事本"), std::u16string::npos);
}

TEST_F(AppStoreAddinTest, OnlyALoginStartsARequest) {
  m_server.SetDefault("/upapp", ScriptedReply::Json(R"({"ec":0,"up_num":1,"updatetime":1})"));
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGINGIN, kAccount);
  RunUntilIdle();
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, kAccount, REASON_NETOUT);
  RunUntilIdle();
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle());
  EXPECT_EQ(m_server.RequestCount(), 0u);

  for (int login = 1; login <= 2; ++login) {
    SCOPED_TRACE(login);
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
    ASSERT_TRUE(RunUntil([&] { return m_server.RequestCount() == static_cast<size_t>(login); }, kWaitMs));
    ASSERT_TRUE(RunUntil([] { return sim::oxhttp::LiveRequestCount() == 0; }, kWaitMs));
    RunUntilIdle();
  }
  EXPECT_EQ(Tip(), u"有1个新应用上线");
}

TEST_F(AppStoreAddinTest, AnAddinGoneBeforeTheReplyIsNotCalled) {
  ScriptedReply held = ScriptedReply::Json(R"({"ec":0,"up_num":5,"updatetime":70})");
  held.hold = true;
  m_server.Enqueue("/upapp", held);
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, kWaitMs));
  ASSERT_TRUE(m_addin->Uninit());
  m_addin.reset();
  // A new addin at perhaps the same address must not take the old count.
  m_addin = std::make_unique<CAppStoreAddin>();
  ASSERT_TRUE(m_addin->Create());
  m_server.ReleaseHeld();
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle());
  RunUntilIdle();
  EXPECT_FALSE(m_addin->IsNewAppsPending());
  EXPECT_EQ(Tip(), Title());
}

TEST_F(AppStoreAddinTest, UninitAndDeletionLeaveNoCallbackBehind) {
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 1u);
  EXPECT_EQ(sim::infohub::AppUpdateFinishCallbackCount(), 1u);
  ASSERT_TRUE(m_addin->Uninit());
  EXPECT_EQ(m_addin->Button(), nullptr);
  EXPECT_EQ(m_addin->Badge(), nullptr);
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 0u);
  EXPECT_EQ(sim::infohub::AppUpdateFinishCallbackCount(), 0u);
  // Late events reach nothing.
  ASSERT_TRUE(sim::infohub::FinishAppUpdateCheck({101}));
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount, 3);
  RunUntilIdle();
  EXPECT_EQ(S_OK, m_addin->OnClick());

  // Deleted without Uninit.
  auto other = std::make_unique<CAppStoreAddin>();
  ASSERT_TRUE(other->Create());
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 1u);
  other.reset();
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 0u);
  EXPECT_EQ(sim::infohub::AppUpdateFinishCallbackCount(), 0u);
}

TEST_F(AppStoreAddinTest, ARealClickOnTheButtonOpensTheStore) {
  CComPtr<ILXFrame> window;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXFrame), reinterpret_cast<void**>(&window)));
  ASSERT_EQ(S_OK, window->Create(nullptr, 0));
  ASSERT_EQ(S_OK, window->SetRect(RECT{200, 200, 300, 260}));
  ASSERT_EQ(S_OK, window->AddChild(m_addin->Button(), 0));
  ASSERT_EQ(S_OK, m_addin->Button()->SetPosition(10, 10));
  ASSERT_EQ(S_OK, window->Show(SW_SHOWNOACTIVATE));
  RunUntilIdle();
  RECT rect{};
  ASSERT_EQ(S_OK, m_addin->Button()->GetScreenRect(&rect));
  const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ASSERT_TRUE(sim::uikit::MouseMove(centre));
  EXPECT_EQ(sim::uikit::CurrentCursor(), u"hand");
  ASSERT_TRUE(sim::uikit::Click(centre));
  RunUntilIdle();
  EXPECT_EQ(StoreStarts(), (std::vector<std::u16string>{kPlainParameter}));
  (void)window->Destroy();
}

TEST(AppStoreAddinSlotTest, TheAppStoreSlotMakesTheButton) {
  AddinFactory factory = AddinFactories::Get(AddinSlot::AppStore);
  ASSERT_NE(factory, nullptr);
  std::unique_ptr<IOrvixAddin> addin(factory());
  EXPECT_NE(dynamic_cast<CAppStoreAddin*>(addin.get()), nullptr);
  EXPECT_EQ(AddinRowOf(AddinSlot::AppStore).maskBit, 0x200u);
}

}  // namespace
