// The desktop frame's holder of the title bar window (CTitleBarWin): made in
// CDesktopFrame::Start, shown once every addin has put its toolbar element
// in, deleted when the frame stops. It relays the bar out when the work area
// changes and hands the facade's toolbar and navigation requests on.
//
// UI thread only.
#pragma once

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "frame/DesktopParts.h"

struct ITitleBarWin;
class CTitleBarWin;

class CTitleBar : public ITitleBar {
 public:
  // Makes and creates the window object and subscribes to event 0x10001.
  CTitleBar();
  // Unsubscribes, destroys the window element and lets the object go.
  ~CTitleBar() override;
  CTitleBar(const CTitleBar&) = delete;
  CTitleBar& operator=(const CTitleBar&) = delete;

  void Init() override;
  // Relayout, show without activation, then the bottom of the z-order.
  void Show() override;
  // Toolbar addins unloaded, a new window object (and window), toolbar
  // addins loaded again, shown.
  void Rebuild() override;
  // Null without a window object.
  HWND GetWindowHandle() override;
  int GetNavButtonRect(int key, RECT* rect) override;
  int GetOwnerElement(ILXElement** owner) override;
  // The element is made to size itself by its content (both layout modes 2,
  // values kept) before it joins the toolbar.
  int AddElement(ILXElement* element, int group, int order) override;
  int GetToolbarElementState(int key, RECT* rect, int* hidden) override;

  bool OnWorkAreaChanged(int width, int height);

  // The window object, for tests; null when it could not be made.
  CTitleBarWin* Window() const;

 private:
  void MakeWindow();
  void DropWindow();

  EventBus::HandlerId m_workAreaHandler = EventBus::kNoHandler;
  ATL::CComPtr<ITitleBarWin> m_window;
};
