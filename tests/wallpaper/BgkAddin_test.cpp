// The wallpaper addin in a running desktop frame (the other slots hold
// fakes): its button and hover by login status, the wallpaper chosen at the
// first switch and at each login with its fallbacks, the exports through the
// facade, its reports, the helpers, and an addin deleted while the
// reminder's check is still out.
#include "wallpaper/BgkAddin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WallpaperTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "core/ConfigString.h"
#include "core/EventSenders.h"
#include "core/FloatingCardMgr.h"
#include "core/OXHttpBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "frame/FrameTestSupport.h"
#include "frame/HttpClientTestSupport.h"
#include "frame/ReportCounter.h"
#include "frame/AddinManager.h"
#include "frame/ScreenMgr.h"
#include "frame/ToolbarButtonTestSupport.h"
#include "core/LXElementCreate.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "shellaid/shellaid_sim.h"
#include "support/LoopbackServer.h"
#include "wallpaper/BkgHelpers.h"
#include "wallpaper/RecommandBkgRemind.h"
#include "winapi/ini.h"

namespace fs = std::filesystem;
using pandrel::test::HistoryFolderOf;
using pandrel::test::Narrow;
using pandrel::test::WriteSmallPicture;

namespace {

constexpr DWORD kAccount = 1234;
constexpr DWORD kOther = 5678;
constexpr int kMirror = 0x10001;
constexpr const char16_t* kDefault = u"platformdeskres:desktopbkg\\default.jpg";

// A chooser card that counts what the addin asks of it.
class FakeCard : public IBkgChooserCard, public IFloatingCardProvider {
 public:
  static inline int s_built = 0;
  bool IsShowing() override { return false; }
  void CreateCard() override { ++s_built; }
  IFloatingCardProvider* Provider() override { return this; }
  bool GetContent(ILXElement**) override { return false; }
  bool Prepare() override { return true; }
  bool GetCardRect(RECT, RECT*) override { return false; }
  void OnShow() override {}
  void OnHide() override {}
};

class BgkAddinTest : public pandrel::test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    SingletonRegistry::Shutdown();
    OXHttp::Unload();
    ShellAidBinding::Unload();
    OrvixCoreBinding::Unload();
    FakeCard::s_built = 0;
    m_realBgk = AddinFactories::Get(AddinSlot::Bgk);
    ASSERT_NE(m_realBgk, nullptr) << "the wallpaper addin fills its slot";
    m_scope = std::make_unique<pandrel::test::FakeAddinScope>();
    AddinFactories::Set(AddinSlot::Bgk, m_realBgk);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Pictures", nullptr));
    for (const char16_t* name : {u"a.png", u"b.png", u"last.png"}) WriteSmallPicture(std::u16string(u"C:\\Pictures\\") + name);
  }
  void TearDown() override {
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

  CBgkAddin* Start() {
    Desk_Init();
    RunUntilIdle();
    auto* addin = dynamic_cast<CBgkAddin*>(Singlton<CDesktopFrame>::Instance()->GetAddinManager()->GetAddin(32));
    EXPECT_NE(addin, nullptr);
    EXPECT_EQ(addin, CBgkAddin::Current());
    return addin;
  }
  static void LogIn(DWORD account) {
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, account, 3);
    RunUntilIdle();
  }
  static std::string Shown() {
    return Narrow(Singlton<CDesktopFrame>::Instance()->GetScreenMgr()->Background().GetWallPaper().CurrentPath().GetString());
  }
  static int SetWallPaperExport(std::vector<std::u16string> paths, bool noHistory, int count = -1) {
    std::vector<BSTR> bstrs;
    for (const auto& path : paths) bstrs.push_back(SysAllocString(path.c_str()));
    const int result = Desk_SetWallPaperByAddin(count < 0 ? static_cast<int>(bstrs.size()) : count, bstrs.data(),
                                                20000, 1, noHistory);
    for (BSTR b : bstrs) SysFreeString(b);
    return result;
  }
  // One history entry of the account, with the picture's copy.
  static std::u16string SeedHistory(DWORD account, const char16_t* picture) {
    WallpaperHistory history;
    history.LoadHistoryRecord(HistoryFolderOf(account));
    history.AddPicture({picture}, 0, 1, u"", 1, 900);
    return history.Slot(0).folder + u"\\0.png";
  }
  static size_t EntriesOf(DWORD account) {
    WallpaperHistory history;
    history.LoadHistoryRecord(HistoryFolderOf(account));
    return history.CountEntries();
  }
  static std::vector<std::string> Reports(const char* prefix = "0x8001") {
    std::vector<std::string> reports;
    for (const std::string& report : sim::infohub::ButtonReports()) {
      if (report.rfind(prefix, 0) == 0) reports.push_back(report);
    }
    return reports;
  }

  AddinFactory m_realBgk = nullptr;
  std::unique_ptr<pandrel::test::FakeAddinScope> m_scope;
};

TEST_F(BgkAddinTest, TheButtonStandsOnTheToolbarHiddenOnTheWindowsDesktop) {
  {
    // Its look, made without a frame.
    CBgkAddin alone;
    ASSERT_TRUE(alone.Create());
    ASSERT_NO_FATAL_FAILURE(pandrel::test::ExpectToolbarButtonLook(
        alone.Button(), u"changeBackground", 26, u"NewDesktopFrame\\Addins\\BkgTool\\",
        {u"skin-normal.png", u"skin-hover.png", u"skin-down.png"}));
    (void)alone.Uninit();
  }
  CBgkAddin* addin = Start();
  ASSERT_NE(addin->Button(), nullptr);
  auto hidden = [addin] {
    BOOL value = FALSE;
    (void)addin->Button()->GetHidden(&value);
    return value != FALSE;
  };
  RECT rect{};
  int reported = -1;
  Desk_GetToolbarElementState(1 << 16 | 4, &rect, &reported);
  EXPECT_EQ(reported, 1) << "on the toolbar under group 1, order 4";
  EXPECT_TRUE(hidden());
  FireEventTwoInts(EventId::kScreenSwitchEnd, 0, kMirror);
  EXPECT_FALSE(hidden());
  FireEventTwoInts(EventId::kScreenSwitchEnd, kMirror, 0);
  EXPECT_TRUE(hidden());
  EXPECT_EQ(addin->RedDot().Type(), RedPoint::kSmallRedDot);
}

TEST_F(BgkAddinTest, HoverByLoginStatus) {
  BkgPopupFactories::SetChooserCard([](CBgkAddin&) -> IBkgChooserCard* { return new FakeCard(); });
  sim::sharedkit::SetString(u"platform:OD_BKGADDIN_TIPS", u"登录后更换壁纸");
  CBgkAddin* addin = Start();
  struct Row {
    DWORD status;
    bool tooltip;
    bool card;
  };
  const Row rows[] = {{LOGIN_STATUS_NOTLOGIN, true, false},
                      {LOGIN_STATUS_LOGGINGIN, false, false},
                      {LOGIN_STATUS_LOGGEDIN, false, true},
                      {LOGIN_STATUS_OFFLINE, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    sim::infohub::SetLoginStatus(row.status, row.status == LOGIN_STATUS_NOTLOGIN ? 0 : kAccount, 3);
    RunUntilIdle();
    (void)addin->Button()->SetTooltip(u"");
    sim::infohub::Reset();
    sim::infohub::SetLoginStatus(row.status, row.status == LOGIN_STATUS_NOTLOGIN ? 0 : kAccount, 3);
    const int built = FakeCard::s_built;
    LXMessage enter{};
    enter.words[0] = LXM_MOUSEENTER;
    BOOL handled = FALSE;
    LXWORD result = 0;
    EXPECT_EQ(addin->OnElementEvent(addin->Button(), &enter, &handled, &result, 0, 0), S_OK);
    ATL::CComBSTR tip;
    (void)addin->Button()->GetTooltip(&tip);
    EXPECT_EQ(Narrow(tip.m_str ? tip.m_str : u""), row.tooltip ? Narrow(u"登录后更换壁纸") : "");
    EXPECT_EQ(FakeCard::s_built - built, row.card ? 1 : 0);
    EXPECT_EQ(Reports(), row.card ? std::vector<std::string>{"0x8001ecf"} : std::vector<std::string>{});
  }
}

TEST_F(BgkAddinTest, WithoutAChooserCardAHoverFailsAndStateOneClearsTheDot) {
  // The chooser card fills the seam at static initialisation.
  BkgPopupFactories::SetChooserCard(nullptr);
  CBgkAddin* addin = Start();
  LogIn(kAccount);
  addin->ShowRedDot(true);
  ASSERT_NE(addin->RedDot().Dot(), nullptr);
  ASSERT_EQ(Singlton<RecommandBkgRemind>::Instance()->GetState(), 1);
  EXPECT_EQ(addin->OnButtonHover(), E_FAIL);
  BOOL hidden = FALSE;
  (void)addin->RedDot().Dot()->GetHidden(&hidden);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(pandrel::test::Exists(PathUtil::GetAccountDataDir(kAccount) + u"BkgTips\\RecommandBkgRemind.ini"));
}

TEST_F(BgkAddinTest, AFirstSwitchFromAnotherScreenChoosesNothingTheNextFromTheWindowsDesktopDoes) {
  CBgkAddin* addin = Start();
  FireEventTwoInts(EventId::kScreenSwitchBegin, 0x10002, kMirror);
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(addin->IsFirstSwitchPending());
  FireEventTwoInts(EventId::kScreenSwitchBegin, 0, kMirror);
  EXPECT_EQ(Shown(), Narrow(kDefault));
  EXPECT_FALSE(addin->IsFirstSwitchPending());
  EXPECT_FALSE(pandrel::test::LogHas(u"does not decode"));

  // Each later login chooses that account's wallpaper.
  const std::u16string first = SeedHistory(kAccount, u"C:\\Pictures\\a.png");
  const std::u16string second = SeedHistory(kOther, u"C:\\Pictures\\b.png");
  LogIn(kAccount);
  EXPECT_EQ(Shown(), Narrow(first));
  LogIn(kOther);
  EXPECT_EQ(Shown(), Narrow(second));
  // A later switch from the Windows desktop chooses nothing more.
  SetWallPaperExport({u"C:\\Pictures\\last.png"}, true);
  FireEventTwoInts(EventId::kScreenSwitchBegin, 0, kMirror);
  EXPECT_EQ(Shown(), "C:\\Pictures\\last.png");
}

TEST_F(BgkAddinTest, TheFallbacksOfALogin) {
  struct Row {
    const char* name;
    bool history;
    bool pictureGone;
    bool lastDesktop;
    std::string shown;  // "entry" for the history entry's copy
    size_t entriesAfter;
  };
  const Row rows[] = {
      {"history entry", true, false, true, "entry", 1},
      {"last desktop wallpaper", false, false, true, "C:\\Pictures\\last.png", 1},
      {"default picture", false, false, false, Narrow(kDefault), 0},
      {"entry without its picture", true, true, true, Narrow(kDefault), 0},
  };
  CBgkAddin* addin = Start();
  LogIn(kAccount);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(HostPath(PathUtil::GetAccountDataDir(kAccount)));
    std::u16string entry;
    if (row.history) entry = SeedHistory(kAccount, u"C:\\Pictures\\a.png");
    if (row.pictureGone) fs::remove(HostPath(entry));
    if (row.lastDesktop) {
      const std::u16string folder = PathUtil::GetAccountDataDir(kAccount) + u"desktop";
      ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
      ASSERT_TRUE(WritePrivateProfileStringW(u"last0", u"name", u"C:\\Pictures\\last.png",
                                             (folder + u"\\desktopinfo.ini").c_str()));
    }
    ASSERT_TRUE(CreateDirectoryW((PathUtil::GetAccountDataDir(kAccount) + u"EditPicTmp").c_str(), nullptr));
    addin->OnLoggedIn();
    EXPECT_EQ(Shown(), row.shown == "entry" ? Narrow(entry) : row.shown);
    EXPECT_EQ(EntriesOf(kAccount), row.entriesAfter);
    // The editing leftovers go only once an entry was applied.
    EXPECT_EQ(pandrel::test::Exists(PathUtil::GetAccountDataDir(kAccount) + u"EditPicTmp"),
              row.shown != "entry");
  }
}

TEST_F(BgkAddinTest, SetWallPaperRecordsOnlyWhatWasApplied) {
  Start();
  LogIn(kAccount);
  struct Row {
    const char* name;
    std::vector<std::u16string> paths;
    bool noHistory;
    int count;
    int result;
    size_t entriesAfter;
  };
  const Row rows[] = {
      {"no history", {u"C:\\Pictures\\a.png"}, true, -1, 1, 0},
      {"a missing path", {u"C:\\Pictures\\a.png", u"C:\\Pictures\\gone.png"}, false, -1, 1, 0},
      {"refused", {u"C:\\Pictures\\a.png"}, false, 0, 0, 0},
      {"recorded", {u"C:\\Pictures\\a.png", u"C:\\Pictures\\b.png"}, false, -1, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SetWallPaperExport(row.paths, row.noHistory, row.count), row.result);
    EXPECT_EQ(EntriesOf(kAccount), row.entriesAfter);
  }
  EXPECT_EQ(Reports(), std::vector<std::string>(4, "0x8001e56"));
  EXPECT_EQ(Shown(), "C:\\Pictures\\a.png");
}

TEST_F(BgkAddinTest, RevertWallPaperAppliesTheUserWideRecord) {
  Start();
  EXPECT_EQ(Desk_RevertWallPaper(), 0);
  EXPECT_EQ(Shown(), "");
  // Before the first switch the addin's history is bound to nothing.
  LogIn(kAccount);
  ASSERT_EQ(SetWallPaperExport({u"C:\\Pictures\\a.png"}, false), 1);
  SetWallPaperExport({u"C:\\Pictures\\b.png"}, true);
  EXPECT_EQ(Desk_RevertWallPaper(), 0);
  FireEventTwoInts(EventId::kScreenSwitchBegin, 0, kMirror);
  SetWallPaperExport({u"C:\\Pictures\\b.png"}, true);
  EXPECT_EQ(Desk_RevertWallPaper(), 1);
  EXPECT_NE(Shown().find("HistoryPics\\"), std::string::npos);
  EXPECT_NE(Shown().find("\\0.png"), std::string::npos);
}

TEST_F(BgkAddinTest, AClickStartsTheApplicationUnlessTheOfflineLogicHoldsItBack) {
  CBgkAddin* addin = Start();
  LogIn(kAccount);
  addin->ShowRedDot(true);
  LXMessage click{};
  click.words[0] = LXM_CLICK;
  BOOL handled = FALSE;
  LXWORD result = 0;
  EXPECT_EQ(addin->OnElementEvent(addin->Button(), &click, &handled, &result, 0, 0), S_OK);
  ASSERT_EQ(sim::orvixcore::Starts().size(), 1u);
  EXPECT_EQ(sim::orvixcore::Starts()[0].appId, CBgkAddin::kWallpaperAppId);
  BOOL hidden = FALSE;
  (void)addin->RedDot().Dot()->GetHidden(&hidden);
  EXPECT_TRUE(hidden);

  sim::shellaid::SetOfflineLogicAnswer(0);
  (void)addin->OnButtonClick();
  EXPECT_EQ(sim::orvixcore::Starts().size(), 1u);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"0x8001d79", "0x8001c95", "0x8001d79"}));
  // Let through later: the account's wallpaper is chosen (no card to show).
  ASSERT_TRUE(sim::shellaid::ResolveOfflineLogic());
  RunUntilIdle();
  EXPECT_EQ(Shown(), Narrow(kDefault));
}

TEST_F(BgkAddinTest, DeletedWithTheReminderCheckOut) {
  pandrel::test::LoopbackServer server;
  pandrel::test::ScriptedReply reply = pandrel::test::ScriptedReply::Json(R"({"has_new":1,"recommend_flag":0,"t":9})");
  reply.hold = true;
  server.Enqueue(RecommandBkgRemind::kRemotePath, reply);
  pandrel::test::PointStringAt(u"platform:OD_BKGREMIND_HOST", server, "");
  CBgkAddin* addin = Start();
  LogIn(kAccount);
  FireEventTwoInts(EventId::kScreenSwitchBegin, 0, kMirror);
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 1; }, 10000));
  ASSERT_TRUE(Singlton<RecommandBkgRemind>::Instance()->HasCallbacks());
  (void)addin;
  Desk_Exit();
  EXPECT_EQ(CBgkAddin::Current(), nullptr);
  EXPECT_FALSE(Singlton<RecommandBkgRemind>::Instance()->HasCallbacks());
  server.ReleaseHeld();
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
  RunUntilIdle();
  EXPECT_EQ(Singlton<RecommandBkgRemind>::Instance()->GetState(), 1);
  // Nothing was seen: nothing is stored.
  EXPECT_FALSE(pandrel::test::Exists(PathUtil::GetAccountDataDir(kAccount) + u"BkgTips\\RecommandBkgRemind.ini"));
}

TEST_F(BgkAddinTest, AnAccountFolderThatCannotBeHadBuildsNoPath) {
  CBgkAddin* addin = Start();
  // A file where the account's folder would be.
  const std::u16string folder = PathUtil::GetUserDataDir() + u"1234";
  HANDLE file = CreateFileW(folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  LogIn(kAccount);
  addin->OnLoggedIn();
  EXPECT_EQ(Shown(), "");
  for (const auto& entry : fs::recursive_directory_iterator(Root())) {
    EXPECT_NE(entry.path().filename().string(), "HistoryPics") << entry.path();
  }
}

class BgkHelpersTest : public pandrel::test::PlatformFixture {
 protected:
  void TearDown() override {
    ShellAidBinding::Unload();
    PlatformFixture::TearDown();
  }
};

TEST_F(BgkHelpersTest, ReportCounterSaturatesAndLeavesAForeignLengthAlone) {
  const BYTE high[2] = {0xFF, 0xF0};
  ASSERT_TRUE(AddReportBuf(0x8001DA4, 0x1000000, 1, high, 2));
  IncrementReportCounter(0x8001DA4, 0x1000000, 1, 100);
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001DA4, 0x1000000, 1), (std::vector<uint8_t>{0xFF, 0xFF}));
  const BYTE four[4] = {1, 2, 3, 4};
  ASSERT_TRUE(AddReportBuf(0x8001DA4, 0x1000000, 2, four, 4));
  IncrementReportCounter(0x8001DA4, 0x1000000, 2, 5);
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001DA4, 0x1000000, 2), (std::vector<uint8_t>{1, 2, 3, 4}));
  IncrementReportCounter(0x8001DA4, 0x1000000, 3, 4);
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001DA4, 0x1000000, 3), (std::vector<uint8_t>{0, 4}));
  // A count beyond 16 bits is capped, not cut to its low bits (4464).
  IncrementReportCounter(0x8001DA4, 0x1000000, 4, 70000);
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001DA4, 0x1000000, 4), (std::vector<uint8_t>{0xFF, 0xFF}));
  IncrementReportCounter(0x8001DA4, 0x1000000, 3, 70000);
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001DA4, 0x1000000, 3), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST_F(BgkHelpersTest, NetErrorBoxAndDesktopResources) {
  sim::shellaid::ScriptNetErrorMessageBox(1);
  EXPECT_EQ(ShowNetErrorMessageBox(nullptr, u"提示", 0), 1);
  ASSERT_EQ(sim::shellaid::NetErrorMessageBoxes().size(), 1u);
  EXPECT_EQ(sim::shellaid::NetErrorMessageBoxes()[0].caption, "提示");
  ShellAidBinding::Unload();
  RemoveBinFile("shellaid.dll");
  EXPECT_EQ(ShowNetErrorMessageBox(nullptr, u"提示", 0), 0);

  EXPECT_EQ(Narrow(MakeDeskResPath().GetString()), "platformdeskres:");
  CxImage picture;
  ASSERT_TRUE(picture.Load(kDefault)) << picture.GetLastError();
  EXPECT_EQ(picture.GetWidth(), 1920u);
  ATL::CComPtr<ILXImage> image;
  ASSERT_TRUE(Util::CreateLXImageObject(&image));
  ASSERT_EQ(image->LoadFromFile(kDefault), S_OK);
  SIZE size{};
  ASSERT_EQ(image->GetImageSize(&size), S_OK);
  EXPECT_EQ(size.cx, 1920);
}

}  // namespace
