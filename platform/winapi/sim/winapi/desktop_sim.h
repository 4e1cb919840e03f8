// Control of the simulated Windows desktop for tests and the host: the
// screen, the taskbar "Shell_TrayWnd", the desktop window "Progman" with its
// "SHELLDLL_DefView" and the list view "FolderView", the version of Windows,
// the icon-title font and the system metrics.
//
// The shell's windows are ordinary top-level windows of the UI thread (the
// test bed creates them right after it sets the UI thread), so everything
// here is called on the UI thread. Changing the screen sends WM_DISPLAYCHANGE
// and changing the taskbar WM_SETTINGCHANGE (wParam SPI_SETWORKAREA) to every
// top-level window, as Windows does; windows of the calling thread get them
// before the call returns, windows of other threads through their queues.
//
// sim::winapi::Reset forgets the shell's windows with all the others and
// brings every setting back to its default.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winapi/logfont.h"
#include "winapi/types.h"

namespace sim::desktop {

// The appbar edge numbering (ABE_LEFT ... ABE_BOTTOM).
enum class Edge : UINT { Left = 0, Top = 1, Right = 2, Bottom = 3 };

struct Taskbar {
  bool present = true;         // false: no "Shell_TrayWnd" window at all
  Edge edge = Edge::Bottom;
  int thickness = 40;          // height at the top or bottom, width at a side
  bool autoHide = false;       // hidden, it keeps 2 pixels on the screen
  // A window rectangle of the test's choice in place of the one the edge and
  // the thickness give (the edge still decides the work area).
  std::optional<RECT> rect;
};

// Creates the shell's windows when they do not exist: "Progman" ("Program
// Manager", covering the screen, at the bottom of the z-order) with its
// child "SHELLDLL_DefView" and that one's child "SysListView32" titled
// "FolderView", all visible; and the taskbar as the settings say.
void CreateShellWindows();
// Destroys them (and every window the system made a child of them), as when
// the shell goes away.
void DestroyShellWindows();
// Sends every top-level window the registered message "TaskbarCreated".
void BroadcastTaskbarCreated();
// A restart of the shell: destroy, create, "TaskbarCreated".
void RestartShell();

// The primary screen (the desktop window's rectangle): 1920 x 1080 by default.
// The shell's windows follow; WM_DISPLAYCHANGE (32 bits per pixel,
// MAKELPARAM(width, height)) is sent.
void SetScreenSize(int width, int height);
SIZE ScreenSize();

// Places, hides, removes or brings back the taskbar; WM_SETTINGCHANGE is sent.
void SetTaskbar(const Taskbar& taskbar);
Taskbar GetTaskbar();

// The windows, null when they do not exist.
HWND TaskbarWindow();
HWND ProgmanWindow();
HWND DefViewWindow();
HWND FolderViewWindow();

// The ids of the WM_HOTKEY messages the taskbar received (501 is its
// minimise-all hotkey), oldest first.
std::vector<WPARAM> TaskbarHotkeys();

struct WindowsVersion {
  DWORD major = 6;
  DWORD minor = 1;
  DWORD build = 7601;
  std::u16string servicePack = u"Service Pack 1";
  WORD servicePackMajor = 1;
  WORD servicePackMinor = 0;
  BYTE productType = 1;  // VER_NT_WORKSTATION
};
// What GetVersionExW reports: Windows 7 SP1 by default.
void SetWindowsVersion(const WindowsVersion& version);
// Makes GetVersionExW refuse the extended record, the plain record, or both
// (ERROR_INVALID_PARAMETER), as some systems do.
void RefuseVersionRecords(bool extended, bool plain);

// The machine's processor (PROCESSOR_ARCHITECTURE_*) that GetNativeSystemInfo
// reports: x64 by default. The system runs as a 32-bit program, so on a 64-bit
// machine GetSystemInfo reports x86, as a program under WOW64 sees it.
// (sim::module::HideExport(u"kernel32.dll", "GetNativeSystemInfo") makes the
// system one that lacks the call.)
void SetProcessorArchitecture(WORD architecture);

// The icon-title font of SPI_GETICONTITLELOGFONT: "Microsoft YaHei", height
// -12, normal weight, GB2312_CHARSET by default.
void SetIconTitleFont(const LOGFONTW& font);
LOGFONTW DefaultIconTitleFont();

// Makes GetSystemMetrics answer value for index, whatever it would compute.
void SetSystemMetric(int index, int value);

}  // namespace sim::desktop
