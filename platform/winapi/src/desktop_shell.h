// The simulated Windows desktop's state, shared by the shell's windows, the
// system metrics and the app-bar messages.
//
// The lock guards the settings only. Nothing here calls a window function
// while holding it: a window procedure may well ask for a system metric.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "winapi/desktop_sim.h"
#include "winapi/types.h"

namespace winapi::detail {

struct ShellWindows {
  HWND taskbar = nullptr;
  HWND progman = nullptr;
  HWND defView = nullptr;
  HWND folderView = nullptr;
};

struct ShellSettings {
  sim::desktop::Taskbar taskbar;
  sim::desktop::WindowsVersion version;
  bool refuseExtendedVersion = false;
  bool refusePlainVersion = false;
  WORD processorArchitecture = 9;  // PROCESSOR_ARCHITECTURE_AMD64
  LOGFONTW iconTitleFont{};
  std::map<int, int> metricOverrides;
};

class DesktopShell {
 public:
  static DesktopShell& Instance();

  ShellSettings Settings() const;
  void SetTaskbarSettings(const sim::desktop::Taskbar& taskbar);
  void SetVersion(const sim::desktop::WindowsVersion& version);
  void RefuseVersionRecords(bool extended, bool plain);
  void SetProcessorArchitecture(WORD architecture);
  void SetIconTitleFont(const LOGFONTW& font);
  void SetMetric(int index, int value);

  // The handles as created; any of them may have been destroyed since (use
  // the accessors below, which check).
  ShellWindows Windows() const;
  void SetWindows(const ShellWindows& windows);

  void RecordHotkey(WPARAM id);
  std::vector<WPARAM> Hotkeys() const;

  // Back to the defaults, no windows.
  void Reset();

 private:
  DesktopShell();

  mutable std::mutex m_mutex;
  ShellSettings m_settings;
  ShellWindows m_windows;
  std::vector<WPARAM> m_hotkeys;
};

// The screen: the desktop window's rectangle.
RECT ScreenRect();
// The taskbar window when it exists, else null.
HWND LiveTaskbar();
// The taskbar's window rectangle, when the window exists.
std::optional<RECT> TaskbarWindowRect();
// The screen without the taskbar while the taskbar is shown and docked.
RECT WorkAreaRect();

}  // namespace winapi::detail
