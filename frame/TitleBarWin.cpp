/*
 * Builds the title bar inside a child window of its own and keeps the two tied together until
 * teardown. Create makes the window, hooks its procedure, attaches a window host, loads the layout
 * and finds the containers; the navigation bar, the toolbar panel and the event subscriptions
 * follow once these exist. Window messages then arrive through HookProc and HandleMessage, while
 * screen switches and login changes come in as callbacks. Relayout depends on the container
 * pointers, so releasing them also turns it off. OnDestroy and the destructor undo the same
 * bindings, and the steps they share can run twice.
 */
#include "frame/TitleBarWin.h"

#include "core/ConfigString.h"
#include "core/DesktopWindows.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/NavigateBar.h"
#include "frame/ToolbarPanel.h"
#include "winapi/clock.h"
#include "winapi/window.h"

// Puts the class in ATL's object map under its CLSID.
OBJECT_ENTRY_AUTO(CLSID_TitleBarWin, CTitleBarWin)

namespace {

constexpr LPCWSTR kLogFile = u"TitleBarWin.cpp";
constexpr LPCWSTR kLogTag = u"TitleBar";

constexpr DWORD kStatusOffline = 4;
constexpr DWORD kReasonKickedOut = 1;

}  // namespace

CTitleBarWin::CTitleBarWin() = default;

CTitleBarWin::~CTitleBarWin() {
  // Normally the destroy notification has unbound everything; an object let
  // go without it must not leave the bus or infohub calling into freed memory.
  UnbindAll();
  // The hook goes before the host and the window are destroyed, so that the messages of their
  // destruction no longer reach this object through HookProc.
  UnhookWindow();
  m_navigateBar.reset();
  m_toolbarPanel.reset();
  ReleaseContainers();
  if (m_windowHost) {
    (void)m_windowHost->Destroy();
    m_windowHost.Release();
  }
  // The window is this object's alone: a bar made again (after a restart of
  // the shell) makes a window of its own, and the old one must not stay on
  // the screen as an empty band.
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  m_hwnd = nullptr;
}

// ---------------------------------------------------------------------------
// Creation and teardown

STDMETHODIMP CTitleBarWin::Create(ILXElement*, DWORD) {
  // Here the window host is the element's parent: destroying it, as a
  // second creation would, would destroy this element with it, and the
  // layout would be built a second time into the same element.
  if (m_windowHost && HasAllContainers()) {
    LogWriteText(kLogFile, __LINE__, u"CTitleBarWin::OnCreate", 2, kLogTag, u"the bar is created already");
    return S_OK;
  }
  // OnDestroy leaves m_hwnd set, so a creation after it takes the existing window again if it
  // still exists.
  if (!m_hwnd || !IsWindow(m_hwnd)) {
    m_hwnd = CreateDesktopChildWindow(kWindowClass);
    // A missing window is only logged: HookWindow then does nothing, no window is attached to the
    // host, and the elements are still built.
    if (!m_hwnd) {
      LogWriteText(kLogFile, __LINE__, u"CTitleBarWin::OnCreate", 2, kLogTag, u"the bar's window could not be made");
    }
  }
  HookWindow();

  // A host still held here comes from a creation that stopped before all eight containers were
  // found.
  if (m_windowHost) {
    (void)m_windowHost->Destroy();
    m_windowHost.Release();
  }
  if (FAILED(Util::LX::CreateObject(uikit::clsid::WindowHost, __uuidof(ILXWin),
                                    reinterpret_cast<void**>(&m_windowHost))) ||
      !m_windowHost) {
    LogWriteText(kLogFile, __LINE__, u"CTitleBarWin::OnCreate", 2, kLogTag, u"no window host");
    return E_FAIL;
  }
  if (m_hwnd) (void)m_windowHost->AttachWindow(m_hwnd);

  // In this framework the creation notification is also what makes the
  // element a child of the host (and so drawn in the host's window); the
  // layout is built into the element after that.
  (void)Base::Create(m_windowHost, 0);
  const CZRStringW layout = Util::GetXtmlPrefix() + kLayout;
  HRESULT hr = E_FAIL;
  // With an inner element the layout is built into this element. Otherwise a separate element is
  // created, and the reference handed back for it is dropped at once.
  if (InnerElement()) {
    hr = InitLXElementByXtml(layout.GetString(), ThisElement(), m_windowHost, nullptr, 0);
  } else {
    ILXElement* created = nullptr;
    hr = CreateLXElementByXtml(layout.GetString(), &created, m_windowHost, nullptr, 0);
    if (created) created->Release();
  }
  // A failed load does not end the creation by itself; the lookups below decide, since a missing
  // name returns E_FAIL.
  if (FAILED(hr)) {
    LogWrite(kLogFile, __LINE__, u"CTitleBarWin::OnCreate", 2, kLogTag, u"layout %s not loaded (0x%08x)",
             layout.GetString(), static_cast<unsigned>(hr));
  }

  // The lookups write through CComPtr's operator&, which expects an empty pointer, so references
  // left from an earlier attempt must go first.
  ReleaseContainers();
  ATL::CComPtr<ILXFrame> parent;
  (void)GetParentFrame(&parent);
  ILXElement* root = parent ? static_cast<ILXElement*>(parent.p) : ThisElement();
  struct Lookup {
    LPCWSTR name;
    bool found;
  };
  // The initializers run in order and all eight lookups are made before the first check. The loop
  // then logs only the first name that was not found.
  Lookup lookups[] = {
      {u"OrvixContainer", Util::GetChildFrame(root, u"OrvixContainer", &m_orvixContainer)},
      {u"OrvixContainerBK", Util::GetChildFrame(root, u"OrvixContainerBK", &m_orvixContainerBk)},
      {u"WinContainer", Util::GetChildFrame(root, u"WinContainer", &m_winContainer)},
      {u"WinContainerBK", Util::GetChildFrame(root, u"WinContainerBK", &m_winContainerBk)},
      {u"NavigatePanelContainer", GetChildElementAs(root, u"NavigatePanelContainer", &m_navigatePanelContainer)},
      {u"NavigatePanel", GetChildElementAs(root, u"NavigatePanel", &m_navigatePanel)},
      {u"RightPanelContainer", GetChildElementAs(root, u"RightPanelContainer", &m_rightPanelContainer)},
      {u"RightPanel", GetChildElementAs(root, u"RightPanel", &m_rightPanel)},
  };
  for (const Lookup& lookup : lookups) {
    if (!lookup.found) {
      LogWrite(kLogFile, __LINE__, u"CTitleBarWin::OnCreate", 2, kLogTag, u"layout %s has no \"%s\"",
               layout.GetString(), lookup.name);
      // This leaves before the login callback and the event handlers are registered.
      // HasAllContainers stays false, so Relayout does nothing and another Create gets past its
      // early return.
      return E_FAIL;
    }
  }

  // Assigning alone would construct the new bar while the old one still held the panel; the reset
  // makes the old one go first. The toolbar panel is replaced in the same way.
  m_navigateBar.reset();
  m_navigateBar = std::make_unique<CNavigateBar>(m_navigatePanel);
  m_toolbarPanel.reset();
  m_toolbarPanel = std::make_unique<ToolbarPanel>(m_rightPanel);

  // The stored id shows whether the subscription exists, so a repeated Create adds no second one.
  // UnhookCallbacks sets it back, which lets a creation after OnDestroy subscribe again.
  if (m_switchBeginHandler == EventBus::kNoHandler) {
    m_switchBeginHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &CTitleBarWin::OnSwitchBegin);
  }
  if (m_switchEndHandler == EventBus::kNoHandler) {
    m_switchEndHandler = AddEventHandler(EventId::kScreenSwitchEnd, this, &CTitleBarWin::OnSwitchEnd);
  }
  m_listenerHelper.AddEventListener(ThisElement(), LXE_CLOSEREQUEST, &CTitleBarWin::OnCancelClose);
  // The callback gets this object as a raw pointer, so it must be removed before the object dies;
  // the flag remembers whether there is one to remove.
  m_loginHooked = AddLoginStatusChangedCallback(&CTitleBarWin::LoginStatusCallback, this) != FALSE;
  return S_OK;
}

STDMETHODIMP CTitleBarWin::OnDestroy() {
  UnhookCallbacks();
  if (m_windowHost) {
    // The member is emptied before Destroy runs, so a nested call finds no host to destroy again,
    // and the local reference keeps the host alive until the call returns.
    ATL::CComPtr<ILXWin> host = m_windowHost;
    m_windowHost.Release();
    (void)host->Destroy();
  }
  ReleaseContainers();
  m_navigateBar.reset();
  m_toolbarPanel.reset();
  m_listenerHelper.RemoveAll();
  // Only the hook is taken off. The window itself stays for a later Create or for the destructor,
  // which destroys it.
  UnhookWindow();
  return InnerElement() ? InnerElement()->OnDestroy() : E_FAIL;
}

void CTitleBarWin::UnhookCallbacks() {
  if (m_loginHooked) {
    DelLoginStatusChangedCallback(&CTitleBarWin::LoginStatusCallback);
    m_loginHooked = false;
  }
  // Clearing the flag and the ids makes a second call harmless, as when the destructor runs after
  // OnDestroy.
  if (m_switchBeginHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_switchBeginHandler);
  if (m_switchEndHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_switchEndHandler);
  m_switchBeginHandler = EventBus::kNoHandler;
  m_switchEndHandler = EventBus::kNoHandler;
}

void CTitleBarWin::UnbindAll() {
  UnhookCallbacks();
  m_listenerHelper.RemoveAll();
}

void CTitleBarWin::ReleaseContainers() {
  m_orvixContainer.Release();
  m_orvixContainerBk.Release();
  m_winContainer.Release();
  m_winContainerBk.Release();
  m_navigatePanelContainer.Release();
  m_navigatePanel.Release();
  m_rightPanelContainer.Release();
  m_rightPanel.Release();
}

bool CTitleBarWin::HasAllContainers() const {
  // All or nothing: Relayout uses the containers without further null checks and relies on this
  // answer.
  return m_orvixContainer && m_orvixContainerBk && m_winContainer && m_winContainerBk && m_navigatePanelContainer &&
         m_navigatePanel && m_rightPanelContainer && m_rightPanel;
}

// ---------------------------------------------------------------------------
// The Windows window below the host

void CTitleBarWin::HookWindow() {
  // A non-null m_previousProc means hooked. Hooking twice would store HookProc as its own
  // predecessor, and the forwarding call would recurse without end.
  if (!m_hwnd || m_previousProc) return;
  m_previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTitleBarWin::HookProc)));
  SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void CTitleBarWin::UnhookWindow() {
  if (!m_previousProc) return;
  if (m_hwnd && IsWindow(m_hwnd)) {
    // The object pointer is cleared before the procedure is put back, so HookProc cannot reach the
    // object from here on.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
  }
  // Cleared even when the window is already gone, or HookWindow would refuse to hook the next one.
  m_previousProc = nullptr;
}

LRESULT CALLBACK CTitleBarWin::HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CTitleBarWin*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Copied up front because handling the message may unhook the window or release the object; the
  // call at the end uses the copy and does not touch self.
  const WNDPROC previous = self->m_previousProc ? self->m_previousProc : &DefWindowProcW;
  switch (message) {
    case WM_WINDOWPOSCHANGING: {
      // The framework's own windows report this as message 912 to their
      // element; the host's window is not one of them.
      ATL::CComPtr<ILXElement> keep(self->ThisElement());
      LXMessage record{};
      record.words[0] = LXM_POSCHANGING;
      record.words[1] = static_cast<LXWORD>(GetTickCount());
      // lParam is the WINDOWPOS pointer, so OnPosChanging edits the very structure that the
      // previous procedure receives afterwards.
      record.words[4] = static_cast<LXWORD>(lParam);
      BOOL handled = FALSE;
      LXWORD result = 0;
      (void)self->HandleMessage(self->ThisElement(), &record, &handled, &result, 0);
      break;
    }
    case WM_CLOSE: {
      // Closing the window is the framework's close request, which the bar
      // refuses; the default would destroy the window under the framework.
      ATL::CComPtr<ILXElement> keep(self->ThisElement());
      (void)self->Close();
      return 0;
    }
    default:
      break;
  }
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Messages, events, login

STDMETHODIMP CTitleBarWin::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                         LXWORD reserved) {
  if (message) {
    switch (message->Id()) {
      case LXM_POSCHANGING: return OnPosChanging(sender, message, handled, result, reserved);
      case LXM_SIZE: return OnNavigatePanelNotify(sender, message, handled, result, reserved);
      default: break;
    }
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

HRESULT CTitleBarWin::OnPosChanging(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                    LXWORD reserved) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(message->words[4]);
  if (pos && pos->hwndInsertAfter != HWND_BOTTOM) {
    // Only a move to the bottom may change the bar's place in the z-order;
    // position and size of the same request still apply.
    pos->flags |= SWP_NOZORDER;
    // Marked as handled, yet the message still goes on to the base class below.
    if (handled) *handled = TRUE;
    if (result) *result = 0;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

HRESULT CTitleBarWin::OnNavigatePanelNotify(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                            LXWORD reserved) {
  // Size messages of other elements cause no relayout. Those that Relayout itself raises come back
  // here and are stopped by its busy flag.
  if (sender && m_navigatePanel && sender == m_navigatePanel.p) (void)Relayout();
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

bool CTitleBarWin::OnSwitchBegin(int, int to) {
  // Going to screen 0 relays the bar out at the start of the switch, leaving it at the end. A
  // switch from 2 to 0 acts here and not in OnSwitchEnd; one from 0 to 2 does the reverse.
  if (to == 0) (void)Relayout();
  return true;
}

bool CTitleBarWin::OnSwitchEnd(int from, int) {
  if (from == 0) (void)Relayout();
  return true;
}

HRESULT CTitleBarWin::OnCancelClose(ILXElement* element) {
  ATL::CComQIPtr<ILXFrame> frame(element);
  // The refusal is an attribute on the closing element; an element that is no frame is left alone.
  if (frame) (void)frame->SetAttributeInt(u"bCancelClose", 1);
  return S_OK;
}

void CALLBACK CTitleBarWin::LoginStatusCallback(DWORD first, DWORD second, const LoginStatusRecord* third,
                                                void* user) {
  if (user) static_cast<CTitleBarWin*>(user)->OnLoginStatusChanged(first, second, third);
}

void CTitleBarWin::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord* detail) {
  // Status 4 with reason 1 disables the window. Status 4 with another reason changes nothing, so a
  // window already disabled stays so until a different status arrives.
  if (status == kStatusOffline) {
    // A record that is missing tells no reason: nothing to do.
    if (detail && detail->reason == kReasonKickedOut) {
      EnableWindow(m_hwnd, FALSE);
      m_disabledByKickOut = 1;
    }
    return;
  }
  // Only a disabling done here is undone; without the flag, any other status would enable a window
  // that something else had disabled.
  if (m_disabledByKickOut) {
    EnableWindow(m_hwnd, TRUE);
    m_disabledByKickOut = 0;
  }
}

// ---------------------------------------------------------------------------
// ITitleBarWin

STDMETHODIMP CTitleBarWin::GetOwnerElement(ILXElement** owner) {
  if (!owner) return S_OK;
  *owner = m_rightPanel;
  // The assignment from the smart pointer adds no reference, so it is added here and the caller
  // must release it.
  if (*owner) (*owner)->AddRef();
  return S_OK;
}

STDMETHODIMP CTitleBarWin::AddToolbarElement(ILXElement* element, int group, int order) {
  // Without a panel, before creation or after OnDestroy, the element is dropped and the answer is
  // still S_OK.
  if (m_toolbarPanel) {
    m_toolbarPanel->AddElement(element, static_cast<uint32_t>(group), static_cast<uint32_t>(order));
  }
  return S_OK;
}

STDMETHODIMP CTitleBarWin::GetNavButtonRect(int key, RECT* rect) {
  if (!m_navigateBar || !rect) return S_OK;
  ATL::CComPtr<ILXButton> button;
  m_navigateBar->FindButton(key, &button);
  if (button) {
    // Read into a local first, so a failed query leaves the caller's rectangle as it was.
    RECT screen{};
    if (SUCCEEDED(button->GetScreenRect(&screen))) *rect = screen;
  }
  return S_OK;
}

STDMETHODIMP CTitleBarWin::GetToolbarElementState(int key, RECT* rect, int* hidden) {
  if (!m_toolbarPanel) return S_OK;
  ATL::CComPtr<ILXFrame> element;
  // The key is the packed one: group 2 with order 3 is 0x20003, or 131075. The pointer stays null
  // for an unknown key and for an element that is no frame.
  m_toolbarPanel->FindElement(static_cast<uint32_t>(key), &element);
  if (!element) return S_OK;
  if (hidden) {
    BOOL value = FALSE;
    if (SUCCEEDED(element->GetHidden(&value))) *hidden = value ? 1 : 0;
  }
  if (rect) {
    RECT screen{};
    if (SUCCEEDED(element->GetScreenRect(&screen))) *rect = screen;
  }
  return S_OK;
}
