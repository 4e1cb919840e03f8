// The row of screen buttons of the title bar: one framework image button per
// screen of the screen manager, placed by screen key in a ToolbarPanel over
// the "NavigatePanel" element. Screens added (event 4) and removed (event 5)
// make and take buttons; a click switches to the button's screen and
// reports the click; when a switch begins (event 1) the target's button
// takes its pressed look and every other one its normal look.
//
// Owned by the title bar window: made when the window is created, deleted
// when it is destroyed. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "atl/atlbase.h"
#include "core/LXListeners.h"
#include "frame/ToolbarPanel.h"
#include "uikit/uikit.h"
#include "winapi/types.h"

class CNavigateBar {
 public:
  // panel: the "NavigatePanel" element (may be null: the bar then shows
  // nothing but still follows the events).
  explicit CNavigateBar(ILXElement* panel);
  ~CNavigateBar();
  CNavigateBar(const CNavigateBar&) = delete;
  CNavigateBar& operator=(const CNavigateBar&) = delete;

  // The button of that screen key with a reference added; *out untouched
  // when there is none.
  void FindButton(int key, ILXButton** out) const;

  // Event handlers (events 4, 5 and 1 of the screen manager).
  bool OnScreenAdded(int key);
  bool OnScreenRemoved(int key);
  bool OnSwitchBegin(int from, int to);
  // Tooltip and images of one button from its screen's texts.
  void UpdateButton(int key);

  // Framework callbacks: the click, and the first message hook of every button.
  HRESULT OnSwitchScreen(DWORD eventId, ILXElement* sender, IUnknown* value);
  HRESULT OnButtonMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                          LXWORD reserved1, LXWORD reserved2);
  HRESULT SetHandCursor(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                        LXWORD reserved1);

 private:
  // Gives the button three pictures, redraws it and updates the panel's window.
  void SetButtonImages(ILXButton* button, LPCWSTR normal, LPCWSTR hover, LPCWSTR pressed);

  CLXEventListenerPtr<CNavigateBar> m_eventListener{this};
  CLXMessageListenerPtr<CNavigateBar> m_messageListener{this};
  int32_t m_screenAddedHandler = -1;
  int32_t m_screenRemovedHandler = -1;
  int32_t m_switchBeginHandler = -1;
  HWND m_panelWindow = nullptr;
  std::map<int32_t, ATL::CComPtr<ILXButton>> m_buttons;
  std::unique_ptr<ToolbarPanel> m_buttonPanel;
};
