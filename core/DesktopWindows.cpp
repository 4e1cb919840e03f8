#include "core/DesktopWindows.h"

#include <algorithm>

#include "winapi/appbar.h"
#include "winapi/module.h"
#include "winapi/sysmetrics.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

int TaskbarEdgeOf(const RECT& taskbar, LONG width, LONG height) {
  const LONG left = taskbar.left;
  const LONG top = taskbar.top;
  const LONG right = width - taskbar.right;
  const LONG bottom = height - taskbar.bottom;
  // The bar lies opposite its largest distance; the tests run in this order,
  // so ties go to bottom, then right, then left.
  if (top >= left && top >= right && top >= bottom) return ABE_BOTTOM;
  if (left >= top && left >= right && left >= bottom) return ABE_RIGHT;
  if (right >= left && right >= top && right >= bottom) return ABE_LEFT;
  if (bottom >= left && bottom >= top && bottom >= right) return ABE_TOP;
  return ABE_BOTTOM;
}

int GetTaskbarEdge() {
  HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
  RECT rect{};
  if (taskbar == nullptr || !GetWindowRect(taskbar, &rect)) return ABE_BOTTOM;
  return TaskbarEdgeOf(rect, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

HWND FindProgmanWindow() { return FindWindowW(u"Progman", u"Program Manager"); }

BOOL CALLBACK FindDesktopListViewProc(HWND hwnd, LPARAM lParam) {
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE)) return TRUE;
  HWND defView = FindWindowExW(hwnd, nullptr, u"SHELLDLL_DefView", nullptr);
  if (defView == nullptr) return TRUE;
  HWND listView = FindWindowExW(defView, nullptr, u"SysListView32", u"FolderView");
  if (listView == nullptr) return TRUE;
  if (lParam != 0) *reinterpret_cast<HWND*>(lParam) = listView;
  return FALSE;
}

HWND FindDesktopListView() {
  HWND listView = nullptr;
  EnumWindows(FindDesktopListViewProc, reinterpret_cast<LPARAM>(&listView));
  return listView;
}

HWND GetDesktopShellWindow() {
  HWND listView = FindDesktopListView();
  if (listView == nullptr) return nullptr;
  HWND defView = GetParent(listView);
  return defView == nullptr ? nullptr : GetParent(defView);
}

HWND CreateDesktopChildWindow(LPCWSTR className) {
  if (className == nullptr) return nullptr;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = className;
  // A second window of the class finds it registered; that is no failure.
  (void)RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, className, u"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, instance,
                              nullptr);
  if (hwnd == nullptr) return nullptr;
  if (HWND listView = FindDesktopListView()) SetParent(hwnd, listView);
  return hwnd;
}

namespace {

enum class IconTitleFace { Unknown, SimSun, Other };

// Before Vista, or with a version that cannot be read, the face does not
// count either way.
IconTitleFace ReadIconTitleFace() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExW(&version) || version.dwMajorVersion < 6) return IconTitleFace::Unknown;
  LOGFONTW font{};
  // A font that cannot be read has an empty face, which is not SimSun.
  (void)SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0);
  font.lfFaceName[LF_FACESIZE - 1] = u'\0';
  const bool simSun = _wcsicmp(font.lfFaceName, u"SimSun") == 0 || _wcsicmp(font.lfFaceName, u"宋体") == 0;
  return simSun ? IconTitleFace::SimSun : IconTitleFace::Other;
}

}  // namespace

bool IsSimSunUiFont() { return ReadIconTitleFace() == IconTitleFace::Other; }

bool IsIconTitleFontSimSun() { return ReadIconTitleFace() == IconTitleFace::SimSun; }
