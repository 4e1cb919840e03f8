// The desktop's canvas: a full-screen host window ("orvix_background") made
// a child of the Windows desktop's shell window (the one that holds the
// desktop icons), holding one framework element built from
// "desktopframe.xml|Background". Every screen element is a child of that
// element, the wallpaper is drawn into it, and the switch animation clips,
// shows and hides the host window.
//
// The host window refuses to be closed and to be raised by anyone but the
// desktop. When the Windows shell restarts, the background window notices
// (its parent's destruction takes it down, or "TaskbarCreated" arrives) and
// rebuilds the title bar, itself and the screen addins, then returns to the
// screen that was current. It disables itself while the server has put the
// account out.
//
// UI thread only.
#pragma once

#include "core/EventBus.h"
#include "frame/FrameBindings.h"
#include "frame/WallPaper.h"
#include "infohub/infohub.h"

struct ILXFrame;
struct ILXColorFill;

class CBackgroundWnd {
 public:
  static constexpr LPCWSTR kWindowClass = u"orvix_background";
  static constexpr LPCWSTR kLayout = u"desktopframe.xml|Background";
  static constexpr UINT kShellLostTimer = 10001;
  static constexpr UINT kTaskbarCreatedTimer = 10002;
  static constexpr UINT kShellLostDelayMs = 1000;
  static constexpr UINT kTaskbarCreatedDelayMs = 500;

  // Registers the login-status hook.
  CBackgroundWnd();
  // Destroys the host window, then Uninit.
  ~CBackgroundWnd();
  CBackgroundWnd(const CBackgroundWnd&) = delete;
  CBackgroundWnd& operator=(const CBackgroundWnd&) = delete;

  // The host window made or re-parented, the element built anew.
  void Create();
  // Re-parents a living host window, else registers the class and makes it.
  bool CreateHostWindow();
  // Removes the login hook and the work-area handler, closes the element,
  // erases the timers and detaches the bindings, so that a late message or
  // timer reaches nobody. A second call does nothing more.
  void Uninit();
  // Destroys the host window (nothing calls it).
  void DestroyHostWindow();

  CWallPaper& GetWallPaper() { return m_wallPaper; }
  HWND HostWindow() const { return m_hostWindow; }
  // Directly below the title bar's window in the z-order, so the bar stands
  // over the screens (at start-up once the bar is shown, and after a shell
  // restart); nothing without a title bar.
  void PlaceBelowTitleBar();
  HWND ElementWindow() const { return m_elementWindow; }
  ILXFrame* Element() const { return m_element; }
  bool IsDisabled() const { return m_disabled != 0; }
  // The registered "TaskbarCreated" message, 0 before the first host window.
  static UINT TaskbarCreatedMessage();

  bool OnWorkAreaChanged(int width, int height);
  LXWORD OnMessage(ILXElement* sender, LXMessage* message);
  void OnTimer(UINT timerId);

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record,
                                            void* context);
  void LoginStatusChanged(DWORD status, const LoginStatusRecord* record);
  void ArmTimer(UINT timerId, UINT delayMs);
  void CloseElement();
  // The recovery of timers 10001 and 10002; placeBelowTitleBar only for 10001.
  void Recover(bool placeBelowTitleBar);

  frame_bindings::MessageListener<CBackgroundWnd>* m_listener = nullptr;
  EventBus::HandlerId m_workAreaHandler = EventBus::kNoHandler;
  frame_bindings::TimerCallback<CBackgroundWnd>* m_timer = nullptr;
  HWND m_hostWindow = nullptr;
  ILXFrame* m_element = nullptr;
  HWND m_elementWindow = nullptr;
  CWallPaper m_wallPaper;
  ILXColorFill* m_colorFill = nullptr;
  uint32_t m_disabled = 0;
  bool m_loginHooked = false;
};
