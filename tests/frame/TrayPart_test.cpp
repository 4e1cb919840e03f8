// The tray as a part of the desktop frame: made by the frame's start-up
// after the title bar and before the addins, so that an addin's Create and
// Uninit reach it; every Desk_Tray function forwards to it with its values;
// before start-up and after shut-down the facade answers its fixed values.
#include "frame/TrayPart.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "FrameTestSupport.h"
#include "core/LXElementCreate.h"
#include "frame/TrayMenuView.h"
#include "infohub/infohub_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/tray_sim.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;

constexpr const char16_t* kMailIcon = u"C:\\state\\mail.ico";

// The tray menu addin's use of the tray at Create and Uninit.
class TrayUserAddin : public IOrvixAddin {
 public:
  bool Create() override {
    Journal().push_back("Create item " + std::to_string(Desk_TrayAddMenuItem(u"Exit", nullptr, 3, 12)));
    m_state = Desk_TrayPushState(kMailIcon, 0);
    Journal().push_back("Create state " + std::to_string(m_state));
    return true;
  }
  bool Init() override { return true; }
  bool Uninit() override {
    Desk_TrayRemoveState(m_state);
    Journal().push_back("Uninit top " + std::to_string(Desk_TrayGetTopState()));
    return true;
  }

 private:
  int m_state = -1;
};

IOrvixAddin* MakeTrayUser() { return new TrayUserAddin(); }

class TrayPartTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_titleBar = DesktopPartFactories::SetTitleBar(nullptr);
    m_trayUser = AddinFactories::Set(AddinSlot::TrayMenu, &MakeTrayUser);
    sim::infohub::SetLoginStatus(2, 12345);
    WriteIcon(kMailIcon);
  }
  void TearDown() override {
    FrameFixture::TearDown();
    AddinFactories::Set(AddinSlot::TrayMenu, m_trayUser);
    DesktopPartFactories::SetTitleBar(m_titleBar);
  }

  void WriteIcon(const std::u16string& windowsPath) {
    auto path = HostPath(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string("\0\0\1\0\1\0", 6);
  }

  static std::optional<sim::tray::Icon> TrayIcon() {
    CTray* tray = GetFrameTray();
    if (tray == nullptr) return std::nullopt;
    return sim::tray::Find(tray->HostWindow(), 1);
  }

  FakeAddinScope m_fakes;
  TitleBarFactory m_titleBar = nullptr;
  AddinFactory m_trayUser = nullptr;
};

TEST_F(TrayPartTest, TheFrameMakesTheTrayBeforeTheAddinsAndDeletesItAfterThem) {
  EXPECT_EQ(GetFrameTray(), nullptr);
  Desk_Init();
  CTray* tray = GetFrameTray();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(IsWindow(tray->HostWindow()));
  WCHAR className[64] = {};
  ASSERT_GT(GetClassNameW(tray->HostWindow(), className, 64), 0);
  EXPECT_EQ(std::u16string(className), u"orvixdesktop_tray");
  EXPECT_FALSE(IsWindowVisible(tray->HostWindow()));

  // The addin's Create found the tray: its entry and its state are there.
  EXPECT_THAT(JournalOf("Create item"), ElementsAre("Create item " + std::to_string(3 << 16 | 12)));
  EXPECT_THAT(JournalOf("Create state"), ElementsAre("Create state 1"));
  ASSERT_TRUE(TrayIcon());
  EXPECT_EQ(TrayIcon()->iconPath, kMailIcon);
  EXPECT_NE(tray->MenuList().FindItem(3 << 16 | 12), nullptr);

  const HWND host = tray->HostWindow();
  Desk_Exit();
  EXPECT_THAT(JournalOf("Uninit top"), ElementsAre("Uninit top -1")) << "the tray outlives the addins' Uninit";
  EXPECT_EQ(GetFrameTray(), nullptr);
  EXPECT_FALSE(IsWindow(host));
  EXPECT_TRUE(sim::tray::Icons().empty()) << "the icon goes with the tray";
}

TEST_F(TrayPartTest, EveryTrayFunctionOfTheFacadeReachesTheTray) {
  Desk_Init();
  CTray* tray = GetFrameTray();
  ASSERT_NE(tray, nullptr);
  const int top = Desk_TrayGetTopState();  // the addin's state
  EXPECT_EQ(top, 1);

  // Menu entries.
  EXPECT_EQ(Desk_TrayAddMenuItem(u"Help", u"platformres:help.png", 1, 5), 1 << 16 | 5);
  EXPECT_EQ(Desk_TrayAddMenuItem(u"Again", nullptr, 1, 5), -1) << "that id exists";
  EXPECT_EQ(tray->MenuList().FindItem(1 << 16 | 5)->text, u"Help");
  EXPECT_EQ(Desk_TrayAddMenuItem(nullptr, nullptr, 0, 2), 2) << "a null text is an empty one";
  EXPECT_TRUE(Desk_TrayCheckMenuItem(1 << 16 | 5, false));
  EXPECT_EQ(tray->MenuList().FindItem(1 << 16 | 5)->enabled, 0);
  EXPECT_FALSE(Desk_TrayCheckMenuItem(0x00090009, true));
  Desk_TrayRemoveMenuItem(2);
  EXPECT_EQ(tray->MenuList().FindItem(2), nullptr);

  // States: icon and tip of the top one while logged in.
  const int state = Desk_TrayPushState(kMailIcon, 0);
  EXPECT_EQ(state, top + 1);
  EXPECT_EQ(Desk_TrayGetTopState(), state);
  Desk_TraySetStateText(state, u"two new messages");
  EXPECT_EQ(TrayIcon()->tip, u"two new messages");
  Desk_TraySetStateText(state, nullptr);
  EXPECT_EQ(TrayIcon()->tip, u"");
  Desk_TrayRemoveState(top);  // not on top: nothing visible changes
  EXPECT_EQ(Desk_TrayGetTopState(), state);
  Desk_TrayRemoveState(state);
  EXPECT_EQ(Desk_TrayGetTopState(), -1);
  EXPECT_NE(TrayIcon()->tip, u"") << "the login tip is back";

  // Balloons.
  Desk_TrayShowBalloon(u"Update", u"ready to install", nullptr, 3000);
  ASSERT_TRUE(TrayIcon()->balloon);
  EXPECT_EQ(TrayIcon()->balloon->title, u"Update");
  EXPECT_EQ(TrayIcon()->balloon->text, u"ready to install");
  EXPECT_EQ(TrayIcon()->balloon->timeout, 3000u);
  Desk_TrayShowBalloon(nullptr, u"again", nullptr, -5);
  ASSERT_TRUE(TrayIcon()->balloon);
  EXPECT_EQ(TrayIcon()->balloon->title, u"");
  EXPECT_EQ(TrayIcon()->balloon->timeout, 0u) << "a negative time-out is none";
  Desk_TrayShowBalloon(u"t", nullptr, nullptr, 1000);
  EXPECT_FALSE(TrayIcon()->balloon) << "an empty text takes the balloon away";

  // The frame's tray pops up the framework's menu.
  ASSERT_TRUE(sim::tray::Inject(tray->HostWindow(), 1, sim::tray::Mouse::RightClick));
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  const auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, u"Help");
  EXPECT_FALSE(items[0].enabled);
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].name, u"Exit");
  Desk_Exit();
  EXPECT_FALSE(sim::uikit::IsMenuOpen()) << "the menu goes with the tray";
}

TEST_F(TrayPartTest, ResourceIconsAreReadFromTheSkinFolder) {
  const ATL::CComBSTR folder = lxcreate::CoreResPath(nullptr);
  ASSERT_NE(folder.m_str, nullptr);
  std::u16string skin(folder.m_str);
  if (skin.empty() || skin.back() != u'\\') skin += u'\\';
  skin += u"skin\\";
  WriteIcon(skin + u"NewDesktopFrame\\Addins\\TrayMenu\\icon_newmessage.ico");
  Desk_Init();
  for (const char16_t* icon : {u"platformres:NewDesktopFrame\\Addins\\TrayMenu\\icon_newmessage.ico",
                               u"PlatformRes:\\NewDesktopFrame\\Addins\\TrayMenu\\icon_newmessage.ico"}) {
    SCOPED_TRACE(std::string(icon, icon + std::char_traits<char16_t>::length(icon)));
    const int state = Desk_TrayPushState(icon, 0);
    ASSERT_TRUE(TrayIcon());
    EXPECT_EQ(TrayIcon()->iconPath, skin + u"NewDesktopFrame\\Addins\\TrayMenu\\icon_newmessage.ico");
    Desk_TrayRemoveState(state);
  }
  // A plain path is read as it stands.
  (void)Desk_TrayPushState(kMailIcon, 0);
  EXPECT_EQ(TrayIcon()->iconPath, kMailIcon);
}

TEST_F(TrayPartTest, WithoutARunningFrameTheFacadeAnswersItsFixedValues) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "before Desk_Init" : "after Desk_Exit");
    EXPECT_EQ(Desk_TrayAddMenuItem(u"x", nullptr, 0, 1), -1);
    EXPECT_FALSE(Desk_TrayCheckMenuItem(1, true));
    EXPECT_EQ(Desk_TrayPushState(kMailIcon, 0), -1);
    EXPECT_EQ(Desk_TrayGetTopState(), -1);
    Desk_TrayRemoveMenuItem(1);
    Desk_TrayRemoveState(1);
    Desk_TraySetStateText(1, u"x");
    Desk_TrayShowBalloon(u"t", u"x", nullptr, 1000);
    EXPECT_TRUE(sim::tray::Icons().empty());
    if (round == 0) {
      Desk_Init();
      ASSERT_NE(GetFrameTray(), nullptr);
      Desk_Exit();
    }
  }
}

}  // namespace
}  // namespace pandrel::test
