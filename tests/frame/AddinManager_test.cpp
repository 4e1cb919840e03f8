#include "frame/AddinManager.h"

#include <gmock/gmock.h>

#include "FrameTestSupport.h"
#include "frame/ScreenMgr.h"
#include "frame/WindowsAddin.h"
#include "infohub/infohub_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/desktop_sim.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class AddinManagerTest : public FrameFixture {};

TEST(AddinMaskTest, ReadsHexadecimalDecimalAndFallsBackToEveryAddin) {
  struct Row {
    const char* name;
    LPCWSTR text;
    uint32_t mask;
  } rows[] = {
      {"absent", nullptr, 0xFFFFFFFF},
      {"hex lower prefix", u"0x3", 0x3},
      {"hex upper prefix", u"0X3", 0x3},
      {"hex digits", u"0x1f3", 0x1F3},
      {"decimal", u"3", 3},
      {"zero", u"0", 0},
      {"decimal is not hex", u"10", 10},
      {"nothing after the prefix", u"0x", 0xFFFFFFFF},
      {"not hex after the prefix", u"0xZZ", 0xFFFFFFFF},
      {"not a number", u"all", 0xFFFFFFFF},
      {"empty", u"", 0xFFFFFFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AddinManager::ParseMask(row.text), row.mask);
  }
}

TEST_F(AddinManagerTest, MaskFromTheCommandLineSelectsTheAddinsInCreationOrder) {
  FakeAddinScope fakes;
  struct Row {
    const char* name;
    const char16_t* commandLine;
    std::vector<std::string> created;
  } rows[] = {
      {"no addin key: all twelve",
       u"host.exe",
       {"Create Windows", "Create Mirror", "Create ConfigCenter", "Create Guide", "Create Head", "Create App",
        "Create Navigate", "Create Bgk", "Create Search", "Create TrayMenu", "Create AppStore",
        "Create Instructor"}},
      {"0x3", u"host.exe sys/addin=0x3", {"Create Windows", "Create Mirror", "Create App"}},
      {"0X3", u"host.exe sys/addin=0X3", {"Create Windows", "Create Mirror", "Create App"}},
      {"decimal 3", u"host.exe sys/addin=3", {"Create Windows", "Create Mirror", "Create App"}},
      {"0: the Windows desktop only", u"host.exe sys/addin=0", {"Create Windows"}},
      {"bits that select nothing", u"host.exe sys/addin=0xFFFF0880", {"Create Windows"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Journal().clear();
    sim::env::SetCommandLine(row.commandLine);
    {
      AddinManager manager;
      manager.Start();
      EXPECT_EQ(JournalOf("Create"), row.created);
      manager.Stop();
    }
  }
}

TEST_F(AddinManagerTest, EmptySlotsCreateNothingAndTheRestStillLoad) {
  FakeAddinScope fakes({AddinSlot::Mirror, AddinSlot::Search});
  AddinManager manager;
  manager.Start();
  EXPECT_EQ(manager.AddinAt(AddinSlot::Mirror), nullptr);
  EXPECT_EQ(manager.AddinAt(AddinSlot::Search), nullptr);
  EXPECT_NE(manager.AddinAt(AddinSlot::App), nullptr);
  EXPECT_EQ(JournalOf("Create").size(), 10u);
  manager.Stop();
}

TEST_F(AddinManagerTest, GetAddinAnswersOnlyTheWallpaperAddinForId32) {
  FakeAddinScope fakes;
  sim::env::SetCommandLine(u"host.exe sys/addin=0x20");
  {
    AddinManager manager;
    manager.Start();
    EXPECT_EQ(manager.GetAddin(32), manager.AddinAt(AddinSlot::Bgk));
    EXPECT_NE(manager.GetAddin(32), nullptr);
    for (uint32_t id : {0u, 1u, 31u, 33u, 0x20u << 1}) {
      SCOPED_TRACE(id);
      EXPECT_EQ(manager.GetAddin(id), nullptr);
    }
    manager.Stop();
  }
  sim::env::SetCommandLine(u"host.exe sys/addin=0x1f");
  AddinManager without;
  without.Start();
  EXPECT_EQ(without.GetAddin(32), nullptr);
  without.Stop();
}

TEST_F(AddinManagerTest, WallpaperInitRunsAtOnceTheOthersOnALaterTurnInFieldOrder) {
  FakeAddinScope fakes;
  AddinManager manager;
  manager.Start();
  manager.StartAsync();
  EXPECT_EQ(JournalOf("Init"), std::vector<std::string>{"Init Bgk"});

  RunUntilIdle();
  EXPECT_THAT(JournalOf("Init"),
              ElementsAre("Init Bgk", "Init Windows", "Init Mirror", "Init Guide", "Init Head", "Init App",
                          "Init Navigate", "Init Search", "Init TrayMenu", "Init AppStore", "Init ConfigCenter",
                          "Init Instructor"));
  // The deferred call runs once.
  Journal().clear();
  RunUntilIdle();
  EXPECT_THAT(JournalOf("Init"), IsEmpty());
  manager.Stop();
}

TEST_F(AddinManagerTest, StopCancelsThePendingInitAndTakesTheAddinsDownInFieldOrder) {
  FakeAddinScope fakes;
  auto manager = std::make_unique<AddinManager>();
  manager->Start();
  manager->StartAsync();
  Journal().clear();
  manager->Stop();
  EXPECT_THAT(JournalOf("Uninit"),
              ElementsAre("Uninit Windows", "Uninit Mirror", "Uninit Guide", "Uninit Head", "Uninit App",
                          "Uninit Navigate", "Uninit Bgk", "Uninit Search", "Uninit TrayMenu", "Uninit AppStore",
                          "Uninit ConfigCenter", "Uninit Instructor"));
  // Each addin is deleted right after its Uninit.
  EXPECT_EQ(Journal()[0], "Uninit Windows");
  EXPECT_EQ(Journal()[1], "Delete Windows");
  for (size_t i = 0; i < kAddinSlotCount; ++i) EXPECT_EQ(manager->AddinAt(static_cast<AddinSlot>(i)), nullptr);

  Journal().clear();
  RunUntilIdle();
  EXPECT_THAT(Journal(), IsEmpty());
  manager.reset();
  EXPECT_THAT(Journal(), IsEmpty());
}

TEST_F(AddinManagerTest, DeletingAManagerWithoutStopStillTakesItsAddinsDownAndCancelsTheInit) {
  FakeAddinScope fakes;
  sim::env::SetCommandLine(u"host.exe sys/addin=0x1");
  auto manager = std::make_unique<AddinManager>();
  manager->Start();
  manager->StartAsync();
  manager.reset();
  EXPECT_THAT(JournalOf("Uninit"), ElementsAre("Uninit Windows", "Uninit Mirror"));
  Journal().clear();
  RunUntilIdle();  // the pending callback must not reach the freed manager
  EXPECT_THAT(Journal(), IsEmpty());
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 0u);
}

TEST_F(AddinManagerTest, ScreenAndToolbarSetsReloadInTheirOwnOrders) {
  FakeAddinScope fakes;
  AddinManager manager;
  manager.Start();
  manager.StartAsync();
  RunUntilIdle();

  Journal().clear();
  manager.UnloadScreenAddins();
  EXPECT_THAT(JournalOf("Uninit"),
              ElementsAre("Uninit Windows", "Uninit Mirror", "Uninit Guide", "Uninit Navigate", "Uninit App"));
  Journal().clear();
  manager.LoadScreenAddins();
  // Created in table order; initialised with navigation before app, while
  // the first load initialised app first.
  EXPECT_THAT(JournalOf("Create"),
              ElementsAre("Create Windows", "Create Mirror", "Create Guide", "Create App", "Create Navigate"));
  EXPECT_THAT(JournalOf("Init"),
              ElementsAre("Init Windows", "Init Mirror", "Init Guide", "Init Navigate", "Init App"));

  Journal().clear();
  manager.UnloadToolbarAddins();
  EXPECT_THAT(JournalOf("Uninit"), ElementsAre("Uninit Head", "Uninit Bgk", "Uninit Search", "Uninit AppStore"));
  Journal().clear();
  manager.LoadToolbarAddins();
  EXPECT_THAT(JournalOf("Create"), ElementsAre("Create Head", "Create Bgk", "Create Search", "Create AppStore"));
  EXPECT_THAT(JournalOf("Init"), ElementsAre("Init Head", "Init Bgk", "Init Search", "Init AppStore"));

  // Loading a set that is loaded creates nothing; the other addins never reload.
  Journal().clear();
  manager.LoadScreenAddins();
  EXPECT_THAT(JournalOf("Create"), IsEmpty());
  EXPECT_NE(manager.AddinAt(AddinSlot::TrayMenu), nullptr);
  manager.Stop();
}

TEST_F(AddinManagerTest, ReloadKeepsToTheMask) {
  FakeAddinScope fakes;
  sim::env::SetCommandLine(u"host.exe sys/addin=0x11");  // mirror and head
  AddinManager manager;
  manager.Start();
  manager.UnloadScreenAddins();
  manager.UnloadToolbarAddins();
  Journal().clear();
  manager.LoadScreenAddins();
  manager.LoadToolbarAddins();
  EXPECT_THAT(JournalOf("Create"), ElementsAre("Create Windows", "Create Mirror", "Create Head"));
  manager.Stop();
}

TEST_F(AddinManagerTest, NotifyAllReachesEveryAddin) {
  FakeAddinScope fakes;
  sim::env::SetCommandLine(u"host.exe sys/addin=0x21");
  AddinManager manager;
  manager.Start();
  manager.NotifyAll();
  EXPECT_THAT(JournalOf("Notify"), ElementsAre("Notify Windows", "Notify Mirror", "Notify Bgk"));
  manager.Stop();
}

bool g_openOnLogin = false;
bool OpenOnLogin(int index) { return index == RoamSetting::kOpenScreensOnLogin && g_openOnLogin; }

TEST_F(AddinManagerTest, EveryLoginOpensThePlatformScreensWhenTheSettingIsOn) {
  FakeAddinScope fakes;
  RoamSetting::SetRoamBooleanReader(&OpenOnLogin);
  Desk_Init();
  RunUntilIdle();
  ASSERT_EQ(Desk_GetCurrentScreen(), 0);
  const size_t hotkeysBefore = sim::desktop::TaskbarHotkeys().size();

  g_openOnLogin = false;
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  RunUntilIdle();
  EXPECT_EQ(Desk_GetCurrentScreen(), 0);
  EXPECT_EQ(sim::desktop::TaskbarHotkeys().size(), hotkeysBefore);

  g_openOnLogin = true;
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGINGIN, 10001);
  RunUntilIdle();
  EXPECT_EQ(Desk_GetCurrentScreen(), 0);
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  RunUntilIdle();
  EXPECT_EQ(Desk_GetCurrentScreen(), 0x10001);

  // Back on the Windows desktop, the next login opens the screens again.
  Singlton<CDesktopFrame>::Instance()->GetScreenMgr()->SwitchToScreen(0, 0);
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, 10001, REASON_NETOUT);
  RunUntilIdle();
  EXPECT_EQ(Desk_GetCurrentScreen(), 0);
  FreshMessageTime();
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  RunUntilIdle();
  EXPECT_EQ(Desk_GetCurrentScreen(), 0x10001);
  g_openOnLogin = false;
}

TEST_F(AddinManagerTest, TheRealWindowsAddinRegistersTheWindowsDesktopScreen) {
  // Every other slot stays as the build made it; only the Windows desktop
  // addin is certain to be there.
  std::vector<AddinFactory> saved;
  for (size_t i = 1; i < kAddinSlotCount; ++i) saved.push_back(AddinFactories::Set(static_cast<AddinSlot>(i), nullptr));
  Desk_Init();
  ScreenInfo info;
  ASSERT_EQ(Desk_GetScreenInfo(0, &info), 1);
  EXPECT_EQ(Desk_GetScreenId(0), 0);
  EXPECT_TRUE(info.title == u"电脑桌面");
  EXPECT_TRUE(info.buttonName == u"WindowsScreenSwtich");
  EXPECT_TRUE(info.normalImage == u"platformres:NewDesktopFrame\\Addins\\WindowsScreen\\win-normal.png");
  EXPECT_TRUE(info.hoverImage2 == u"platformres:NewDesktopFrame\\Addins\\WindowsScreen\\win-hover.png");
  EXPECT_TRUE(info.downImage2 == u"platformres:NewDesktopFrame\\Addins\\WindowsScreen\\win-down.png");

  AddinManager* manager = Singlton<CDesktopFrame>::Instance()->GetAddinManager();
  auto* windows = dynamic_cast<CWindowsAddin*>(manager->AddinAt(AddinSlot::Windows));
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(windows->Key(), 0);
  Desk_Exit();
  EXPECT_EQ(Desk_GetScreenId(0), -1);
  for (size_t i = 1; i < kAddinSlotCount; ++i) AddinFactories::Set(static_cast<AddinSlot>(i), saved[i - 1]);
}

}  // namespace
}  // namespace pandrel::test

namespace pandrel::test {
namespace {

std::vector<std::u16string> TextsOfTag(std::u16string_view tag) {
  std::vector<std::u16string> texts;
  for (const sim::sharedkit::LogRecord& record : sim::sharedkit::LoggedRecords()) {
    if (record.tag == tag) texts.push_back(record.text);
  }
  return texts;
}

TEST_F(AddinManagerTest, EachLoadIsATimingMilestoneNamedAfterItsClass) {
  FakeAddinScope fakes({AddinSlot::Search});
  sim::env::SetCommandLine(u"host.exe sys/addin=0x63");  // mirror, app, wallpaper, search
  sim::sharedkit::ClearLog();
  AddinManager manager;
  manager.Start();
  EXPECT_THAT(TextsOfTag(u"PerfStand.LoadAddin"),
              ElementsAre(u"CWindowsAddin", u"CMirrorAddin", u"CAppAddin", u"CBgkAddin"))
      << "an empty slot is no milestone";
  EXPECT_THAT(TextsOfTag(u"PerfStand.LoadAddinCompleted"), ElementsAre(u""));
  for (const sim::sharedkit::LogRecord& record : sim::sharedkit::LoggedRecords()) {
    if (record.tag == u"PerfStand.LoadAddin") {
      EXPECT_EQ(record.level, 2);
    }
  }
  manager.Stop();
}

}  // namespace
}  // namespace pandrel::test
