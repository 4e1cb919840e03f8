// What the desktop frame asks of its title bar and of its tray icon, and the
// factories that make them.
//
// The frame owns one title bar and one tray, made in CDesktopFrame::Init. The
// title bar subsystem's CTitleBar and the tray subsystem's CTray implement
// these interfaces and fill the factories from their own source files at
// static initialisation, as the addins fill their slots (AddinSlots.h):
//
//   static const DesktopPartRegistration s_register(
//       TitleBarFactory([] () -> ITitleBar* { return new CTitleBar(); }));
//
// Without a factory the frame runs without that part and the facade answers
// its fixed values for it.
#pragma once

#include "winapi/types.h"

struct ILXElement;

class ITitleBar {
 public:
  // Constructing makes the title bar window.
  virtual ~ITitleBar() = default;
  virtual void Init() = 0;
  // Relayout, show without activation, bottom of the z-order.
  virtual void Show() = 0;
  // Toolbar addins unloaded, window recreated, toolbar addins loaded, shown
  // (after a restart of the Windows shell).
  virtual void Rebuild() = 0;
  virtual HWND GetWindowHandle() = 0;
  // The screen rectangle of the navigation button of the screen key; rect
  // untouched when there is no such button.
  virtual int GetNavButtonRect(int key, RECT* rect) = 0;
  // The "RightPanel" element with a reference added.
  virtual int GetOwnerElement(ILXElement** owner) = 0;
  // The element joins the toolbar under key group << 16 | order.
  virtual int AddElement(ILXElement* element, int group, int order) = 0;
  // Rectangle and hidden flag of the toolbar element of the key, each only
  // when its pointer is not null; both untouched for an unknown key.
  virtual int GetToolbarElementState(int key, RECT* rect, int* hidden) = 0;
};

class ITray {
 public:
  // Constructing makes the window "orvixdesktop_tray" and the icon.
  virtual ~ITray() = default;
  virtual void Start() = 0;
  // The item id group << 16 | order, or -1 when that id exists.
  virtual int AddMenuItem(LPCWSTR text, LPCWSTR icon, int group, int order) = 0;
  virtual void RemoveMenuItem(int itemId) = 0;
  // True when the item exists.
  virtual bool SetMenuItemFlag(int itemId, bool enabled) = 0;
  // The new state's id.
  virtual int PushState(LPCWSTR icon, int flash) = 0;
  virtual int GetTopState() = 0;
  virtual void RemoveState(int stateId) = 0;
  virtual void SetStateText(int stateId, LPCWSTR text) = 0;
  virtual void ShowBalloon(LPCWSTR title, LPCWSTR text, LPCWSTR iconFile, int timeoutMs) = 0;
};

using TitleBarFactory = ITitleBar* (*)();
using TrayFactory = ITray* (*)();

class DesktopPartFactories {
 public:
  static TitleBarFactory TitleBar();
  static TrayFactory Tray();
  // Each returns the factory it replaces, so that a test can put it back.
  static TitleBarFactory SetTitleBar(TitleBarFactory factory);
  static TrayFactory SetTray(TrayFactory factory);
};

struct DesktopPartRegistration {
  DesktopPartRegistration(TitleBarFactory factory) { DesktopPartFactories::SetTitleBar(factory); }
  DesktopPartRegistration(TrayFactory factory) { DesktopPartFactories::SetTray(factory); }
};
