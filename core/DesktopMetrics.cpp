#include "core/DesktopMetrics.h"

#include <algorithm>

#include "core/DesktopWindows.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/Log.h"
#include "rootlib/RootLib.h"
#include "winapi/appbar.h"
#include "winapi/error.h"
#include "winapi/module.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

namespace {

DesktopMetrics* g_record = nullptr;
// The record as the window procedure knows it, from WM_CREATE on. Cleared
// before the record is freed, so a late message finds nobody.
DesktopMetrics* g_windowRecord = nullptr;

}  // namespace

LONG GetSystemScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }

LONG GetSystemScreenHeight() {
  LONG progmanHeight = 0;
  RECT client{};
  if (HWND progman = FindProgmanWindow(); progman != nullptr && GetClientRect(progman, &client)) {
    progmanHeight = client.bottom - client.top;
  }
  return std::max<LONG>(progmanHeight, GetSystemMetrics(SM_CYSCREEN));
}

void DesktopMetrics::Create() {
  if (g_record) return;
  g_record = new DesktopMetrics();
  g_record->Init();
}

void DesktopMetrics::Release() {
  if (!g_record) return;
  g_record->Destroy();
  delete g_record;
  g_record = nullptr;
}

DesktopMetrics* DesktopMetrics::Current() { return g_record; }

void DesktopMetrics::Init() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DesktopMetrics::WndProc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kWindowClass;
  // Registered already when a record existed before: the same class.
  (void)RegisterClassExW(&wc);
  m_window = CreateWindowExW(0, kWindowClass, kWindowClass, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                             instance, this);
  if (!m_window) {
    LogWrite(u"DesktopMetrics", __LINE__, u"DesktopMetrics::Init", 2, u"DesktopMetrics",
             u"cannot create the display window (error %lu): changes are not followed", GetLastError());
  }

  const LONG width = GetSystemScreenWidth();
  const LONG height = GetSystemScreenHeight();
  m_screen = RECT{0, 0, width, height};
  m_workArea = RECT{0, kTitleBarHeight, width, height};
  SetTimeout(kFirstRecalcDelayMs, &DesktopMetrics::OnRecalcTimer, this, kFirstRecalcTimer);
}

void DesktopMetrics::Destroy() {
  if (g_windowRecord == this) g_windowRecord = nullptr;
  if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
  m_window = nullptr;
  // The class names this library's procedure: it must not outlive the
  // library once the host unloads it. The next start registers it again.
  (void)UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
  EraseTimerCallback(&DesktopMetrics::OnRecalcTimer, kFirstRecalcTimer);
  EraseTimerCallback(&DesktopMetrics::OnRecalcTimer, kChangeRecalcTimer);
}

void DesktopMetrics::Recalc() {
  const LONG width = GetSystemScreenWidth();
  const LONG height = GetSystemScreenHeight();
  m_screen = RECT{0, 0, width, height};
  RECT work{0, kTitleBarHeight, width, height};

  HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
  if (!taskbar) return;

  APPBARDATA data{};
  data.cbSize = sizeof(data);
  const bool autoHide = (SHAppBarMessage(ABM_GETSTATE, &data) & ABS_AUTOHIDE) != 0;
  RECT bar{};
  if (!autoHide && GetWindowRect(taskbar, &bar)) {
    const LONG barWidth = bar.right - bar.left;
    const LONG barHeight = bar.bottom - bar.top;
    // The screen gives up one pixel on the taskbar's side, and the work area
    // keeps one pixel away from the bar.
    switch (GetTaskbarEdge()) {
      case ABE_LEFT:
        work.left = barWidth + 1;
        m_screen.left = 1;
        break;
      case ABE_TOP:
        work.top = barHeight + kTitleBarHeight + 1;
        m_screen.top = 1;
        break;
      case ABE_RIGHT:
        work.right = width - barWidth - 1;
        m_screen.right = width - 1;
        break;
      case ABE_BOTTOM:
      default:
        work.bottom = height - barHeight - 1;
        m_screen.bottom = height - 1;
        break;
    }
  }
  m_workArea = work;
  FireEventTwoInts(EventId::kWorkAreaChanged, work.right - work.left, work.bottom - work.top);
}

LRESULT CALLBACK DesktopMetrics::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      g_windowRecord = static_cast<DesktopMetrics*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
      break;
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
      // Windows sends these in bursts; arming the one timer again waits for
      // the last of them.
      if (g_windowRecord) {
        SetTimeout(kChangeRecalcDelayMs, &DesktopMetrics::OnRecalcTimer, g_windowRecord, kChangeRecalcTimer);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void DesktopMetrics::OnRecalcTimer(UINT, void* context) {
  if (auto* record = static_cast<DesktopMetrics*>(context)) record->Recalc();
}

LONG GetScreenWidth() {
  if (const DesktopMetrics* record = DesktopMetrics::Current()) {
    const RECT screen = record->Screen();
    return screen.right - screen.left;
  }
  return GetSystemScreenWidth();
}

LONG GetScreenHeight() {
  if (const DesktopMetrics* record = DesktopMetrics::Current()) {
    const RECT screen = record->Screen();
    return screen.bottom - screen.top;
  }
  return GetSystemScreenHeight();
}

RECT GetScreenRect() {
  if (const DesktopMetrics* record = DesktopMetrics::Current()) return record->Screen();
  return RECT{0, 0, GetSystemScreenWidth(), GetScreenHeight()};
}

LONG GetWorkAreaWidth() {
  if (const DesktopMetrics* record = DesktopMetrics::Current()) {
    const RECT work = record->WorkArea();
    return work.right - work.left;
  }
  return GetSystemScreenWidth();
}

LONG GetWorkAreaHeight() {
  if (const DesktopMetrics* record = DesktopMetrics::Current()) {
    const RECT work = record->WorkArea();
    return work.bottom - work.top;
  }
  return GetScreenHeight();
}

RECT GetWorkAreaRect() {
  if (const DesktopMetrics* record = DesktopMetrics::Current()) return record->WorkArea();
  return GetScreenRect();
}
