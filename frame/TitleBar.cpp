#include "frame/TitleBar.h"

#include "core/EventId.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "frame/TitleBarWin.h"
#include "winapi/window.h"

namespace {

constexpr UINT kBottomFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;  // 0x13

const DesktopPartRegistration s_register(TitleBarFactory([]() -> ITitleBar* { return new CTitleBar(); }));

}  // namespace

CTitleBar::CTitleBar() {
  MakeWindow();
  m_workAreaHandler = AddEventHandler(EventId::kWorkAreaChanged, this, &CTitleBar::OnWorkAreaChanged);
}

CTitleBar::~CTitleBar() {
  if (m_workAreaHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_workAreaHandler);
  m_workAreaHandler = EventBus::kNoHandler;
  DropWindow();
}

void CTitleBar::MakeWindow() {
  ITitleBarWin* window = nullptr;
  if (FAILED(CTitleBarWin::CreateInstance(&window)) || !window) {
    LogWriteText(u"TitleBar.cpp", __LINE__, u"CTitleBar::CTitleBar", 2, u"TitleBar",
                 u"the title bar window object cannot be made");
    return;
  }
  m_window.Attach(window);
  // A layout without the bar's containers leaves a bar that does nothing;
  // the result is the window's to log.
  (void)m_window->Create(nullptr, 0);
}

void CTitleBar::DropWindow() {
  if (!m_window) return;
  ATL::CComPtr<ITitleBarWin> window = m_window;
  m_window.Release();
  (void)window->Destroy();
}

CTitleBarWin* CTitleBar::Window() const {
  return m_window ? static_cast<CTitleBarWin*>(m_window.p) : nullptr;
}

void CTitleBar::Init() {}

void CTitleBar::Show() {
  if (!m_window) return;
  (void)m_window->Relayout();
  HWND hwnd = GetWindowHandle();
  if (!hwnd) return;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, kBottomFlags);
}

void CTitleBar::Rebuild() {
  Desk_UnloadToolbarAddins();
  DropWindow();
  MakeWindow();
  Desk_LoadToolbarAddins();
  Show();
}

HWND CTitleBar::GetWindowHandle() {
  CTitleBarWin* window = Window();
  return window ? window->WindowHandle() : nullptr;
}

int CTitleBar::GetNavButtonRect(int key, RECT* rect) {
  return m_window ? m_window->GetNavButtonRect(key, rect) : S_OK;
}

int CTitleBar::GetOwnerElement(ILXElement** owner) {
  return m_window ? m_window->GetOwnerElement(owner) : S_OK;
}

int CTitleBar::AddElement(ILXElement* element, int group, int order) {
  if (!m_window) return S_OK;
  ATL::CComQIPtr<ILXFrame> frame(element);
  if (frame) {
    LXLayoutRecord record{};
    if (SUCCEEDED(frame->GetLayoutRecord(&record))) {
      record.widthMode = LXLAYOUT_CONTENT;
      record.heightMode = LXLAYOUT_CONTENT;
      (void)frame->SetLayoutRecord(record);
    }
  }
  return m_window->AddToolbarElement(element, group, order);
}

int CTitleBar::GetToolbarElementState(int key, RECT* rect, int* hidden) {
  return m_window ? m_window->GetToolbarElementState(key, rect, hidden) : S_OK;
}

bool CTitleBar::OnWorkAreaChanged(int, int) {
  if (m_window) (void)m_window->Relayout();
  return true;
}
