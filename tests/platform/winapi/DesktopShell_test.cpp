// The simulated Windows desktop: the shell's windows, the taskbar and the
// work area, the system metrics and parameters, the version and the monitor.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "DispatcherTestSupport.h"
#include "winapi/appbar.h"
#include "winapi/desktop_sim.h"
#include "winapi/sysmetrics.h"
#include "winapi/wcrt.h"

// RECT lives in the global namespace; its comparison and printing must too,
// for the assertions to find them.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace pandrel::test {
namespace {

using sim::desktop::Edge;

RECT WindowRectOf(HWND hwnd) {
  RECT rect{};
  EXPECT_TRUE(GetWindowRect(hwnd, &rect));
  return rect;
}

RECT WorkArea() {
  RECT rect{-1, -1, -1, -1};
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0));
  return rect;
}

APPBARDATA AppBarData() {
  APPBARDATA data{};
  data.cbSize = sizeof(data);
  return data;
}

class DesktopShellTest : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    sim::desktop::CreateShellWindows();
  }
};

TEST_F(DesktopShellTest, ShellWindowsAreTheDesktopsAsWindowsBuildsIt) {
  HWND progman = FindWindowW(u"Progman", u"Program Manager");
  ASSERT_NE(progman, nullptr);
  EXPECT_EQ(progman, sim::desktop::ProgmanWindow());
  HWND defView = FindWindowExW(progman, nullptr, u"SHELLDLL_DefView", nullptr);
  ASSERT_NE(defView, nullptr);
  HWND listView = FindWindowExW(defView, nullptr, u"SysListView32", u"FolderView");
  ASSERT_NE(listView, nullptr);
  EXPECT_EQ(listView, sim::desktop::FolderViewWindow());
  EXPECT_EQ(GetParent(GetParent(listView)), progman);
  for (HWND hwnd : {progman, defView, listView}) EXPECT_TRUE(IsWindowVisible(hwnd));

  RECT client{};
  ASSERT_TRUE(GetClientRect(progman, &client));
  EXPECT_EQ(client, (RECT{0, 0, 1920, 1080}));

  HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
  ASSERT_NE(taskbar, nullptr);
  EXPECT_EQ(WindowRectOf(taskbar), (RECT{0, 1040, 1920, 1080}));
  EXPECT_TRUE(GetWindowLongW(taskbar, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // The desktop lies under every other top-level window.
  EXPECT_EQ(GetWindow(progman, GW_HWNDNEXT), nullptr);
  // Coming up takes neither activation nor focus.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);

  // A second call keeps the windows it made.
  sim::desktop::CreateShellWindows();
  EXPECT_EQ(sim::desktop::ProgmanWindow(), progman);
  EXPECT_EQ(sim::desktop::TaskbarWindow(), taskbar);
}

TEST_F(DesktopShellTest, TaskbarDecidesTheWorkAreaAndAnswersTheAppBarMessages) {
  struct Row {
    const char* name;
    sim::desktop::Taskbar taskbar;
    RECT window;  // zero: no window
    RECT work;
    UINT_PTR state;
  };
  auto bar = [](Edge edge, int thickness, bool autoHide = false) {
    sim::desktop::Taskbar t;
    t.edge = edge;
    t.thickness = thickness;
    t.autoHide = autoHide;
    return t;
  };
  sim::desktop::Taskbar absent;
  absent.present = false;
  const Row rows[] = {
      {"bottom", bar(Edge::Bottom, 40), {0, 1040, 1920, 1080}, {0, 0, 1920, 1040}, ABS_ALWAYSONTOP},
      {"top", bar(Edge::Top, 30), {0, 0, 1920, 30}, {0, 30, 1920, 1080}, ABS_ALWAYSONTOP},
      {"left", bar(Edge::Left, 60), {0, 0, 60, 1080}, {60, 0, 1920, 1080}, ABS_ALWAYSONTOP},
      {"right", bar(Edge::Right, 50), {1870, 0, 1920, 1080}, {0, 0, 1870, 1080}, ABS_ALWAYSONTOP},
      {"auto-hide bottom", bar(Edge::Bottom, 40, true), {0, 1078, 1920, 1118}, {0, 0, 1920, 1080},
       ABS_ALWAYSONTOP | ABS_AUTOHIDE},
      {"auto-hide left", bar(Edge::Left, 60, true), {-58, 0, 2, 1080}, {0, 0, 1920, 1080},
       ABS_ALWAYSONTOP | ABS_AUTOHIDE},
      {"absent", absent, {0, 0, 0, 0}, {0, 0, 1920, 1080}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::desktop::SetTaskbar(row.taskbar);
    HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
    APPBARDATA data = AppBarData();
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), row.state);
    if (row.window == RECT{}) {
      EXPECT_EQ(taskbar, nullptr);
      EXPECT_FALSE(SHAppBarMessage(ABM_GETTASKBARPOS, &data));
    } else {
      ASSERT_NE(taskbar, nullptr);
      EXPECT_EQ(WindowRectOf(taskbar), row.window);
      ASSERT_TRUE(SHAppBarMessage(ABM_GETTASKBARPOS, &data));
      EXPECT_EQ(data.hWnd, taskbar);
      EXPECT_EQ(data.uEdge, static_cast<UINT>(row.taskbar.edge));
      EXPECT_EQ(data.rc, row.window);
    }
    EXPECT_EQ(WorkArea(), row.work);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), row.work.right - row.work.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), row.work.bottom - row.work.top - GetSystemMetrics(SM_CYCAPTION));
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{5, 5}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcWork, row.work);
  }
}

TEST_F(DesktopShellTest, AppBarMessagesCheckTheirRecordAndSwitchAutoHide) {
  EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, nullptr), 0u);
  APPBARDATA small = AppBarData();
  small.cbSize = sizeof(APPBARDATA) - 1;
  EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &small), 0u);

  HWND window = Create(u"top level");
  Log().Clear();
  APPBARDATA data = AppBarData();
  data.lParam = ABS_AUTOHIDE;
  EXPECT_TRUE(SHAppBarMessage(ABM_SETSTATE, &data));
  EXPECT_TRUE(sim::desktop::GetTaskbar().autoHide);
  EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), static_cast<UINT_PTR>(ABS_ALWAYSONTOP | ABS_AUTOHIDE));
  EXPECT_EQ(Log().Count(window, WM_SETTINGCHANGE), 1u);
  data.uEdge = ABE_BOTTOM;
  EXPECT_EQ(reinterpret_cast<HWND>(SHAppBarMessage(ABM_GETAUTOHIDEBAR, &data)), sim::desktop::TaskbarWindow());
  data.uEdge = ABE_TOP;
  EXPECT_EQ(SHAppBarMessage(ABM_GETAUTOHIDEBAR, &data), 0u);
  // Other applications' bars are not supported.
  EXPECT_FALSE(SHAppBarMessage(ABM_NEW, &data));
}

TEST_F(DesktopShellTest, ChangesAreSentToEveryTopLevelWindow) {
  HWND first = Create(u"first");
  HWND second = Create(u"second", WS_POPUP);
  HWND child = Create(u"child", WS_CHILD, first);
  Log().Clear();

  sim::desktop::Taskbar taskbar;
  taskbar.edge = Edge::Top;
  sim::desktop::SetTaskbar(taskbar);
  for (HWND hwnd : {first, second}) {
    const auto messages = Log().All();
    int count = 0;
    for (const auto& m : messages) {
      if (m.hwnd == hwnd && m.message == WM_SETTINGCHANGE) {
        ++count;
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(SPI_SETWORKAREA));
      }
    }
    EXPECT_EQ(count, 1);
  }
  EXPECT_EQ(Log().Count(child, WM_SETTINGCHANGE), 0u);

  Log().Clear();
  sim::desktop::SetScreenSize(1280, 720);
  for (HWND hwnd : {first, second}) {
    ASSERT_EQ(Log().Count(hwnd, WM_DISPLAYCHANGE), 1u);
  }
  for (const auto& m : Log().All()) {
    if (m.message != WM_DISPLAYCHANGE) continue;
    EXPECT_EQ(m.wParam, 32u);
    EXPECT_EQ(m.lParam, MAKELPARAM(1280, 720));
  }
  EXPECT_EQ(Log().Count(child, WM_DISPLAYCHANGE), 0u);

  // The screen, the shell's windows and the metrics follow.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 720);
  EXPECT_EQ(WindowRectOf(sim::desktop::ProgmanWindow()), (RECT{0, 0, 1280, 720}));
  EXPECT_EQ(WindowRectOf(sim::desktop::FolderViewWindow()), (RECT{0, 0, 1280, 720}));
  EXPECT_EQ(WindowRectOf(sim::desktop::TaskbarWindow()), (RECT{0, 0, 1280, 40}));
  EXPECT_EQ(WorkArea(), (RECT{0, 40, 1280, 720}));
  const SIZE size = sim::desktop::ScreenSize();
  EXPECT_EQ(size.cx, 1280);
  EXPECT_EQ(size.cy, 720);
}

TEST_F(DesktopShellTest, ACallFromAnotherThreadTakesEffectOnTheUiThread) {
  std::thread worker([] { sim::desktop::SetScreenSize(1024, 768); });
  worker.join();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(WindowRectOf(sim::desktop::ProgmanWindow()), (RECT{0, 0, 1024, 768}));
}

TEST_F(DesktopShellTest, TaskbarKeepsItsHotkeysAndTheShellRefusesToClose) {
  HWND taskbar = sim::desktop::TaskbarWindow();
  EXPECT_EQ(SendMessageW(taskbar, WM_HOTKEY, 501, 0), 0);
  SendMessageW(taskbar, WM_HOTKEY, 7, 0);
  EXPECT_EQ(sim::desktop::TaskbarHotkeys(), (std::vector<WPARAM>{501, 7}));
  SendMessageW(taskbar, WM_CLOSE, 0, 0);
  SendMessageW(sim::desktop::ProgmanWindow(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(taskbar));
  EXPECT_NE(sim::desktop::ProgmanWindow(), nullptr);
}

TEST_F(DesktopShellTest, RestartTakesTheChildrenOfTheShellAlongAndAnnouncesTheNewTaskbar) {
  HWND oldProgman = sim::desktop::ProgmanWindow();
  HWND oldTaskbar = sim::desktop::TaskbarWindow();
  HWND listener = Create(u"listener");
  HWND hosted = Create(u"hosted");
  ASSERT_NE(SetParent(hosted, sim::desktop::FolderViewWindow()), nullptr);
  Log().Clear();

  sim::desktop::RestartShell();
  EXPECT_FALSE(IsWindow(oldProgman));
  EXPECT_FALSE(IsWindow(oldTaskbar));
  EXPECT_FALSE(IsWindow(hosted));
  EXPECT_NE(sim::desktop::ProgmanWindow(), nullptr);
  EXPECT_NE(sim::desktop::ProgmanWindow(), oldProgman);
  EXPECT_NE(sim::desktop::TaskbarWindow(), nullptr);
  EXPECT_EQ(Log().Count(listener, RegisterWindowMessageW(u"TaskbarCreated")), 1u);

  sim::desktop::DestroyShellWindows();
  EXPECT_EQ(FindWindowW(u"Progman", nullptr), nullptr);
  EXPECT_EQ(FindWindowW(u"Shell_TrayWnd", nullptr), nullptr);
  EXPECT_EQ(sim::desktop::FolderViewWindow(), nullptr);
  // Without a shell, the taskbar's settings wait for the next one.
  sim::desktop::Taskbar right;
  right.edge = Edge::Right;
  sim::desktop::SetTaskbar(right);
  EXPECT_EQ(FindWindowW(u"Shell_TrayWnd", nullptr), nullptr);
  sim::desktop::CreateShellWindows();
  EXPECT_EQ(WindowRectOf(sim::desktop::TaskbarWindow()), (RECT{1880, 0, 1920, 1080}));
}

TEST_F(DesktopShellTest, ResetForgetsTheShellAndItsSettings) {
  sim::desktop::SetScreenSize(800, 600);
  sim::desktop::Taskbar hidden;
  hidden.autoHide = true;
  sim::desktop::SetTaskbar(hidden);
  sim::desktop::SetSystemMetric(SM_CXDOUBLECLK, 9);
  SendMessageW(sim::desktop::TaskbarWindow(), WM_HOTKEY, 501, 0);

  sim::winapi::Reset();
  sim::winapi::SetUiThread();
  EXPECT_EQ(sim::desktop::ProgmanWindow(), nullptr);
  EXPECT_EQ(sim::desktop::TaskbarWindow(), nullptr);
  EXPECT_TRUE(sim::desktop::TaskbarHotkeys().empty());
  EXPECT_FALSE(sim::desktop::GetTaskbar().autoHide);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
}

TEST_F(DesktopShellTest, SystemMetricsFollowTheScreenAndMayBeSet) {
  struct Row {
    int index;
    int value;
  };
  const Row rows[] = {
      {SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080},     {SM_XVIRTUALSCREEN, 0}, {SM_CMONITORS, 1},
      {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4},     {SM_CXSMICON, 16},      {SM_CXICON, 32},
      {SM_CXVSCROLL, 17},  {SM_SWAPBUTTON, 0},      {SM_REMOTESESSION, 0},  {-1, 0},
      {12345, 0},          {SM_CXMAXIMIZED, 1936},  {SM_CYMAXIMIZED, 1056},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(GetSystemMetrics(row.index), row.value);
  }
  sim::desktop::SetSystemMetric(SM_CXDOUBLECLK, 12);
  sim::desktop::SetSystemMetric(SM_CXSCREEN, 640);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 12);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
}

TEST_F(DesktopShellTest, SystemParametersGiveTheIconTitleFontAndRefuseWhatTheyDoNotKnow) {
  LOGFONTW font{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0));
  EXPECT_EQ(std::u16string(font.lfFaceName), u"Microsoft YaHei");
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, 0, &font, 0));

  LOGFONTW simsun = sim::desktop::DefaultIconTitleFont();
  std::u16string face = u"宋体";
  std::copy(face.begin(), face.end() + 1, simsun.lfFaceName);
  sim::desktop::SetIconTitleFont(simsun);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0));
  EXPECT_EQ(std::u16string(font.lfFaceName), u"宋体");

  SetLastError(0);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, 12, &font, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
  RECT rect{};
  EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &rect, 0));
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
}

TEST_F(DesktopShellTest, VersionIsSevenServicePackOneUnlessSet) {
  OSVERSIONINFOW plain{};
  plain.dwOSVersionInfoSize = sizeof(plain);
  ASSERT_TRUE(GetVersionExW(&plain));
  EXPECT_EQ(plain.dwMajorVersion, 6u);
  EXPECT_EQ(plain.dwMinorVersion, 1u);
  EXPECT_EQ(plain.dwBuildNumber, 7601u);
  EXPECT_EQ(plain.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(std::u16string(plain.szCSDVersion), u"Service Pack 1");

  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.wServicePackMajor, 1);
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

  sim::desktop::WindowsVersion xp;
  xp.major = 5;
  xp.minor = 1;
  xp.build = 2600;
  xp.servicePack = u"Service Pack 3";
  sim::desktop::SetWindowsVersion(xp);
  ASSERT_TRUE(GetVersionExW(&plain));
  EXPECT_EQ(plain.dwMajorVersion, 5u);
  EXPECT_EQ(plain.dwBuildNumber, 2600u);

  sim::desktop::RefuseVersionRecords(true, false);
  EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_TRUE(GetVersionExW(&plain));

  OSVERSIONINFOW wrong{};
  wrong.dwOSVersionInfoSize = 100;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetVersionExW(nullptr));
}

TEST_F(DesktopShellTest, OneMonitorCoversTheScreen) {
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{1920, 0}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{-1, 5}, MONITOR_DEFAULTTONEAREST), primary);
  RECT off{3000, 0, 3100, 100};
  EXPECT_EQ(MonitorFromRect(&off, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromRect(&off, MONITOR_DEFAULTTOPRIMARY), primary);
  EXPECT_EQ(MonitorFromWindow(sim::desktop::TaskbarWindow(), MONITOR_DEFAULTTONULL), primary);
  EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), nullptr);

  MONITORINFOEXW ex{};
  ex.cbSize = sizeof(ex);
  ASSERT_TRUE(GetMonitorInfoW(primary, reinterpret_cast<LPMONITORINFO>(&ex)));
  EXPECT_EQ(ex.rcMonitor, (RECT{0, 0, 1920, 1080}));
  EXPECT_EQ(ex.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  EXPECT_EQ(std::u16string(ex.szDevice), u"\\\\.\\DISPLAY1");
  MONITORINFO wrong{};
  wrong.cbSize = 12;
  EXPECT_FALSE(GetMonitorInfoW(primary, &wrong));
  wrong.cbSize = sizeof(wrong);
  EXPECT_FALSE(GetMonitorInfoW(nullptr, &wrong));
}

}  // namespace
}  // namespace pandrel::test
