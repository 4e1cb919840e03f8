// The one object that owns the four parts of the desktop: the screen
// manager, the title bar, the addin manager and the tray icon. Desk_Init
// brings the parts up (Start), Desk_Exit takes them down (Stop); everything
// else reaches them through the facade (DesktopFacade.h).
//
// Init and Uninit are the singleton's hooks and stay empty: the accessor
// runs Init when it makes the frame (any facade call may be the first), and
// the registry's passes at unload run Uninit and delete the frame object,
// whose destructor frees none of the parts: by then Desk_Exit has taken them
// down.
//
// UI thread only.
#pragma once

#include "core/Singlton.h"

class CScreenMgr;
class ITitleBar;
class AddinManager;
class ITray;

class CDesktopFrame : public Singlton<CDesktopFrame> {
 public:
  void Init() override {}
  void Uninit() override {}
  int32_t GetPriority() override { return 0; }

  // The parts, each only when it does not exist, in this order: screen
  // manager, title bar, tray, addin manager (with Start), the title bar
  // shown, the deferred addin Init, then the start-up switch to the mirror
  // screen when the settings ask for it.
  void Start();
  // Addin manager (Stop, then deleted), tray, title bar, screen manager;
  // each member is null once it is gone, so a second call does nothing.
  void Stop();

  CScreenMgr* GetScreenMgr() const { return m_screenMgr; }
  ITitleBar* GetTitleBar() const { return m_titleBar; }
  AddinManager* GetAddinManager() const { return m_addinManager; }
  ITray* GetTray() const { return m_tray; }

  // Called with each step's name right before it runs, for tests that watch
  // the order. Null stops the calls.
  using StepObserver = void (*)(const char* step, void* context);
  static void SetStepObserver(StepObserver observer, void* context);

 private:
  friend class Singlton<CDesktopFrame>;
  CDesktopFrame() = default;
  ~CDesktopFrame() override = default;

  CScreenMgr* m_screenMgr = nullptr;
  ITitleBar* m_titleBar = nullptr;
  AddinManager* m_addinManager = nullptr;
  ITray* m_tray = nullptr;
};
