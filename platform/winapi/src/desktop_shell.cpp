// The simulated Windows desktop: its state, the shell's windows and the sim
// control API.
#include "desktop_shell.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "error_log.h"
#include "shell_tray_area.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch.h"
#include "winapi/module.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"
#include "winapi/window.h"

using sim::desktop::Edge;
using sim::desktop::Taskbar;
using winapi::detail::DesktopShell;
using winapi::detail::ShellWindows;

namespace {

constexpr WCHAR kTaskbarClass[] = u"Shell_TrayWnd";
constexpr WCHAR kProgmanClass[] = u"Progman";
constexpr WCHAR kProgmanTitle[] = u"Program Manager";
constexpr WCHAR kDefViewClass[] = u"SHELLDLL_DefView";
constexpr WCHAR kListViewClass[] = u"SysListView32";
constexpr WCHAR kListViewTitle[] = u"FolderView";
constexpr WCHAR kTaskbarCreated[] = u"TaskbarCreated";

// A hidden taskbar keeps this much of itself on the screen, where the mouse
// brings it back.
constexpr int kAutoHideVisible = 2;

// The shell's classes belong to a module of their own, as they belong to
// another process on Windows; no module of ours registers under it.
HINSTANCE ShellInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5E110000)); }

LOGFONTW MakeDefaultIconTitleFont() {
  LOGFONTW font{};
  font.lfHeight = -12;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = CLEARTYPE_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  const std::u16string_view face = u"Microsoft YaHei";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return font;
}

// The shell never closes on request: Progman answers WM_CLOSE with the
// shut-down dialog, the taskbar ignores it.
LRESULT CALLBACK ShellWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The desktop's view and its list view draw nothing here (the stand-in
// desktop has no icons of its own), so they let the pointer through to what
// lies beneath them, the desktop's host of the screens among it; their
// children (the title bar's window) still take it.
LRESULT CALLBACK DesktopViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return ShellWindowProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TaskbarWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    DesktopShell::Instance().RecordHotkey(wParam);
    return 0;
  }
  LRESULT result = 0;
  if (winapi::detail::HandleTaskbarFaceMessage(hwnd, message, wParam, lParam, &result)) return result;
  return ShellWindowProc(hwnd, message, wParam, lParam);
}

void RegisterShellClass(LPCWSTR name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = ShellInstance();
  wc.lpszClassName = name;
  // Already registered since the last reset: the class is the same.
  (void)RegisterClassExW(&wc);
}

HWND Live(HWND hwnd) { return hwnd != nullptr && IsWindow(hwnd) ? hwnd : nullptr; }

// Windows belong to the thread that creates them, and a shell whose windows
// sat on a thread without a message loop would hang every sender; so the
// control that touches them runs on the UI thread, and a call from another
// thread is queued there.
bool OnUiThread() {
  const DWORD ui = winapi::internal::UiThreadId();
  return ui == 0 || ui == GetCurrentThreadId();
}

void RunOnUiThread(const char* what, std::function<void()> work) {
  if (OnUiThread()) {
    work();
    return;
  }
  if (!winapi::internal::PostUiTask(std::move(work))) {
    winapi::detail::LogFault("sim::desktop::%s: no UI thread to run on; ignored", what);
  }
}

RECT TaskbarRectFor(const Taskbar& taskbar, const RECT& screen) {
  if (taskbar.rect) return *taskbar.rect;
  const int t = std::max(taskbar.thickness, 0);
  // Hidden, the bar slides off its edge and leaves a strip on the screen.
  const int off = taskbar.autoHide ? t - std::min(t, kAutoHideVisible) : 0;
  switch (taskbar.edge) {
    case Edge::Left:
      return RECT{screen.left - off, screen.top, screen.left + t - off, screen.bottom};
    case Edge::Top:
      return RECT{screen.left, screen.top - off, screen.right, screen.top + t - off};
    case Edge::Right:
      return RECT{screen.right - t + off, screen.top, screen.right + off, screen.bottom};
    case Edge::Bottom:
    default:
      return RECT{screen.left, screen.bottom - t + off, screen.right, screen.bottom + off};
  }
}

void SendToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  SendNotifyMessageW(HWND_BROADCAST, message, wParam, lParam);
}

// Creates, moves or destroys the taskbar as the settings say; only while the
// shell runs (its windows exist).
void PlaceTaskbar() {
  DesktopShell& shell = DesktopShell::Instance();
  ShellWindows windows = shell.Windows();
  if (Live(windows.progman) == nullptr) return;
  const Taskbar settings = shell.Settings().taskbar;
  HWND taskbar = Live(windows.taskbar);
  if (!settings.present) {
    if (taskbar != nullptr) DestroyWindow(taskbar);
    windows.taskbar = nullptr;
    shell.SetWindows(windows);
    return;
  }
  const RECT rect = TaskbarRectFor(settings, winapi::detail::ScreenRect());
  if (taskbar == nullptr) {
    taskbar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTaskbarClass, u"",
                              WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              ShellInstance(), nullptr);
    if (taskbar == nullptr) {
      winapi::detail::LogFault("sim::desktop: cannot create the taskbar window");
      return;
    }
    windows.taskbar = taskbar;
    shell.SetWindows(windows);
    ShowWindow(taskbar, SW_SHOWNA);
    return;
  }
  SetWindowPos(taskbar, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, SWP_NOACTIVATE);
}

// The desktop window and its children cover the screen.
void FitDesktopWindows() {
  const ShellWindows windows = DesktopShell::Instance().Windows();
  const RECT screen = winapi::detail::ScreenRect();
  const int width = screen.right - screen.left;
  const int height = screen.bottom - screen.top;
  if (HWND progman = Live(windows.progman)) MoveWindow(progman, screen.left, screen.top, width, height, TRUE);
  if (HWND defView = Live(windows.defView)) MoveWindow(defView, 0, 0, width, height, TRUE);
  if (HWND listView = Live(windows.folderView)) MoveWindow(listView, 0, 0, width, height, TRUE);
}

void CreateShellWindowsNow() {
  DesktopShell& shell = DesktopShell::Instance();
  ShellWindows windows = shell.Windows();
  if (Live(windows.progman) == nullptr) {
    RegisterShellClass(kTaskbarClass, TaskbarWindowProc);
    RegisterShellClass(kProgmanClass, ShellWindowProc);
    RegisterShellClass(kDefViewClass, DesktopViewWindowProc);
    RegisterShellClass(kListViewClass, DesktopViewWindowProc);

    const RECT screen = winapi::detail::ScreenRect();
    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;
    // Created hidden and shown without activation: the shell coming up takes
    // neither activation nor focus from the program's windows.
    windows.progman = CreateWindowExW(WS_EX_TOOLWINDOW, kProgmanClass, kProgmanTitle,
                                      WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, screen.left,
                                      screen.top, width, height, nullptr, nullptr, ShellInstance(),
                                      nullptr);
    if (windows.progman == nullptr) {
      winapi::detail::LogFault("sim::desktop: cannot create the desktop window");
      return;
    }
    windows.defView = CreateWindowExW(0, kDefViewClass, u"",
                                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                      width, height, windows.progman, nullptr, ShellInstance(), nullptr);
    windows.folderView =
        windows.defView == nullptr
            ? nullptr
            : CreateWindowExW(0, kListViewClass, kListViewTitle, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                              width, height, windows.defView, nullptr, ShellInstance(), nullptr);
    windows.taskbar = Live(windows.taskbar);
    shell.SetWindows(windows);
    SetWindowPos(windows.progman, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(windows.progman, SW_SHOWNA);
  }
  PlaceTaskbar();
}

void DestroyShellWindowsNow() {
  DesktopShell& shell = DesktopShell::Instance();
  const ShellWindows windows = shell.Windows();
  shell.SetWindows(ShellWindows{});
  if (HWND taskbar = Live(windows.taskbar)) DestroyWindow(taskbar);
  if (HWND progman = Live(windows.progman)) DestroyWindow(progman);
}

void BroadcastTaskbarCreatedNow() {
  const UINT message = RegisterWindowMessageW(kTaskbarCreated);
  if (message != 0) SendToTopLevelWindows(message, 0, 0);
}

// sim::winapi::Reset forgets every window; the shell's state goes with them.
[[maybe_unused]] const bool g_resetHandlerAdded = [] {
  winapi::internal::AddResetHandler([] { DesktopShell::Instance().Reset(); });
  return true;
}();

}  // namespace

namespace winapi::detail {

DesktopShell& DesktopShell::Instance() {
  static DesktopShell* shell = new DesktopShell;
  return *shell;
}

DesktopShell::DesktopShell() { m_settings.iconTitleFont = MakeDefaultIconTitleFont(); }

ShellSettings DesktopShell::Settings() const {
  std::lock_guard lock(m_mutex);
  return m_settings;
}

void DesktopShell::SetTaskbarSettings(const Taskbar& taskbar) {
  std::lock_guard lock(m_mutex);
  m_settings.taskbar = taskbar;
}

void DesktopShell::SetVersion(const sim::desktop::WindowsVersion& version) {
  std::lock_guard lock(m_mutex);
  m_settings.version = version;
}

void DesktopShell::RefuseVersionRecords(bool extended, bool plain) {
  std::lock_guard lock(m_mutex);
  m_settings.refuseExtendedVersion = extended;
  m_settings.refusePlainVersion = plain;
}

void DesktopShell::SetProcessorArchitecture(WORD architecture) {
  std::lock_guard lock(m_mutex);
  m_settings.processorArchitecture = architecture;
}

void DesktopShell::SetIconTitleFont(const LOGFONTW& font) {
  std::lock_guard lock(m_mutex);
  m_settings.iconTitleFont = font;
}

void DesktopShell::SetMetric(int index, int value) {
  std::lock_guard lock(m_mutex);
  m_settings.metricOverrides[index] = value;
}

ShellWindows DesktopShell::Windows() const {
  std::lock_guard lock(m_mutex);
  return m_windows;
}

void DesktopShell::SetWindows(const ShellWindows& windows) {
  std::lock_guard lock(m_mutex);
  m_windows = windows;
}

void DesktopShell::RecordHotkey(WPARAM id) {
  std::lock_guard lock(m_mutex);
  m_hotkeys.push_back(id);
}

std::vector<WPARAM> DesktopShell::Hotkeys() const {
  std::lock_guard lock(m_mutex);
  return m_hotkeys;
}

void DesktopShell::Reset() {
  std::lock_guard lock(m_mutex);
  m_settings = ShellSettings{};
  m_settings.iconTitleFont = MakeDefaultIconTitleFont();
  m_windows = ShellWindows{};
  m_hotkeys.clear();
}

RECT ScreenRect() { return winapi::internal::DesktopRect(); }

HWND LiveTaskbar() { return Live(DesktopShell::Instance().Windows().taskbar); }

std::optional<RECT> TaskbarWindowRect() {
  HWND taskbar = LiveTaskbar();
  RECT rect{};
  if (taskbar == nullptr || !GetWindowRect(taskbar, &rect)) return std::nullopt;
  return rect;
}

RECT WorkAreaRect() {
  RECT work = ScreenRect();
  const Taskbar taskbar = DesktopShell::Instance().Settings().taskbar;
  if (taskbar.autoHide) return work;
  const auto bar = TaskbarWindowRect();
  if (!bar) return work;
  switch (taskbar.edge) {
    case Edge::Left:
      work.left = std::clamp(bar->right, work.left, work.right);
      break;
    case Edge::Top:
      work.top = std::clamp(bar->bottom, work.top, work.bottom);
      break;
    case Edge::Right:
      work.right = std::clamp(bar->left, work.left, work.right);
      break;
    case Edge::Bottom:
      work.bottom = std::clamp(bar->top, work.top, work.bottom);
      break;
  }
  return work;
}

}  // namespace winapi::detail

namespace sim::desktop {

void CreateShellWindows() { RunOnUiThread("CreateShellWindows", CreateShellWindowsNow); }

void DestroyShellWindows() { RunOnUiThread("DestroyShellWindows", DestroyShellWindowsNow); }

void BroadcastTaskbarCreated() { RunOnUiThread("BroadcastTaskbarCreated", BroadcastTaskbarCreatedNow); }

void RestartShell() {
  RunOnUiThread("RestartShell", [] {
    DestroyShellWindowsNow();
    CreateShellWindowsNow();
    BroadcastTaskbarCreatedNow();
  });
}

void SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    winapi::detail::LogFault("sim::desktop::SetScreenSize(%d, %d): not a screen; ignored", width, height);
    return;
  }
  RunOnUiThread("SetScreenSize", [width, height] {
    winapi::internal::SetDesktopRect(RECT{0, 0, width, height});
    FitDesktopWindows();
    PlaceTaskbar();
    SendToTopLevelWindows(WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
  });
}

SIZE ScreenSize() {
  const RECT screen = winapi::detail::ScreenRect();
  return SIZE{screen.right - screen.left, screen.bottom - screen.top};
}

void SetTaskbar(const Taskbar& taskbar) {
  RunOnUiThread("SetTaskbar", [taskbar] {
    DesktopShell::Instance().SetTaskbarSettings(taskbar);
    PlaceTaskbar();
    SendToTopLevelWindows(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  });
}

Taskbar GetTaskbar() { return DesktopShell::Instance().Settings().taskbar; }

HWND TaskbarWindow() { return Live(DesktopShell::Instance().Windows().taskbar); }
HWND ProgmanWindow() { return Live(DesktopShell::Instance().Windows().progman); }
HWND DefViewWindow() { return Live(DesktopShell::Instance().Windows().defView); }
HWND FolderViewWindow() { return Live(DesktopShell::Instance().Windows().folderView); }

std::vector<WPARAM> TaskbarHotkeys() { return DesktopShell::Instance().Hotkeys(); }

void SetWindowsVersion(const WindowsVersion& version) { DesktopShell::Instance().SetVersion(version); }

void RefuseVersionRecords(bool extended, bool plain) {
  DesktopShell::Instance().RefuseVersionRecords(extended, plain);
}

void SetProcessorArchitecture(WORD architecture) { DesktopShell::Instance().SetProcessorArchitecture(architecture); }

void SetIconTitleFont(const LOGFONTW& font) { DesktopShell::Instance().SetIconTitleFont(font); }

LOGFONTW DefaultIconTitleFont() { return MakeDefaultIconTitleFont(); }

void SetSystemMetric(int index, int value) { DesktopShell::Instance().SetMetric(index, value); }

}  // namespace sim::desktop
