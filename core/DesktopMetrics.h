// The screen rectangle and the work area the library's screens may use: the
// screen without the taskbar and without the 52-pixel strip at the top that
// the title bar takes. One process-wide record, created by the desktop's
// start-up and released by its shut-down; it recomputes itself when Windows
// reports a change of settings or of the display, and announces a new work
// area with event 0x10001 (work width, work height).
//
// The getters below answer at any time: from the record while it exists,
// otherwise from the system.
//
// UI thread only: the record's window procedure, its timers and the getters.
#pragma once

#include "winapi/types.h"

class DesktopMetrics {
 public:
  static constexpr LONG kTitleBarHeight = 52;
  // rootlib timer ids and delays: the first recalculation after creation,
  // and the recalculation after a settings or display change.
  static constexpr UINT kFirstRecalcTimer = 12344;
  static constexpr UINT kChangeRecalcTimer = 12345;
  static constexpr UINT kFirstRecalcDelayMs = 2000;
  static constexpr UINT kChangeRecalcDelayMs = 1000;
  // Class and title of the record's hidden window.
  static constexpr const WCHAR* kWindowClass = u"display_changing";

  // Creates the record and runs Init, unless it exists.
  static void Create();
  // Runs Destroy and frees the record, when it exists.
  static void Release();
  // The record, or null.
  static DesktopMetrics* Current();

  DesktopMetrics(const DesktopMetrics&) = delete;
  DesktopMetrics& operator=(const DesktopMetrics&) = delete;

  // Creates the hidden window, sets screen = {0, 0, W, H} and work area =
  // {0, 52, W, H} and arms the first recalculation.
  void Init();
  // Destroys the window and erases both timers.
  void Destroy();
  // Reads the screen and the taskbar again. Without a taskbar window only the
  // screen is stored; otherwise the work area is stored and event 0x10001
  // fired with its width and height.
  void Recalc();

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void OnRecalcTimer(UINT id, void* context);

  HWND Window() const { return m_window; }
  RECT Screen() const { return m_screen; }
  RECT WorkArea() const { return m_workArea; }

 private:
  DesktopMetrics() = default;
  ~DesktopMetrics() = default;

  HWND m_window = nullptr;
  RECT m_screen{};
  RECT m_workArea{};
};

// The system's primary screen width (SM_CXSCREEN).
LONG GetSystemScreenWidth();
// The larger of the client height of "Progman" (0 without it) and the
// system's primary screen height.
LONG GetSystemScreenHeight();

LONG GetScreenWidth();
LONG GetScreenHeight();
RECT GetScreenRect();
LONG GetWorkAreaWidth();
LONG GetWorkAreaHeight();
// Without the record: GetScreenRect.
RECT GetWorkAreaRect();
