// The title bar window: a framework standard window drawn in the Windows
// window "orvix_toolbar" (a child of the desktop's list view, bound through a
// window host), built from "desktopframe.xml|TitleBarWnd". Its left part
// holds the navigation bar (one button per screen), its right part the
// toolbar, whose elements the toolbar addins add by key.
//
// The window refuses to be closed, keeps itself at the bottom of the
// z-order, lays itself out again when asked (work-area change, switches to
// and from the Windows desktop, the navigation panel changing size), and is
// disabled while the server has put the account out.
//
// Made by CTitleBar with CTitleBarWin::CreateInstance and the framework's
// create operation (two null arguments); taken down by the framework's
// destroy request. UI thread only.
#pragma once

#include <memory>

#include "atl/atlcom.h"
#include "core/EventBus.h"
#include "core/LXCustomStandardWin.h"
#include "core/LXEventListenerHelper.h"
#include "infohub/infohub.h"
#include "winapi/window.h"

class CNavigateBar;
class ToolbarPanel;

// Every operation answers S_OK whatever happened.
struct ITitleBarWin : ILXStandardWin {
  // The "RightPanel" element with a reference added (null when the bar has
  // none); a null out pointer is ignored. Toolbar addins own their popups by it.
  STDMETHOD(GetOwnerElement)(ILXElement** owner) PURE;
  // The element joins the toolbar under key group << 16 | order.
  STDMETHOD(AddToolbarElement)(ILXElement* element, int group, int order) PURE;
  // The screen rectangle of the navigation button of the screen key; rect
  // untouched for a key without button.
  STDMETHOD(GetNavButtonRect)(int key, RECT* rect) PURE;
  // Hidden flag, then screen rectangle, of the toolbar element of the key,
  // each only when its pointer is not null; both untouched for an unknown key.
  STDMETHOD(GetToolbarElementState)(int key, RECT* rect, int* hidden) PURE;
  // Places the bar above the work area and sizes its containers
  // (TitleBarLayout.cpp).
  STDMETHOD(Relayout)() PURE;
};
PANDREL_INTERFACE_ID(ITitleBarWin, "1E51DE81-FEE0-487D-BB06-D52D0DEADB3A")

inline constexpr CLSID CLSID_TitleBarWin = winapi::MakeGuid("{F51887FC-4CCB-400A-9F18-956C34634B35}");

class ATL_NO_VTABLE CTitleBarWin : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                   public ATL::CComCoClass<CTitleBarWin, &CLSID_TitleBarWin>,
                                   public TLXCustomStandardWin<ITitleBarWin, ILXStandardWin> {
  typedef TLXCustomStandardWin<ITitleBarWin, ILXStandardWin> Base;

 public:
  static constexpr LPCWSTR kWindowClass = u"orvix_toolbar";
  static constexpr LPCWSTR kLayout = u"desktopframe.xml|TitleBarWnd";

  DECLARE_REGISTRY_ENTRIES(CTitleBarWin)

  BEGIN_COM_MAP(CTitleBarWin)
    COM_INTERFACE_ENTRY(ITitleBarWin)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  CTitleBarWin();
  ~CTitleBarWin() override;

  // The framework's create operation (OnCreate): window, window host,
  // layout, the eight containers, navigation bar, toolbar panel, handlers.
  // E_FAIL, with nothing bound, when a container is missing.
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  // Unbinds everything and forwards to the inner element (E_FAIL without one).
  STDMETHODIMP OnDestroy() override;
  // 912 and 1101 are the window's own; the rest is the default handling.
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  STDMETHODIMP GetOwnerElement(ILXElement** owner) override;
  STDMETHODIMP AddToolbarElement(ILXElement* element, int group, int order) override;
  STDMETHODIMP GetNavButtonRect(int key, RECT* rect) override;
  STDMETHODIMP GetToolbarElementState(int key, RECT* rect, int* hidden) override;
  STDMETHODIMP Relayout() override;

  // The "orvix_toolbar" window; kept after the destroy notification.
  HWND WindowHandle() const { return m_hwnd; }
  bool IsDisabledByKickOut() const { return m_disabledByKickOut != 0; }

  bool OnSwitchBegin(int from, int to);
  bool OnSwitchEnd(int from, int to);
  HRESULT OnCancelClose(ILXElement* element);
  void OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* detail);
  static void CALLBACK LoginStatusCallback(DWORD first, DWORD second, const LoginStatusRecord* third,
                                           void* user);

 private:
  HRESULT OnPosChanging(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnNavigatePanelNotify(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                LXWORD reserved);
  // The window host's Windows window is not a framework window of its own,
  // so its moves and close requests are fed to the framework here.
  void HookWindow();
  void UnhookWindow();
  static LRESULT CALLBACK HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The login callback and the screen-switch handlers off.
  void UnhookCallbacks();
  void UnbindAll();
  void ReleaseContainers();
  bool HasAllContainers() const;

  EventBus::HandlerId m_switchBeginHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_switchEndHandler = EventBus::kNoHandler;
  ATL::CComPtr<ILXWin> m_windowHost;
  ATL::CComPtr<ILXFrame> m_orvixContainer;
  ATL::CComPtr<ILXFrame> m_orvixContainerBk;
  ATL::CComPtr<ILXFrame> m_winContainer;
  ATL::CComPtr<ILXFrame> m_winContainerBk;
  ATL::CComPtr<ILXFrame> m_navigatePanelContainer;
  ATL::CComPtr<ILXElement> m_navigatePanel;
  std::unique_ptr<CNavigateBar> m_navigateBar;
  ATL::CComPtr<ILXFrame> m_rightPanelContainer;
  ATL::CComPtr<ILXElement> m_rightPanel;
  std::unique_ptr<ToolbarPanel> m_toolbarPanel;
  CLXEventListenerHelper<CTitleBarWin> m_listenerHelper{this};
  uint32_t m_relayoutBusy = 0;
  uint32_t m_disabledByKickOut = 0;
  HWND m_hwnd = nullptr;

  bool m_loginHooked = false;
  WNDPROC m_previousProc = nullptr;
};
