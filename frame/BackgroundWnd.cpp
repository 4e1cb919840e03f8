#include "frame/BackgroundWnd.h"

#include "core/DesktopMetrics.h"
#include "core/DesktopWindows.h"
#include "core/EventId.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "frame/DesktopFrame.h"
#include "frame/DesktopParts.h"
#include "frame/ScreenMgr.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"
#include "winapi/module.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kLogFile = u"BackgroundWnd.cpp";
constexpr UINT kBottomFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;  // 0x13
constexpr DWORD kCanvasAlphaFilter = 0x01000000;

UINT g_taskbarCreated = 0;

CDesktopFrame* FrameIfAny() { return Singlton<CDesktopFrame>::InstanceIfCreated(); }

ITitleBar* TitleBarIfAny() {
  CDesktopFrame* frame = FrameIfAny();
  return frame ? frame->GetTitleBar() : nullptr;
}

// True while the desktop itself moves the host window in the z-order: the
// window lets only those moves (and moves to the bottom) through.
bool g_placingItself = false;

// The window's real parent. GetParent answers a popup's owner, and the host
// window is a popup made a child with SetParent, so it cannot tell.
bool HasParentWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return false;
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  return parent && parent != GetDesktopWindow();
}

void PlaceHostWindow(HWND hwnd, HWND insertAfter) {
  g_placingItself = true;
  SetWindowPos(hwnd, insertAfter, -1, -1, -1, -1, kBottomFlags);
  g_placingItself = false;
}

}  // namespace

UINT CBackgroundWnd::TaskbarCreatedMessage() { return g_taskbarCreated; }

CBackgroundWnd::CBackgroundWnd()
    : m_listener(frame_bindings::MessageListener<CBackgroundWnd>::Make(this)),
      m_timer(frame_bindings::TimerCallback<CBackgroundWnd>::Make(this)) {
  m_loginHooked = AddLoginStatusChangedCallback(&CBackgroundWnd::OnLoginStatusChanged, this) != FALSE;
}

CBackgroundWnd::~CBackgroundWnd() {
  DestroyHostWindow();
  Uninit();
  if (m_colorFill) {
    m_colorFill->Release();
    m_colorFill = nullptr;
  }
  m_listener->Release();
  m_listener = nullptr;
  m_timer->Release();
  m_timer = nullptr;
}

void CBackgroundWnd::Uninit() {
  if (m_loginHooked) {
    DelLoginStatusChangedCallback(&CBackgroundWnd::OnLoginStatusChanged);
    m_loginHooked = false;
  }
  if (m_workAreaHandler != EventBus::kNoHandler) {
    EventBus::RemoveHandlerById(m_workAreaHandler);
    m_workAreaHandler = EventBus::kNoHandler;
  }
  CloseElement();
  ZRTimer::EraseTimerCallback(m_timer, 0);
  m_listener->Detach();
  m_timer->Detach();
}

void CBackgroundWnd::DestroyHostWindow() {
  if (m_hostWindow && IsWindow(m_hostWindow)) {
    // The window procedure must not find this object while it goes: its
    // WM_NCDESTROY would arm the recovery.
    SetWindowLongPtrW(m_hostWindow, GWLP_USERDATA, 0);
    DestroyWindow(m_hostWindow);
  }
  m_hostWindow = nullptr;
  // Its procedure is this library's; a new host window registers it again.
  (void)UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

bool CBackgroundWnd::CreateHostWindow() {
  HWND shell = GetDesktopShellWindow();
  if (m_hostWindow && IsWindow(m_hostWindow)) {
    SetParent(m_hostWindow, shell);
    return true;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &CBackgroundWnd::WndProc;
  wc.hInstance = instance;
  wc.hbrBackground = nullptr;  // stock object 5, the null brush
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);  // a second registration fails harmlessly
  m_hostWindow = CreateWindowExW(0, kWindowClass, kWindowClass, WS_POPUP, 0, 0, GetScreenWidth(), GetScreenHeight(),
                                 shell, nullptr, instance, nullptr);
  if (!m_hostWindow) {
    LogWriteText(kLogFile, __LINE__, u"CBackgroundWnd::CreateHostWindow", 2, u"BackgroundWnd",
                 u"the host window could not be made");
    return true;
  }
  SetWindowLongW(m_hostWindow, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  SetWindowLongPtrW(m_hostWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetParent(m_hostWindow, shell);
  Desk_SetSwitchOption(m_hostWindow);
  // Without the shell the window is top-level: it stays at the bottom until
  // the next shell adopts it.
  if (!shell) PlaceHostWindow(m_hostWindow, HWND_BOTTOM);
  return true;
}

void CBackgroundWnd::CloseElement() {
  if (m_element) {
    ILXFrame* element = m_element;
    m_element = nullptr;
    m_wallPaper.SetHostElement(nullptr);
    ILXMessageSupporter* supporter = nullptr;
    if (SUCCEEDED(element->QueryInterface(__uuidof(ILXMessageSupporter), reinterpret_cast<void**>(&supporter))) &&
        supporter) {
      (void)supporter->RemoveMessageListener(m_listener);
      supporter->Release();
    }
    (void)element->Destroy();
    element->Release();
  }
  if (m_elementWindow && IsWindow(m_elementWindow)) DestroyWindow(m_elementWindow);
  m_elementWindow = nullptr;
}

void CBackgroundWnd::Create() {
  CreateHostWindow();
  CloseElement();

  ILXElement* created = nullptr;
  HRESULT hr = Util::LX::RawCreateLXElementByXtml(kLayout, &created, nullptr, u"", 0);
  if (SUCCEEDED(hr) && created) {
    (void)created->QueryInterface(__uuidof(ILXFrame), reinterpret_cast<void**>(&m_element));
    created->Release();
  }
  if (!m_element) {
    LogWrite(kLogFile, __LINE__, u"CBackgroundWnd::Create", 2, u"BackgroundWnd", u"no element from %s (0x%08x)",
             kLayout, static_cast<unsigned>(hr));
  } else {
    (void)m_element->SetBackground(nullptr);
    (void)m_element->SetRect(GetScreenRect());
    (void)m_element->GetWindowHandle(&m_elementWindow);
    m_wallPaper.SetHostElement(m_element);
    if (m_elementWindow) {
      SetWindowLongW(m_elementWindow, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
      SetParent(m_elementWindow, m_hostWindow);
      ShowWindow(m_elementWindow, SW_SHOW);
    }
    ILXMessageSupporter* supporter = nullptr;
    if (SUCCEEDED(m_element->QueryInterface(__uuidof(ILXMessageSupporter), reinterpret_cast<void**>(&supporter))) &&
        supporter) {
      (void)supporter->AttachMessageListener(m_listener);
      supporter->Release();
    }
  }
  if (m_workAreaHandler == EventBus::kNoHandler) {
    m_workAreaHandler = AddEventHandler(EventId::kWorkAreaChanged, this, &CBackgroundWnd::OnWorkAreaChanged);
  }
}

bool CBackgroundWnd::OnWorkAreaChanged(int, int) {
  const RECT screen = GetScreenRect();
  if (m_element) {
    (void)m_element->SetRect(screen);
    (void)m_element->Redraw(0);
  }
  const int width = GetScreenWidth();
  const int height = GetScreenHeight();
  if (m_hostWindow) SetWindowPos(m_hostWindow, nullptr, screen.left, screen.top, width, height, SWP_NOZORDER);
  if (m_elementWindow) SetWindowPos(m_elementWindow, nullptr, screen.left, screen.top, width, height, SWP_NOZORDER);
  return true;
}

LXWORD CBackgroundWnd::OnMessage(ILXElement* sender, LXMessage* message) {
  switch (message->Id()) {
    case LXM_LBUTTONDOWN: {
      ILXControl* control = nullptr;
      if (sender && SUCCEEDED(sender->QueryInterface(__uuidof(ILXControl), reinterpret_cast<void**>(&control))) &&
          control) {
        (void)control->SetFocus();
        control->Release();
      }
      break;
    }
    case LXM_PAINTBACKGROUND: {
      auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
      if (!m_colorFill) {
        if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::ColorFill, __uuidof(ILXColorFill),
                                             reinterpret_cast<void**>(&m_colorFill))) &&
            m_colorFill) {
          (void)m_colorFill->SetColor(0xFF000000);
          (void)m_colorFill->SetFillMode(2);
        }
      }
      if (canvas) {
        const RECT screen = GetScreenRect();
        SetCanvasFilter(canvas, kCanvasAlphaFilter);
        FillSolidRect(canvas, &screen, 0xFF000000);
        SetCanvasFilter(canvas, 0);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

void CALLBACK CBackgroundWnd::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord* record,
                                                   void* context) {
  if (context) static_cast<CBackgroundWnd*>(context)->LoginStatusChanged(status, record);
}

void CBackgroundWnd::LoginStatusChanged(DWORD status, const LoginStatusRecord* record) {
  if (status == LOGIN_STATUS_OFFLINE) {
    // Only the server's kick-out takes input away; a lost network does not.
    if (record && record->reason == REASON_SERVERKICKOUT) {
      if (m_hostWindow) EnableWindow(m_hostWindow, FALSE);
      m_disabled = 1;
    }
    return;
  }
  if (m_disabled) {
    if (m_hostWindow) EnableWindow(m_hostWindow, TRUE);
    m_disabled = 0;
  }
}

void CBackgroundWnd::ArmTimer(UINT timerId, UINT delayMs) {
  // Re-armed on every trigger: a burst of triggers runs the recovery once.
  ZRTimer::EraseTimerCallback(m_timer, timerId);
  ZRTimer::SetTimeout(delayMs, m_timer, timerId);
}

LRESULT CALLBACK CBackgroundWnd::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CBackgroundWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE:
      g_taskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");
      break;
    case WM_CLOSE:
      return 0;  // the window cannot be closed
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // Other programs may not raise the window; the desktop's own calls
      // pass -1 for the size (and say so) and moves to the bottom are fine.
      if (pos && pos->hwndInsertAfter != HWND_BOTTOM && pos->cx != -1 && !g_placingItself) {
        pos->flags |= SWP_NOZORDER;
      }
      break;
    }
    case WM_NCDESTROY:
      // Taken down with the shell's desktop window (the desktop's own
      // destruction clears the user data first): rebuild in a second. Armed
      // even while a shell window can still be found, as it can while it is
      // being destroyed or when a new shell came up at once: the host window
      // is gone either way and nothing else would bring it back.
      if (self) {
        self->m_hostWindow = nullptr;
        self->ArmTimer(kShellLostTimer, kShellLostDelayMs);
      }
      return 1;
    default:
      if (g_taskbarCreated != 0 && message == g_taskbarCreated) {
        if (self) self->ArmTimer(kTaskbarCreatedTimer, kTaskbarCreatedDelayMs);
        return 1;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CBackgroundWnd::OnTimer(UINT timerId) {
  if (timerId == kShellLostTimer) {
    // A host window that still lives needs no rebuilding.
    if (GetDesktopShellWindow() && m_hostWindow && IsWindow(m_hostWindow)) return;
    Recover(true);
  } else if (timerId == kTaskbarCreatedTimer) {
    if (HasParentWindow(m_hostWindow)) return;
    Recover(false);
  }
}

void CBackgroundWnd::Recover(bool placeBelowTitleBar) {
  LogWrite(kLogFile, __LINE__, u"CBackgroundWnd::OnTimer", 2, u"BackgroundWnd", u"shell restart: rebuilding (%d)",
           placeBelowTitleBar ? 10001 : 10002);
  if (ITitleBar* titleBar = TitleBarIfAny()) titleBar->Rebuild();
  const int remembered = Desk_GetCurrentScreen();
  Desk_UnloadScreenAddins();
  Create();
  Desk_LoadScreenAddins();
  if (CDesktopFrame* frame = FrameIfAny()) {
    if (CScreenMgr* screens = frame->GetScreenMgr()) screens->ResetCurrent();
  }
  if (Desk_GetScreenId(remembered) != 0 && m_hostWindow) ShowWindow(m_hostWindow, SW_SHOW);
  if (placeBelowTitleBar) PlaceBelowTitleBar();
  Desk_SwitchToScreen(remembered);
}

void CBackgroundWnd::PlaceBelowTitleBar() {
  if (!m_hostWindow) return;
  if (ITitleBar* titleBar = TitleBarIfAny()) {
    if (HWND bar = titleBar->GetWindowHandle()) PlaceHostWindow(m_hostWindow, bar);
  }
}
