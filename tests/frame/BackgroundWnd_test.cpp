#include "frame/BackgroundWnd.h"

#include <gmock/gmock.h>

#include "FrameTestSupport.h"
#include "core/DesktopWindows.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "frame/ScreenMgr.h"
#include "infohub/infohub_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/module.h"
#include "winapi/region.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;

constexpr int kMirror = 0x10001;

// The real parent: GetParent answers a popup's owner.
HWND ParentOf(HWND hwnd) {
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  return parent == GetDesktopWindow() ? nullptr : parent;
}

// A title bar with a window of its own; its rebuild reloads the toolbar
// addins as the real one does.
class FakeTitleBar : public ITitleBar {
 public:
  FakeTitleBar() { MakeWindow(); }
  ~FakeTitleBar() override {
    if (IsWindow(m_window)) DestroyWindow(m_window);
  }
  void Init() override {}
  void Show() override { Journal().push_back("TitleBar Show"); }
  void Rebuild() override {
    Journal().push_back("TitleBar Rebuild");
    Desk_UnloadToolbarAddins();
    if (IsWindow(m_window)) DestroyWindow(m_window);
    MakeWindow();
    Desk_LoadToolbarAddins();
  }
  HWND GetWindowHandle() override { return m_window; }
  int GetNavButtonRect(int, RECT*) override { return 0; }
  int GetOwnerElement(ILXElement**) override { return 0; }
  int AddElement(ILXElement*, int, int) override { return 0; }
  int GetToolbarElementState(int, RECT*, int*) override { return 0; }

 private:
  void MakeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"fake_titlebar";
    RegisterClassExW(&wc);
    m_window = CreateWindowExW(0, u"fake_titlebar", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 52, nullptr, nullptr,
                               wc.hInstance, nullptr);
  }
  HWND m_window = nullptr;
};

class BackgroundWndTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    m_savedTitleBar = DesktopPartFactories::SetTitleBar([]() -> ITitleBar* { return new FakeTitleBar(); });
  }
  void TearDown() override {
    FrameFixture::TearDown();
    DesktopPartFactories::SetTitleBar(m_savedTitleBar);
    m_fakes.reset();
  }

  CScreenMgr* Start() {
    Desk_Init();
    RunUntilIdle();
    Journal().clear();
    return Screens();
  }
  static CScreenMgr* Screens() { return Singlton<CDesktopFrame>::Instance()->GetScreenMgr(); }
  static HWND Host() { return Screens()->Background().HostWindow(); }
  static HWND TitleBarWindow() { return Singlton<CDesktopFrame>::Instance()->GetTitleBar()->GetWindowHandle(); }

  std::unique_ptr<FakeAddinScope> m_fakes;
  TitleBarFactory m_savedTitleBar = nullptr;
};

TEST_F(BackgroundWndTest, TheHostWindowIsAHiddenFullScreenToolWindowUnderTheDesktopShell) {
  Start();
  HWND host = Host();
  ASSERT_TRUE(IsWindow(host));
  WCHAR className[64]{};
  GetClassNameW(host, className, 64);
  EXPECT_EQ(std::u16string(className), u"orvix_background");
  EXPECT_EQ(ParentOf(host), GetDesktopShellWindow());
  EXPECT_NE(GetDesktopShellWindow(), nullptr);
  EXPECT_FALSE(IsWindowVisible(host)) << "the Windows desktop shows until the first switch";
  EXPECT_EQ(GetWindowLongW(host, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
  RECT rect{};
  GetWindowRect(host, &rect);
  EXPECT_EQ(rect.right - rect.left, 1920);
  EXPECT_EQ(rect.bottom - rect.top, 1080);
  EXPECT_EQ(Screens()->Animation().HostWindow(), host);
  EXPECT_NE(CBackgroundWnd::TaskbarCreatedMessage(), 0u);
}

TEST_F(BackgroundWndTest, TheHostWindowCannotBeClosedOrRaisedByOthers) {
  Start();
  HWND host = Host();
  SendMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(host));

  HWND parent = ParentOf(host);
  ASSERT_NE(parent, nullptr);
  // Put the host at the bottom of its siblings, then let another program try
  // to raise it.
  SetWindowPos(host, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(GetWindow(host, GW_HWNDLAST), host);
  SetWindowPos(host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(host, GW_HWNDLAST), host) << "raising is refused";
  SetWindowPos(host, HWND_TOP, 10, 10, 1900, 1000, SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(host, GW_HWNDLAST), host);
  RECT rect{};
  GetWindowRect(host, &rect);
  EXPECT_EQ(rect.right - rect.left, 1900) << "moving and sizing still work";
  // A move to the top of the siblings is allowed from the bottom only as the
  // desktop's own call; a move to the bottom always.
  SetWindowPos(GetWindow(host, GW_HWNDFIRST), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_NE(GetWindow(host, GW_HWNDLAST), host);
}

TEST_F(BackgroundWndTest, AServerKickOutDisablesTheScreensUntilTheNextOtherStatus) {
  Start();
  HWND host = Host();
  struct Step {
    const char* name;
    DWORD status;
    DWORD reason;
    bool enabled;
  } steps[] = {
      {"network lost", LOGIN_STATUS_OFFLINE, REASON_NETOUT, true},
      {"kicked out", LOGIN_STATUS_OFFLINE, REASON_SERVERKICKOUT, false},
      {"offline again, network", LOGIN_STATUS_OFFLINE, REASON_NETOUT, false},
      {"logging in", LOGIN_STATUS_LOGGINGIN, 0, true},
      {"kicked out again", LOGIN_STATUS_OFFLINE, REASON_SERVERKICKOUT, false},
      {"logged in", LOGIN_STATUS_LOGGEDIN, 0, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    sim::infohub::SetLoginStatus(step.status, 10001, step.reason);
    RunUntilIdle();
    EXPECT_EQ(IsWindowEnabled(host) != FALSE, step.enabled);
    EXPECT_EQ(Screens()->Background().IsDisabled(), !step.enabled);
  }
}

TEST_F(BackgroundWndTest, AWorkAreaChangeResizesTheHostWindowWithoutRaisingIt) {
  Start();
  HWND host = Host();
  SetWindowPos(host, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  sim::desktop::SetScreenSize(1440, 900);
  FireEventTwoInts(EventId::kWorkAreaChanged, 1440, 848);
  RECT rect{};
  GetWindowRect(host, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 1440);
  EXPECT_EQ(rect.bottom, 900);
  EXPECT_EQ(GetWindow(host, GW_HWNDLAST), host);
}

TEST_F(BackgroundWndTest, AShellThatStaysAwayIsRecoveredAndAdoptedByTheNextShell) {
  CScreenMgr* screens = Start();
  screens->SwitchToScreen(kMirror, 0);
  ASSERT_TRUE(IsWindowVisible(Host()));
  HWND oldHost = Host();

  sim::desktop::DestroyShellWindows();
  EXPECT_FALSE(IsWindow(oldHost)) << "taken down with its parent";
  AdvanceAndRun(999);
  EXPECT_THAT(JournalOf("TitleBar"), ::testing::IsEmpty()) << "nothing before a second has passed";

  AdvanceAndRun(1);
  EXPECT_THAT(Journal(), ::testing::Contains("TitleBar Rebuild"));
  // The title bar's rebuild reloads the toolbar set; the screen set is
  // unloaded and loaded by the recovery itself.
  EXPECT_THAT(JournalOf("Uninit"), ElementsAre("Uninit Head", "Uninit Bgk", "Uninit Search", "Uninit AppStore",
                                               "Uninit Windows", "Uninit Mirror", "Uninit Guide",
                                               "Uninit Navigate", "Uninit App"));
  EXPECT_THAT(JournalOf("Init"), ElementsAre("Init Head", "Init Bgk", "Init Search", "Init AppStore",
                                             "Init Windows", "Init Mirror", "Init Guide", "Init Navigate",
                                             "Init App"));
  HWND host = Host();
  ASSERT_TRUE(IsWindow(host));
  EXPECT_NE(host, oldHost);
  EXPECT_EQ(ParentOf(host), nullptr) << "top-level while there is no shell";
  EXPECT_TRUE(IsWindowVisible(host));
  EXPECT_EQ(Screens()->Animation().HostWindow(), host);
  EXPECT_EQ(Desk_GetCurrentScreen(), kMirror) << "back on the screen that was current";
  // Directly below the title bar.
  EXPECT_EQ(GetWindow(TitleBarWindow(), GW_HWNDNEXT), host);

  // The new shell broadcasts "TaskbarCreated": adopted half a second later,
  // and everything is rebuilt once more.
  Journal().clear();
  sim::desktop::CreateShellWindows();
  sim::desktop::BroadcastTaskbarCreated();
  AdvanceAndRun(499);
  EXPECT_EQ(ParentOf(host), nullptr);
  AdvanceAndRun(1);
  EXPECT_EQ(Host(), host) << "the window lives on and is only re-parented";
  EXPECT_EQ(ParentOf(host), GetDesktopShellWindow());
  EXPECT_THAT(Journal(), ::testing::Contains("TitleBar Rebuild"));
  EXPECT_THAT(JournalOf("Create Windows"), ElementsAre("Create Windows"));
  EXPECT_EQ(Desk_GetCurrentScreen(), kMirror);
  EXPECT_TRUE(IsWindowVisible(host));
}

TEST_F(BackgroundWndTest, AShellBackAtOnceIsRecoveredAsWell) {
  CScreenMgr* screens = Start();
  screens->SwitchToScreen(kMirror, 0);
  sim::desktop::RestartShell();
  AdvanceAndRun(1000);
  HWND host = Host();
  ASSERT_TRUE(IsWindow(host));
  EXPECT_EQ(ParentOf(host), GetDesktopShellWindow());
  EXPECT_EQ(Desk_GetCurrentScreen(), kMirror);
  EXPECT_TRUE(IsWindowVisible(host));
}

TEST_F(BackgroundWndTest, ARestartOnTheWindowsDesktopLeavesTheHostWindowHidden) {
  Start();
  sim::desktop::DestroyShellWindows();
  AdvanceAndRun(1000);
  EXPECT_EQ(Desk_GetCurrentScreen(), 0);
  EXPECT_FALSE(IsWindowVisible(Host()));
  sim::desktop::CreateShellWindows();
  sim::desktop::BroadcastTaskbarCreated();
  AdvanceAndRun(500);
  EXPECT_EQ(Desk_GetCurrentScreen(), 0);
  EXPECT_FALSE(IsWindowVisible(Host()));
}

TEST_F(BackgroundWndTest, ABurstOfTriggersRunsTheRecoveryOnce) {
  Start();
  sim::desktop::DestroyShellWindows();
  AdvanceAndRun(1000);
  Journal().clear();
  sim::desktop::CreateShellWindows();
  for (int i = 0; i < 3; ++i) {
    sim::desktop::BroadcastTaskbarCreated();
    AdvanceAndRun(100);
  }
  AdvanceAndRun(1000);
  EXPECT_THAT(JournalOf("TitleBar Rebuild"), ElementsAre("TitleBar Rebuild"));
}

TEST_F(BackgroundWndTest, TheDesktopsOwnTeardownArmsNoRecovery) {
  Start();
  Desk_Exit();
  Journal().clear();
  AdvanceAndRun(2000);
  EXPECT_THAT(Journal(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace pandrel::test
