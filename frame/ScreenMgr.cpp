#include "frame/ScreenMgr.h"

#include <algorithm>

#include "core/ClickReport.h"
#include "core/DesktopMetrics.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/Log.h"
#include "frame/ReportCounter.h"
#include "uikit/LXElement.h"
#include "winapi/clock.h"
#include "winapi/module.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kLogFile = u"ScreenMgr.cpp";

// Stay-time counters and click reports by screen order 0 to 4.
constexpr DWORD kStayCounterBase = 0x8001E82;
constexpr DWORD kStayCounterSubId = 0x1000000;
constexpr DWORD kStayCounterKey = 1;
constexpr const char* kClickReports[] = {"0x8001e81", "0x8001e84", "0x8001e87", "0x8001e8a", "0x8001e8d"};
constexpr int kReportedOrders = 5;

constexpr int kMirrorScreenId = 1;

// A message time is a 32-bit tick count that wraps every 49.7 days: a
// request is older when the signed difference says so, never by comparing
// the two ticks as plain unsigned numbers (which, after a wrap, would drop
// every request for good).
bool NotNewerThan(DWORD time, DWORD tick) { return static_cast<int32_t>(time - tick) <= 0; }

}  // namespace

CScreenMgr::CScreenMgr() = default;

CScreenMgr::~CScreenMgr() {
  DestroyAsyncWindow();
  if (m_workAreaHandler != EventBus::kNoHandler) {
    EventBus::RemoveHandlerById(m_workAreaHandler);
    m_workAreaHandler = EventBus::kNoHandler;
  }
  m_background.Uninit();
  m_screens.Clear();
}

void CScreenMgr::Init() {
  CreateAsyncWindow();
  m_background.Create();
  if (m_workAreaHandler == EventBus::kNoHandler) {
    m_workAreaHandler = AddEventHandler(EventId::kWorkAreaChanged, this, &CScreenMgr::OnWorkAreaChanged);
  }
}

void CScreenMgr::CreateAsyncWindow() {
  if (m_asyncWindow && IsWindow(m_asyncWindow)) return;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &CScreenMgr::AsyncWindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = nullptr;  // stock object 5, the null brush
  wc.lpszClassName = kAsyncWindowClass;
  RegisterClassExW(&wc);  // a second registration fails harmlessly
  m_asyncWindow = CreateWindowExW(0, kAsyncWindowClass, kAsyncWindowClass, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, instance, nullptr);
  if (!m_asyncWindow) {
    LogWriteText(kLogFile, __LINE__, u"CScreenMgr::CreateAsyncWindow", 2, u"ScreenMgr",
                 u"the message-only window could not be made");
    return;
  }
  SetWindowLongPtrW(m_asyncWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void CScreenMgr::DestroyAsyncWindow() {
  if (m_asyncWindow && IsWindow(m_asyncWindow)) {
    SetWindowLongPtrW(m_asyncWindow, GWLP_USERDATA, 0);
    DestroyWindow(m_asyncWindow);
  }
  m_asyncWindow = nullptr;
  // Its procedure is this library's; a new window registers it again.
  (void)UnregisterClassW(kAsyncWindowClass, GetModuleHandleW(nullptr));
  m_postedRequests.clear();
}

bool CScreenMgr::PostSwitch(int key, DWORD time) {
  if (!m_asyncWindow) return false;
  WPARAM wParam = static_cast<WPARAM>(static_cast<UINT>(key));
  LPARAM lParam = static_cast<LPARAM>(time);
  if (!PostMessageW(m_asyncWindow, kAsyncSwitchMessage, wParam, lParam)) return false;
  m_postedRequests.emplace_back(wParam, lParam);
  return true;
}

bool CScreenMgr::TakePostedRequest(WPARAM wParam, LPARAM lParam) {
  auto it = std::find(m_postedRequests.begin(), m_postedRequests.end(), std::make_pair(wParam, lParam));
  if (it == m_postedRequests.end()) return false;
  m_postedRequests.erase(it);
  return true;
}

LRESULT CALLBACK CScreenMgr::AsyncWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAsyncSwitchMessage) {
    auto* self = reinterpret_cast<CScreenMgr*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Any program can find a message-only window by its class and post to
    // it; only the requests this process posted through PostSwitch count.
    if (self && self->TakePostedRequest(wParam, lParam)) {
      self->SwitchToScreen(static_cast<int>(static_cast<UINT>(wParam)), static_cast<DWORD>(lParam));
    } else {
      LogWrite(kLogFile, __LINE__, u"CScreenMgr::AsyncWindowProc", 2, u"ScreenMgr",
               u"switch request %d not posted by this process, ignored", static_cast<int>(wParam));
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int CScreenMgr::AddScreen(const ScreenInfo* info, int screenId, int group, int order) {
  int key = m_screens.Add(info, screenId, group, order);
  if (key != ScreenList::kNoKey) FireEventOneInt(EventId::kScreenAdded, key);
  return key;
}

void CScreenMgr::RemoveScreen(int key) {
  if (m_screens.Remove(key)) FireEventOneInt(EventId::kScreenRemoved, key);
}

void CScreenMgr::SendMinimiseAllHotkey() {
  HWND taskbar = FindWindowW(u"Shell_TrayWnd", nullptr);
  SendMessageW(taskbar, WM_HOTKEY, kMinimiseAllHotkey, 0);
}

int CScreenMgr::SwitchToScreen(int key, DWORD time) {
  // Clicks queued while an animation ran carry a message time from before
  // its end. Before the first run there is no such input: a request made
  // while the desktop starts (stamped with the message that started it) is
  // taken.
  if (time != 0 && m_animation.HasRun() && NotNewerThan(time, m_animation.GetLastSwitchTick())) {
    return GetCurrent();
  }
  if (!m_screens.Contains(key) || key == GetCurrent()) return GetCurrent();

  const int oldKey = GetCurrent();
  if (key == kWindowsDesktopKey) m_rememberedKey = oldKey;

  SwitchMode mode = SwitchMode::BetweenScreens;
  if (oldKey == kWindowsDesktopKey) {
    mode = SwitchMode::LeaveWindowsDesktop;
    SendMinimiseAllHotkey();
  } else if (key == kWindowsDesktopKey) {
    mode = SwitchMode::EnterWindowsDesktop;
  }

  ILXFrame* background = nullptr;
  GetBackgroundElement(&background);
  ILXFrame* oldElement = nullptr;
  ILXFrame* newElement = nullptr;
  m_screens.GetElement(oldKey, false, &oldElement, background);
  m_screens.GetElement(key, false, &newElement, background);
  const int oldOrder = m_screens.GetOrder(oldKey);
  const int newOrder = m_screens.GetOrder(key);

  m_screens.SetCurrent(key);

  if (!newElement) {
    m_screens.GetElement(key, true, &newElement, background);
    if (newElement) (void)newElement->SetRect(GetScreenRect());
  }
  if (background) background->Release();

  const DWORD seconds = (GetTickCount() - m_animation.GetLastSwitchTick()) / 1000;
  if (seconds >= 1 && oldOrder >= 0 && oldOrder < kReportedOrders) {
    AddReportCounter(kStayCounterBase + 3 * oldOrder, kStayCounterSubId, kStayCounterKey, seconds);
  }
  if (newOrder >= 0 && newOrder < kReportedOrders) ReportClick(kClickReports[newOrder]);

  FireEventTwoInts(EventId::kScreenSwitchBegin, oldKey, key);
  m_animation.Run(oldElement, newElement, oldOrder > newOrder, mode);
  FireEventTwoInts(EventId::kScreenSwitchEnd, oldKey, key);

  if (oldElement) oldElement->Release();
  if (newElement) newElement->Release();
  return GetCurrent();
}

int CScreenMgr::SwitchToScreenNow(int key) { return SwitchToScreen(key, static_cast<DWORD>(GetMessageTime())); }

int CScreenMgr::SwitchToScreenId(int screenId) {
  return SwitchToScreen(m_screens.KeyOfScreenId(screenId), static_cast<DWORD>(GetMessageTime()));
}

int CScreenMgr::SwitchToNext() { return SwitchToScreen(m_screens.NextKey(), static_cast<DWORD>(GetMessageTime())); }

int CScreenMgr::SwitchToPrev() { return SwitchToScreen(m_screens.PrevKey(), static_cast<DWORD>(GetMessageTime())); }

int CScreenMgr::ShowOrvixScreens() {
  SendMinimiseAllHotkey();
  if (GetCurrent() != kWindowsDesktopKey) return GetCurrent();
  const DWORD time = static_cast<DWORD>(GetMessageTime());
  if (m_rememberedKey != -1 && m_rememberedKey != kWindowsDesktopKey) return SwitchToScreen(m_rememberedKey, time);
  return SwitchToScreen(m_screens.KeyOfScreenId(kMirrorScreenId), time);
}

int CScreenMgr::SetWallPaper(UINT count, LPCWSTR const* paths, int interval, UINT fitMode, UINT randomOrder) {
  return m_background.GetWallPaper().SetWallPaper(count, paths, interval, fitMode, randomOrder);
}

void CScreenMgr::GetBackgroundElement(ILXFrame** out) {
  if (!out) return;
  *out = m_background.Element();
  if (*out) (*out)->AddRef();
}

bool CScreenMgr::OnWorkAreaChanged(int, int) {
  ILXFrame* element = nullptr;
  m_screens.GetElement(GetCurrent(), false, &element, nullptr);
  if (element) {
    (void)element->SetRect(GetScreenRect());
    (void)element->Redraw(0);
    element->Release();
  }
  return true;
}
