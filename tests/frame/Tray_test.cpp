// The tray icon: the state stack through the icon and tip, the click state
// machine by login status, hover events, flashing and the login animation on
// the virtual clock, the update-ready signal and its restart prompt, the
// icon's return after a shell restart, balloons, and the menu's events.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/EventBus.h"
#include "frame/Tray.h"
#include "frame/TrayQuitRequest.h"
#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/desktop_sim.h"
#include "winapi/tray_sim.h"

namespace pandrel::test {
namespace {

// Every tray event, as "id:args".
struct Recorder {
  std::vector<std::string> events;
  std::vector<EventBus::HandlerId> ids;
  std::function<void()> on103;
  bool On101(int id) { events.push_back("101:" + std::to_string(id)); return true; }
  bool On102(int id) { events.push_back("102:" + std::to_string(id)); return true; }
  bool On103() {
    events.push_back("103");
    if (on103) on103();
    return true;
  }
  bool On104(int x, int y) { events.push_back("104:" + std::to_string(x) + "," + std::to_string(y)); return true; }
  bool On105() { events.push_back("105"); return true; }
  Recorder() {
    ids = {AddEventHandler(101, this, &Recorder::On101), AddEventHandler(102, this, &Recorder::On102),
           AddEventHandler(103, this, &Recorder::On103), AddEventHandler(104, this, &Recorder::On104),
           AddEventHandler(105, this, &Recorder::On105)};
  }
  ~Recorder() {
    for (auto id : ids) EventBus::RemoveHandlerById(id);
  }
};

struct FakeMenu : ITrayMenuView {
  std::vector<TrayMenuEntry>* shown;
  std::map<std::u16string, bool>* enabled;
  bool visible = false;
  FakeMenu(std::vector<TrayMenuEntry>* s, std::map<std::u16string, bool>* e) : shown(s), enabled(e) {}
  void Popup(const std::vector<TrayMenuEntry>& entries, POINT, std::function<void(int32_t)>) override {
    *shown = entries;
    enabled->clear();
    for (const auto& e : entries) (*enabled)[e.text] = e.enabled;
    visible = true;
  }
  bool IsVisible() const override { return visible; }
  void SetItemEnabled(const std::u16string& name, bool on) override { (*enabled)[name] = on; }
  void Close() override { visible = false; }
};

constexpr const char16_t* kRes = u"C:\\res\\";

class TrayTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    for (const char16_t* name : {u"icon_idle.ico", u"icon_loged.ico", u"icon_loging.ico", u"icon_update.ico"}) {
      WriteIcon(std::u16string(kRes) + u"NewDesktopFrame\\Addins\\TrayMenu\\" + name);
    }
    WriteIcon(u"C:\\state\\mail.ico");
    WriteIcon(u"C:\\state\\news.ico");
    sim::infohub::SetLoginStatus(2, 12345);
    sim::infohub::UserInfo info;
    info.account = 12345;
    info.nickname = "Ann";
    sim::infohub::SetUserInfo(info);
  }

  void WriteIcon(const std::u16string& windowsPath) {
    auto path = HostPath(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string("\0\0\1\0\1\0", 6);
  }

  std::unique_ptr<CTray> MakeTray() {
    CTray::Services s;
    s.text = [](const std::u16string& key) { return u"T:" + key; };
    s.resolvePath = [](const std::u16string& path) {
      const std::u16string prefix = u"platformres:";
      if (path.rfind(prefix, 0) == 0) return std::u16string(kRes) + path.substr(prefix.size());
      return path;
    };
    s.showOrvixScreens = [this] { ++m_screensShown; };
    s.messageBox = [this](const std::u16string& text, const std::u16string&, UINT type) {
      m_prompts.push_back(text);
      EXPECT_EQ(type, 0x41u);
      return m_answer;
    };
    s.cursorPos = [this] { return m_cursor; };
    s.createMenu = [this] { return std::make_unique<FakeMenu>(&m_shown, &m_enabled); };
    return std::make_unique<CTray>(std::move(s));
  }

  std::optional<sim::tray::Icon> View(const CTray& tray) { return sim::tray::Find(tray.HostWindow(), 1); }
  std::u16string IconFile(const CTray& tray) {
    auto view = View(tray);
    if (!view) return u"<none>";
    std::u16string path = view->iconPath;
    const size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
  }
  void Mouse(const CTray& tray, sim::tray::Mouse gesture) {
    ASSERT_TRUE(sim::tray::Inject(tray.HostWindow(), 1, gesture));
  }

  int m_screensShown = 0;
  int m_answer = 1;
  std::vector<std::u16string> m_prompts;
  POINT m_cursor{100, 200};
  std::vector<TrayMenuEntry> m_shown;
  std::map<std::u16string, bool> m_enabled;
};

TEST_F(TrayTest, IconAddedWithLoginStateAndStatesOnTop) {
  auto tray = MakeTray();
  auto view = View(*tray);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->callbackMessage, CTray::kCallbackMessage);
  EXPECT_EQ(IconFile(*tray), u"icon_loged.ico");
  EXPECT_EQ(view->tip, u"Ann(12345)");

  const uint32_t a = tray->PushState(u"C:\\state\\mail.ico", 0);
  const uint32_t b = tray->PushState(u"platformres:NewDesktopFrame\\Addins\\TrayMenu\\icon_update.ico", 0);
  EXPECT_EQ(b, a + 1);
  tray->SetStateText(b, u"top text");
  EXPECT_EQ(IconFile(*tray), u"icon_update.ico");
  EXPECT_EQ(View(*tray)->tip, u"top text");

  tray->RemoveState(a);  // not on top: nothing visible changes
  EXPECT_EQ(IconFile(*tray), u"icon_update.ico");
  tray->RemoveState(999);
  tray->SetStateText(999, u"x");
  EXPECT_EQ(tray->GetTopState(), static_cast<int32_t>(b));
  tray->RemoveState(b);
  EXPECT_EQ(tray->GetTopState(), -1);
  EXPECT_EQ(IconFile(*tray), u"icon_loged.ico");
  EXPECT_EQ(View(*tray)->tip, u"Ann(12345)");
}

TEST_F(TrayTest, TipAndIconByLoginStatus) {
  auto tray = MakeTray();
  (void)tray->PushState(u"C:\\state\\mail.ico", 0);
  struct Row {
    DWORD status;
    const char16_t* icon;
    const char16_t* tip;
  } rows[] = {{0, u"icon_idle.ico", u"T:TrayToolTips_loginIdle"},
              {1, u"icon_loged.ico", u"T:TrayToolTips_logining"},
              {3, u"icon_idle.ico", u"T:TrayToolTips_loginIdle"},
              {4, u"icon_idle.ico", u"T:TrayToolTips_offline"},
              {7, u"icon_idle.ico", u"Orvix"},
              {2, u"mail.ico", u""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "status " << row.status);
    sim::infohub::SetLoginStatus(row.status, 12345);
    RunUntilIdle();
    EXPECT_EQ(IconFile(*tray), row.icon);
    EXPECT_EQ(View(*tray)->tip, row.tip) << "states decide only while logged in";
  }
}

TEST_F(TrayTest, LoggedInTipIsBoundedAtACharacterBoundary) {
  // 64 bytes with the terminator; "(12345)" is 7, leaving 56 for the nickname.
  const std::string han = "\xE4\xB8\xAD";  // one three-byte character
  std::string nick;
  for (int i = 0; i < 30; ++i) nick += han;  // 90 bytes
  const std::string tip = CTray::FormatLoggedInTip(nick, 12345);
  EXPECT_LE(tip.size(), 63u);
  EXPECT_EQ(tip, nick.substr(0, 54) + "(12345)") << "18 whole characters, none split";
  EXPECT_EQ(CTray::FormatLoggedInTip("Ann", 7), "Ann(7)");
  EXPECT_EQ(CTray::FormatLoggedInTip(std::string(100, 'a'), 1), std::string(60, 'a') + "(1)");
}

TEST_F(TrayTest, LeftClickByLoginStatus) {
  auto tray = MakeTray();
  Recorder events;
  const uint32_t id = tray->PushState(u"C:\\state\\mail.ico", 0);
  struct Row {
    DWORD status;
    bool logged;
  } rows[] = {{0, false}, {1, false}, {4, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "status " << row.status);
    sim::infohub::SetLoginStatus(row.status, 12345);
    const int before = m_screensShown;
    Mouse(*tray, sim::tray::Mouse::Click);
    EXPECT_EQ(m_screensShown, before + 1);
    EXPECT_EQ(tray->GetTopState(), static_cast<int32_t>(id)) << "the stack stays";
  }
  EXPECT_TRUE(events.events.empty());
  EXPECT_EQ(sim::infohub::ButtonReports().back(), "0x8001dbc");

  sim::infohub::SetLoginStatus(2, 12345);
  Mouse(*tray, sim::tray::Mouse::Click);
  EXPECT_EQ(events.events, std::vector<std::string>{"102:" + std::to_string(id)});
  EXPECT_EQ(tray->GetTopState(), -1) << "the click pops the state";
  Mouse(*tray, sim::tray::Mouse::Click);  // empty stack: the screens
  EXPECT_EQ(m_screensShown, 4);

  // A double click acts once.
  Mouse(*tray, sim::tray::Mouse::DoubleClick);
  EXPECT_EQ(m_screensShown, 5);
}

TEST_F(TrayTest, HoverFires104And105OnlyWhenTheCursorLeft) {
  auto tray = MakeTray();
  Recorder events;
  Mouse(*tray, sim::tray::Mouse::Hover);
  EXPECT_EQ(events.events, std::vector<std::string>{"104:100,200"});
  AdvanceAndRun(800);
  EXPECT_EQ(events.events.size(), 1u) << "the cursor is still there";

  Mouse(*tray, sim::tray::Mouse::Hover);
  AdvanceAndRun(500);
  Mouse(*tray, sim::tray::Mouse::Hover);  // re-arms
  m_cursor = POINT{5, 5};
  AdvanceAndRun(500);
  EXPECT_EQ(events.events.size(), 3u) << "800 ms from the last move";
  AdvanceAndRun(300);
  EXPECT_EQ(events.events.back(), "105");

  sim::infohub::SetLoginStatus(0, 0);
  events.events.clear();
  Mouse(*tray, sim::tray::Mouse::Hover);
  EXPECT_TRUE(events.events.empty()) << "not logged in";
}

TEST_F(TrayTest, FlashingAndLoginAnimationOnTheClock) {
  auto tray = MakeTray();
  (void)tray->PushState(u"C:\\state\\news.ico", 1);
  EXPECT_EQ(IconFile(*tray), u"news.ico");
  AdvanceAndRun(500);
  EXPECT_EQ(View(*tray)->icon, nullptr) << "the blank frame";
  AdvanceAndRun(500);
  EXPECT_EQ(IconFile(*tray), u"news.ico");

  const unsigned changes = View(*tray)->iconChanges;
  (void)tray->PushState(u"C:\\state\\mail.ico", 0);
  AdvanceAndRun(2000);
  EXPECT_EQ(View(*tray)->iconChanges, changes + 1) << "one frame, no timer";

  sim::infohub::SetLoginStatus(1, 12345);
  RunUntilIdle();
  EXPECT_EQ(IconFile(*tray), u"icon_loged.ico");
  AdvanceAndRun(500);
  EXPECT_EQ(IconFile(*tray), u"icon_loging.ico");
  AdvanceAndRun(500);
  EXPECT_EQ(IconFile(*tray), u"icon_loged.ico");
  EXPECT_EQ(View(*tray)->tip, u"T:TrayToolTips_logining");
}

TEST_F(TrayTest, UpdateReadyOnlyFromAWindowOfThisProcessAndThePrompt) {
  auto tray = MakeTray();
  Recorder events;
  HWND sender = sim::desktop::TaskbarWindow();
  COPYDATASTRUCT data{};
  data.dwData = 0x640064;
  // No sender window: refused. Other dwData: ignored.
  SendMessageW(tray->HostWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  COPYDATASTRUCT other{};
  other.dwData = 7;
  SendMessageW(tray->HostWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(tray->GetTopState(), -1);

  SendMessageW(tray->HostWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
  ASSERT_TRUE(tray->IsUpdateStateOnTop());
  EXPECT_EQ(IconFile(*tray), u"icon_update.ico");
  EXPECT_EQ(View(*tray)->tip, u"T:Orvix_UPDATE");

  // A quit window of this process receives the restart request.
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = DefWindowProcW;
  wcx.lpszClassName = u"QuitTest";
  ASSERT_NE(RegisterClassExW(&wcx), 0);
  HWND quit = CreateWindowExW(0, u"QuitTest", MakeQuitProcessWindowName().c_str(), 0, 0, 0, 0, 0, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_EQ(FindQuitProcessWindow(), quit);

  m_answer = 2;  // cancel: the update state stays, nothing is posted
  Mouse(*tray, sim::tray::Mouse::Click);
  EXPECT_EQ(m_prompts, std::vector<std::u16string>{u"T:OD_CINFORM_RESTART_ORVIX"});
  EXPECT_TRUE(tray->IsUpdateStateOnTop());
  EXPECT_TRUE(events.events.empty());
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, quit, 0, 0, PM_REMOVE));

  m_answer = 1;  // OK: restart posted, 102 fired, the state goes
  const int32_t id = tray->GetTopState();
  Mouse(*tray, sim::tray::Mouse::Click);
  ASSERT_TRUE(PeekMessageW(&msg, quit, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, 1124u);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, 2);
  EXPECT_EQ(events.events, std::vector<std::string>{"102:" + std::to_string(id)});
  EXPECT_EQ(tray->GetTopState(), -1);
}

TEST_F(TrayTest, RetriesWithoutTaskbarAndComesBackAfterShellRestart) {
  sim::desktop::DestroyShellWindows();
  auto tray = MakeTray();
  EXPECT_FALSE(View(*tray));
  AdvanceAndRun(1000);
  EXPECT_FALSE(View(*tray));
  sim::desktop::CreateShellWindows();
  AdvanceAndRun(1000);
  ASSERT_TRUE(View(*tray));
  EXPECT_EQ(View(*tray)->tip, u"Ann(12345)");

  (void)tray->PushState(u"C:\\state\\mail.ico", 0);
  sim::desktop::RestartShell();
  RunUntilIdle();
  ASSERT_TRUE(View(*tray)) << "re-added on TaskbarCreated";
  EXPECT_EQ(IconFile(*tray), u"mail.ico");
  tray.reset();
  EXPECT_TRUE(sim::tray::Icons().empty());
  EXPECT_EQ(sim::tray::LiveIconCount(), 0u) << "frames destroyed with the tray";
}

TEST_F(TrayTest, BalloonIsCutToItsFields) {
  auto tray = MakeTray();
  tray->ShowBalloon(std::u16string(100, u't'), std::u16string(300, u'b'), u"C:\\state\\mail.ico", 5000);
  auto view = View(*tray);
  ASSERT_TRUE(view->balloon);
  EXPECT_EQ(view->balloon->title.size(), 63u);
  EXPECT_EQ(view->balloon->text.size(), 255u);
  EXPECT_EQ(view->balloon->timeout, 5000u);
  EXPECT_EQ(IconFile(*tray), u"icon_loged.ico") << "the balloon's icon is not shown";
}

TEST_F(TrayTest, MenuBuiltAfter103WithHandlersChangesAndCommandFires101) {
  auto tray = MakeTray();
  Recorder events;
  for (auto [g, o] : std::vector<std::pair<uint32_t, uint32_t>>{{3, 12}, {0, 1}, {1, 6}, {0, 0}, {1, 5}}) {
    ASSERT_NE(tray->AddMenuItem(u"e" + std::u16string(1, char16_t(u'0' + g)) + char16_t(u'a' + o), u"", g, o), -1);
  }
  EXPECT_EQ(tray->AddMenuItem(u"dup", u"", 1, 5), -1);
  events.on103 = [&] {
    tray->RemoveMenuItem(TrayMenuList::MakeId(0, 1));
    (void)tray->AddMenuItem(u"late", u"", 2, 0);
    EXPECT_TRUE(tray->SetMenuItemFlag(TrayMenuList::MakeId(3, 12), 0));
  };
  Mouse(*tray, sim::tray::Mouse::RightClick);
  ASSERT_EQ(events.events, std::vector<std::string>{"103"});
  std::string shape;
  for (const auto& e : m_shown) shape += e.separator ? "| " : std::to_string(e.id >> 16) + "." + std::to_string(e.id & 0xFFFF) + (e.enabled ? " " : "- ");
  EXPECT_EQ(shape, "0.0 | 1.5 1.6 | 2.0 | 3.12- ");
  EXPECT_TRUE(tray->IsMenuVisible());

  events.events.clear();
  Mouse(*tray, sim::tray::Mouse::Hover);
  EXPECT_TRUE(events.events.empty()) << "no hover while the menu is open";

  EXPECT_TRUE(tray->SetMenuItemFlag(TrayMenuList::MakeId(1, 5), 0));
  EXPECT_FALSE(m_enabled[u"e1f"]) << "the open menu's item follows";
  EXPECT_FALSE(tray->SetMenuItemFlag(0x00090009, 1));

  tray->OnMenuCommand(0x00030009);
  EXPECT_EQ(events.events, std::vector<std::string>{"101:196617"});
}

TEST_F(TrayTest, EmptyMenuStillPopsAfter103) {
  auto tray = MakeTray();
  Recorder events;
  tray->ShowMenu();
  EXPECT_EQ(events.events, std::vector<std::string>{"103"});
  EXPECT_TRUE(m_shown.empty());
  EXPECT_TRUE(tray->IsMenuVisible());
}

}  // namespace
}  // namespace pandrel::test
