// The desktop's screens and the switches between them.
//
// Exactly one screen is current. A switch fires event 1 before and event 2
// after the animated transition, with the old and the new key; it reports
// the click and the time spent on the screen left. The Windows desktop
// screen (key 0) is special: leaving it minimises every window through the
// taskbar's hotkey (WM_HOTKEY 501), entering it remembers where the user came
// from. The manager owns the background window, the host of every screen
// element, and a message-only window through which a switch can be posted.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "core/EventBus.h"
#include "frame/BackgroundWnd.h"
#include "frame/ScreenInfo.h"
#include "frame/ScreenList.h"
#include "frame/SwitchAnimation.h"

struct ILXFrame;

class CScreenMgr {
 public:
  static constexpr int kWindowsDesktopKey = 0;
  static constexpr UINT kAsyncSwitchMessage = 0x401;  // WM_USER + 1
  static constexpr WPARAM kMinimiseAllHotkey = 501;
  static constexpr LPCWSTR kAsyncWindowClass = u"screenmgr_asyncwindow";

  CScreenMgr();
  // Destroys the message-only window, removes the work-area handler, tears
  // the background window down, then drops the screens.
  ~CScreenMgr();
  CScreenMgr(const CScreenMgr&) = delete;
  CScreenMgr& operator=(const CScreenMgr&) = delete;

  // The message-only window, the background window, the work-area handler.
  void Init();

  // The new key (event 4 fired), or -1.
  int AddScreen(const ScreenInfo* info, int screenId, int group, int order);
  // Event 5 when a screen was removed.
  void RemoveScreen(int key);

  // Switches to the key. time: the message time of the request (0: never
  // too old). A request no newer than the end of the last switch, a key no
  // screen has and the current key are ignored. Answers the current key
  // after the call.
  int SwitchToScreen(int key, DWORD time);
  int SwitchToScreenNow(int key);
  int SwitchToScreenId(int screenId);
  int SwitchToNext();
  int SwitchToPrev();
  // Always sends the taskbar its minimise-all hotkey; while the Windows
  // desktop is current, switches to the remembered screen, else to the
  // mirror screen. Answers the current key after the call.
  int ShowOrvixScreens();

  int GetCurrent() const { return m_screens.GetCurrent(); }
  int GetScreenOrder(int key) const { return m_screens.GetOrder(key); }
  int GetScreenId(int key) const { return m_screens.GetScreenId(key); }
  int GetScreenInfo(int key, ScreenInfo* out) const { return m_screens.GetInfo(key, out); }
  int KeyOfScreenId(int screenId) const { return m_screens.KeyOfScreenId(screenId); }
  // The current key becomes 0 without a switch (shell-restart recovery).
  void ResetCurrent() { m_screens.SetCurrent(kWindowsDesktopKey); }
  // -1 until the user first went to the Windows desktop.
  int RememberedKey() const { return m_rememberedKey; }

  void SetSwitchOption(HWND hostWindow) { m_animation.SetSwitchOption(hostWindow); }
  int SetWallPaper(UINT count, LPCWSTR const* paths, int interval, UINT fitMode, UINT randomOrder);
  // The background element with a reference added, or null.
  void GetBackgroundElement(ILXFrame** out);

  // Posts WM_USER+1 (key, time) to the message-only window. Only requests
  // posted here are acted on (see AsyncWindowProc).
  bool PostSwitch(int key, DWORD time);
  void DestroyAsyncWindow();
  HWND AsyncWindow() const { return m_asyncWindow; }

  bool OnWorkAreaChanged(int width, int height);

  CBackgroundWnd& Background() { return m_background; }
  SwitchAnimation& Animation() { return m_animation; }
  ScreenList& Screens() { return m_screens; }

  // Sends WM_HOTKEY 501 to "Shell_TrayWnd".
  static void SendMinimiseAllHotkey();

 private:
  static LRESULT CALLBACK AsyncWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateAsyncWindow();
  // Whether (key, time) is a request this manager posted; takes it off the list.
  bool TakePostedRequest(WPARAM wParam, LPARAM lParam);

  EventBus::HandlerId m_workAreaHandler = EventBus::kNoHandler;
  CBackgroundWnd m_background;
  SwitchAnimation m_animation;
  ScreenList m_screens;
  int m_rememberedKey = -1;
  HWND m_asyncWindow = nullptr;
  std::deque<std::pair<WPARAM, LPARAM>> m_postedRequests;
};
