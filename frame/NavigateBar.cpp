#include "frame/NavigateBar.h"

#include <iterator>

#include "core/ClickReport.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenInfo.h"
#include "sharedkit/ZRData.h"
#include "uikit/LXUtil.h"
#include "winapi/region.h"

namespace {

constexpr char16_t kScreenIdField[] = u"nScreenId";
// The two button switches every navigation button has on.
constexpr DWORD kButtonSwitchA = 67;
constexpr DWORD kButtonSwitchB = 69;
constexpr LONG kImageDrawMode = 1;

uint32_t GroupOfKey(int key) { return static_cast<uint32_t>(key) >> 16; }
uint32_t OrderOfKey(int key) { return static_cast<uint32_t>(key) & 0xFFFFu; }

// The click report of a screen's order; null for orders without one.
const char* ClickReportOfOrder(uint32_t order) {
  static constexpr const char* kReports[] = {"0x8001e80", "0x8001e83", "0x8001e86", "0x8001e89",
                                             "0x8001e8c"};
  return order < std::size(kReports) ? kReports[order] : nullptr;
}

ATL::CComPtr<ILXImage> MakeImage(LPCWSTR path) {
  ATL::CComPtr<ILXImage> image;
  if (!Util::CreateLXImageObject(&image) || !image) return image;
  (void)image->SetDrawMode(kImageDrawMode);
  // A missing picture is kept by path all the same; the button then shows
  // nothing for that state, which is the framework's to report.
  (void)image->LoadFromFile(path != nullptr ? path : u"");
  return image;
}

}  // namespace

CNavigateBar::CNavigateBar(ILXElement* panel) {
  m_eventListener.SetMethod(&CNavigateBar::OnSwitchScreen);
  m_buttonPanel = std::make_unique<ToolbarPanel>(panel);
  if (ATL::CComQIPtr<ILXFrame> frame(panel); frame) (void)frame->GetWindowHandle(&m_panelWindow);
  m_screenAddedHandler = AddEventHandler(EventId::kScreenAdded, this, &CNavigateBar::OnScreenAdded);
  m_screenRemovedHandler = AddEventHandler(EventId::kScreenRemoved, this, &CNavigateBar::OnScreenRemoved);
  m_switchBeginHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &CNavigateBar::OnSwitchBegin);
}

CNavigateBar::~CNavigateBar() {
  m_eventListener.SetMethod(nullptr);
  EventBus::RemoveHandlerById(m_screenAddedHandler);
  EventBus::RemoveHandlerById(m_screenRemovedHandler);
  EventBus::RemoveHandlerById(m_switchBeginHandler);
  m_screenAddedHandler = m_screenRemovedHandler = m_switchBeginHandler = EventBus::kNoHandler;
  m_buttonPanel.reset();
  m_buttons.clear();
  // The framework may keep the listeners longer than the bar lives; reset
  // clears their owner first, so a late call does nothing.
  m_eventListener.Reset();
  m_messageListener.Reset();
}

void CNavigateBar::FindButton(int key, ILXButton** out) const {
  if (out == nullptr) return;
  const auto it = m_buttons.find(key);
  if (it == m_buttons.end() || !it->second) return;
  *out = it->second.p;
  (*out)->AddRef();
}

bool CNavigateBar::OnScreenAdded(int key) {
  ScreenInfo info;
  if (Desk_GetScreenInfo(key, &info) == 0) return false;

  ATL::CComPtr<ILXButton> button;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Button, __uuidof(ILXButton),
                                    reinterpret_cast<void**>(&button))) ||
      !button) {
    LogWrite(u"file", __LINE__, u"func", 2, u"NavigateBar", u"no button for screen %d", key);
    return false;
  }
  (void)button->Create(nullptr, 0);
  (void)button->SetOption(kButtonSwitchA, 1);
  (void)button->SetOption(kButtonSwitchB, 1);
  (void)button->SetName(info.buttonName);
  (void)button->SetLayoutRecord(LXLayoutRecord{LXLAYOUT_CONTENT, 0, LXLAYOUT_CONTENT, 0});

  // The same key again (only a repeated event does that): the old button
  // leaves the panel, so the one shown is the one the bar keeps and updates.
  if (const auto old = m_buttons.find(key); old != m_buttons.end()) {
    m_buttonPanel->RemoveElement(GroupOfKey(key), OrderOfKey(key));
    if (old->second) (void)old->second->Destroy();
    m_buttons.erase(old);
  }
  m_buttons[key] = button;
  UpdateButton(key);

  ATL::CComPtr<IZRData> data;
  if (Util::Data::CreateZRData(&data) && data) {
    (void)data->SetInt(kScreenIdField, key);
    (void)button->SetData(data);
  }

  if (ATL::CComQIPtr<ILXEventSupporter> events(button); events && m_eventListener.Get() != nullptr) {
    (void)events->AddEventListener(LXE_CLICK, m_eventListener);
  }
  if (ATL::CComQIPtr<ILXMessageSupporter> messages(button); messages && m_messageListener.Get() != nullptr) {
    (void)messages->AttachMessageListener(m_messageListener);
    m_messageListener.SetMethods(&CNavigateBar::OnButtonMessage);
  }

  m_buttonPanel->AddElement(button, GroupOfKey(key), OrderOfKey(key));
  return true;
}

bool CNavigateBar::OnScreenRemoved(int key) {
  const auto it = m_buttons.find(key);
  if (it == m_buttons.end()) return true;
  m_buttonPanel->RemoveElement(GroupOfKey(key), OrderOfKey(key));
  if (it->second) (void)it->second->Destroy();
  m_buttons.erase(it);
  return true;
}

bool CNavigateBar::OnSwitchBegin(int /*from*/, int to) {
  for (const auto& [key, button] : m_buttons) {
    ScreenInfo info;
    if (!button || Desk_GetScreenInfo(key, &info) == 0) continue;
    const bool firstSet = to == 0;
    LPCWSTR normal = firstSet ? info.normalImage : info.normalImage2;
    LPCWSTR hover = firstSet ? info.hoverImage : info.hoverImage2;
    LPCWSTR down = firstSet ? info.downImage : info.downImage2;
    if (key == to) normal = hover = down;
    SetButtonImages(button, normal, hover, down);
  }
  return true;
}

void CNavigateBar::UpdateButton(int key) {
  const auto it = m_buttons.find(key);
  if (it == m_buttons.end() || !it->second) return;
  ScreenInfo info;
  if (Desk_GetScreenInfo(key, &info) == 0) return;
  (void)it->second->SetTooltip(info.title);
  LPCWSTR normal = info.normalImage;
  LPCWSTR hover = info.hoverImage;
  LPCWSTR down = info.downImage;
  if (key == Desk_GetCurrentScreen()) normal = hover = down;
  SetButtonImages(it->second, normal, hover, down);
}

void CNavigateBar::SetButtonImages(ILXButton* button, LPCWSTR normal, LPCWSTR hover, LPCWSTR pressed) {
  const ATL::CComPtr<ILXImage> normalImage = MakeImage(normal);
  const ATL::CComPtr<ILXImage> hoverImage = MakeImage(hover);
  const ATL::CComPtr<ILXImage> pressedImage = MakeImage(pressed);
  (void)button->SetNormalImage(normalImage);
  (void)button->SetHoverImage(hoverImage);
  (void)button->SetPressedImage(pressedImage);
  (void)button->Redraw(0);
  (void)UpdateWindow(m_panelWindow);
}

HRESULT CNavigateBar::OnSwitchScreen(DWORD /*eventId*/, ILXElement* sender, IUnknown* /*value*/) {
  ATL::CComQIPtr<ILXButton> button(sender);
  if (!button) return S_OK;
  ATL::CComPtr<IZRData> data;
  if (FAILED(button->GetData(&data)) || !data) return S_OK;
  LONG key = -1;
  (void)data->GetInt(kScreenIdField, &key);
  if (key == -1) return S_OK;

  const uint32_t order = OrderOfKey(key);
  LogWrite(u"file", 157, u"func", 2, u"PerfStand.SwitchScreen", u"ScreenId[%d]", static_cast<int>(order));
  if (const char* report = ClickReportOfOrder(order); report != nullptr) (void)ReportClick(report);
  (void)Desk_SwitchToScreen(key);
  return S_OK;
}

HRESULT CNavigateBar::OnButtonMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                      LXWORD reserved1, LXWORD /*reserved2*/) {
  if (message == nullptr || message->words[0] != static_cast<LXWORD>(LXM_SETCURSOR)) return S_OK;
  return SetHandCursor(sender, message, handled, result, reserved1);
}

HRESULT CNavigateBar::SetHandCursor(ILXElement* sender, LXMessage* /*message*/, BOOL* /*handled*/,
                                    LXWORD* /*result*/, LXWORD /*reserved1*/) {
  if (ATL::CComQIPtr<ILXFrame> frame(sender); frame) (void)frame->SetCursor(u"hand");
  return S_OK;
}
