// System metrics, system parameters, monitors and the version of Windows, as
// the simulated desktop answers them.
#include <algorithm>

#include "desktop_shell.h"
#include "winapi/error.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

using winapi::detail::DesktopShell;
using winapi::detail::ScreenRect;
using winapi::detail::WorkAreaRect;

namespace {

template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// The one monitor there is.
HMONITOR PrimaryMonitor() { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x00010001)); }

constexpr int kCaptionHeight = 22;
constexpr int kFrameWidth = 4;
constexpr int kPaddedBorder = 4;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Windows 7 at 96 dots per inch with the Aero theme.
int FixedMetric(int index) {
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return 17;
    case SM_CYCAPTION:
    case SM_CYSIZE:
    case SM_CYSMCAPTION:
      return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 20;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
    case SM_DBCSENABLED:
      return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 132;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 38;
    case SM_CXSIZE:
      return 36;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kFrameWidth;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 19;
    case SM_NETWORK:
      return 3;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_CXPADDEDBORDER:
      return kPaddedBorder;
    default:
      return 0;  // SM_DEBUG, SM_SWAPBUTTON, SM_CLEANBOOT, SM_REMOTESESSION ... and unknown indices
  }
}

bool Intersects(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

HMONITOR Fallback(DWORD flags) { return flags == MONITOR_DEFAULTTONULL ? nullptr : PrimaryMonitor(); }

template <size_t N>
void CopyText(std::u16string_view text, WCHAR (&out)[N]) {
  const size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), n, out);
  out[n] = u'\0';
}

}  // namespace

int WINAPI GetSystemMetrics(int index) {
  const auto settings = DesktopShell::Instance().Settings();
  if (auto it = settings.metricOverrides.find(index); it != settings.metricOverrides.end()) return it->second;
  const RECT screen = ScreenRect();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return Width(screen);
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return Height(screen);
    case SM_XVIRTUALSCREEN:
      return screen.left;
    case SM_YVIRTUALSCREEN:
      return screen.top;
    case SM_CXFULLSCREEN:
      return Width(WorkAreaRect());
    case SM_CYFULLSCREEN:
      return Height(WorkAreaRect()) - kCaptionHeight;
    case SM_CXMAXIMIZED:
      return Width(WorkAreaRect()) + 2 * (kFrameWidth + kPaddedBorder);
    case SM_CYMAXIMIZED:
      return Height(WorkAreaRect()) + 2 * (kFrameWidth + kPaddedBorder);
    default:
      return FixedMetric(index);
  }
}

BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT) {
  if (pvParam == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  switch (action) {
    case SPI_GETWORKAREA:
      *static_cast<RECT*>(pvParam) = WorkAreaRect();
      return TRUE;
    case SPI_GETICONTITLELOGFONT:
      if (uiParam != 0 && uiParam != sizeof(LOGFONTW)) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
      *static_cast<LOGFONTW*>(pvParam) = DesktopShell::Instance().Settings().iconTitleFont;
      return TRUE;
    case SPI_GETMOUSEHOVERTIME:
      *static_cast<UINT*>(pvParam) = 400;
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      *static_cast<UINT*>(pvParam) = 3;
      return TRUE;
    default:
      return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  }
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW versionInfo) {
  if (versionInfo == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const DWORD size = versionInfo->dwOSVersionInfoSize;
  const bool extended = size == sizeof(OSVERSIONINFOEXW);
  if (!extended && size != sizeof(OSVERSIONINFOW)) return Fail<BOOL>(ERROR_INSUFFICIENT_BUFFER, FALSE);
  const auto settings = DesktopShell::Instance().Settings();
  if (extended ? settings.refuseExtendedVersion : settings.refusePlainVersion) {
    return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  }
  const auto& version = settings.version;
  versionInfo->dwMajorVersion = version.major;
  versionInfo->dwMinorVersion = version.minor;
  versionInfo->dwBuildNumber = version.build;
  versionInfo->dwPlatformId = VER_PLATFORM_WIN32_NT;
  CopyText(version.servicePack, versionInfo->szCSDVersion);
  if (extended) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(versionInfo);
    ex->wServicePackMajor = version.servicePackMajor;
    ex->wServicePackMinor = version.servicePackMinor;
    ex->wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS: a workstation
    ex->wProductType = version.productType;
    ex->wReserved = 0;
  }
  return TRUE;
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  return Contains(ScreenRect(), point) ? PrimaryMonitor() : Fallback(flags);
}

HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (rect == nullptr) return Fallback(flags);
  // An empty rectangle is judged by its corner.
  if (rect->left >= rect->right || rect->top >= rect->bottom) {
    return MonitorFromPoint(POINT{rect->left, rect->top}, flags);
  }
  return Intersects(ScreenRect(), *rect) ? PrimaryMonitor() : Fallback(flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT rect{};
  if (hwnd == nullptr || !GetWindowRect(hwnd, &rect)) return Fallback(flags);
  return MonitorFromRect(&rect, flags);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  if (monitor != PrimaryMonitor()) return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  if (info == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const bool extended = info->cbSize == sizeof(MONITORINFOEXW);
  if (!extended && info->cbSize != sizeof(MONITORINFO)) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  info->rcMonitor = ScreenRect();
  info->rcWork = WorkAreaRect();
  info->dwFlags = MONITORINFOF_PRIMARY;
  if (extended) CopyText(u"\\\\.\\DISPLAY1", reinterpret_cast<LPMONITORINFOEXW>(info)->szDevice);
  return TRUE;
}
