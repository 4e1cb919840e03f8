#include "frame/Tray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "frame/DesktopFacade.h"
#include "frame/TrayMenuView.h"
#include "frame/TrayQuitRequest.h"
#include "infohub/infohub.h"
#include "rootlib/RootLib.h"
#include "sharedkit/ZRStringBundle.h"
#include "winapi/codepage.h"
#include "winapi/error.h"
#include "winapi/input.h"
#include "winapi/module.h"
#include "winapi/thread.h"

namespace {

constexpr const char16_t* kLogFile = u"Tray.cpp";
constexpr const char16_t* kWindowClass = u"orvixdesktop_tray";
constexpr UINT kRetryTimer = 1;
constexpr UINT kRetryMs = 1000;
constexpr UINT kFrameMs = 500;
constexpr UINT kHoverMs = 800;
constexpr uint32_t kStatusLogging = 1;
constexpr uint32_t kStatusLogged = 2;

UINT g_taskbarCreated = 0;

template <size_t N>
void CopyField(WCHAR (&field)[N], const std::u16string& text) {
  const size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, field);
  field[length] = 0;
}

std::u16string Widen(const std::string& utf8) {
  std::u16string out;
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return out;
  out.resize(static_cast<size_t>(size));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

constexpr std::u16string_view kResourcePrefix = u"platformres:";

// A resource path ("platformres:" + relative, the prefix in any case) as the
// file below the skin folder of the platform's resources, where the
// framework finds its pictures; any other path stays as it is.
std::u16string ResourceToFile(const std::u16string& path) {
  if (path.size() < kResourcePrefix.size()) return path;
  for (size_t i = 0; i < kResourcePrefix.size(); ++i) {
    char16_t c = path[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kResourcePrefix[i]) return path;
  }
  size_t rest = kResourcePrefix.size();
  while (rest < path.size() && (path[rest] == u'\\' || path[rest] == u'/')) ++rest;
  const ATL::CComBSTR folder = lxcreate::CoreResPath(nullptr);
  std::u16string file = folder.m_str != nullptr ? std::u16string(folder.m_str) : std::u16string();
  if (!file.empty() && file.back() != u'\\') file += u'\\';
  return file + u"skin\\" + path.substr(rest);
}

}  // namespace

void FireEmptyEvent(uint32_t eventId) { FireEventNoArgs(eventId); }

// --- CTrayAccountLogic ------------------------------------------------------

CTrayAccountLogic::CTrayAccountLogic(const std::u16string& resPrefix) {
  const std::u16string folder = resPrefix + u"NewDesktopFrame\\Addins\\TrayMenu\\";
  m_idleIcon = folder + u"icon_idle.ico";
  m_logedIcon = folder + u"icon_loged.ico";
  m_logingIcons = {m_logedIcon, folder + u"icon_loging.ico"};
  (void)AddLoginStatusChangedCallback(&CTrayAccountLogic::OnLoginStatusChanged, this);
  (void)DataCenterRegisterBasicInfoCallback(&CTrayAccountLogic::OnBasicInfoChanged, this);
}

CTrayAccountLogic::~CTrayAccountLogic() {
  (void)DelLoginStatusChangedCallback(&CTrayAccountLogic::OnLoginStatusChanged);
  (void)DataCenterUnRegisterBasicInfoCallback(&CTrayAccountLogic::OnBasicInfoChanged);
}

void CTrayAccountLogic::AddObserver(Event* observer) { m_observers.push_back(observer); }

void CTrayAccountLogic::RemoveObserver(Event* observer) {
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it != m_observers.end()) m_observers.erase(it);
}

uint32_t CTrayAccountLogic::GetLoginStatus() { return ::GetLoginStatus(); }

size_t CTrayAccountLogic::GetIconCount() const {
  const uint32_t status = GetLoginStatus();
  if (status == kStatusLogging) return m_logingIcons.size();
  return 1;
}

std::u16string CTrayAccountLogic::GetIconPath(size_t n) const {
  const uint32_t status = GetLoginStatus();
  if (status == kStatusLogging) return n < m_logingIcons.size() ? m_logingIcons[n] : std::u16string();
  if (n != 0) return {};
  return status == kStatusLogged ? m_logedIcon : m_idleIcon;
}

void CTrayAccountLogic::Notify() {
  // An observer may remove itself while notified: walk a copy.
  const std::vector<Event*> observers = m_observers;
  for (Event* observer : observers) {
    if (observer != nullptr) observer->OnAccountChanged();
  }
}

void CALLBACK CTrayAccountLogic::OnLoginStatusChanged(DWORD, DWORD, const LoginStatusRecord*, void* user) {
  if (user != nullptr) static_cast<CTrayAccountLogic*>(user)->Notify();
}

void CALLBACK CTrayAccountLogic::OnBasicInfoChanged(DWORD, DWORD, void* user) {
  if (user != nullptr) static_cast<CTrayAccountLogic*>(user)->Notify();
}

// --- CTray ------------------------------------------------------------------

CTray::Services CTray::DefaultServices() {
  Services s;
  s.text = [](const std::u16string& key) {
    return std::u16string(ZRStringBundle_LoadStringW((u"platform:" + key).c_str()));
  };
  s.resolvePath = [](const std::u16string& path) { return ResourceToFile(path); };
  s.showOrvixScreens = [] { (void)Desk_ShowOrvixScreens(); };
  s.messageBox = [](const std::u16string& text, const std::u16string& caption, UINT type) {
    return Util::ShowODMessageBox(nullptr, text.c_str(), caption.c_str(), type);
  };
  s.cursorPos = [] {
    POINT at{0, 0};
    if (!GetCursorPos(&at)) at = POINT{0, 0};
    return at;
  };
  s.createMenu = MakeTrayMenuFactory();
  return s;
}

CTray::CTray(Services services) : m_services(std::move(services)), m_account(m_services.resPrefix) {
  const Services defaults = DefaultServices();
  if (!m_services.text) m_services.text = defaults.text;
  if (!m_services.resolvePath) m_services.resolvePath = defaults.resolvePath;
  if (!m_services.showOrvixScreens) m_services.showOrvixScreens = defaults.showOrvixScreens;
  if (!m_services.messageBox) m_services.messageBox = defaults.messageBox;
  if (!m_services.cursorPos) m_services.cursorPos = defaults.cursorPos;
  if (!m_services.createMenu) m_services.createMenu = defaults.createMenu;

  CreateHostWindow();
  (void)AddIcon();
  m_timer.SetMethod(&CTray::OnTimer);
  m_account.AddObserver(this);
}

CTray::~CTray() {
  if (m_retrying) EraseTimerCallback(&CTray::RetryAddIcon, kRetryTimer);
  m_account.RemoveObserver(this);
  m_timer.Erase(0);
  if (m_hwnd != nullptr && IsWindow(m_hwnd)) {
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
  // Its procedure is this library's (a tray still standing keeps the class:
  // the call fails while a window of it exists).
  (void)UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
  if (m_nid.uID != 0) (void)Shell_NotifyIconW(NIM_DELETE, &m_nid);
  if (m_menu) m_menu->Close();
  m_menu.reset();
  ClearFrames();
  if (m_balloonIcon != nullptr) DestroyIcon(m_balloonIcon);
}

void CTray::CreateHostWindow() {
  if (m_hwnd != nullptr) return;
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = &CTray::WndProc;
  wcx.hInstance = GetModuleHandleW(nullptr);
  wcx.lpszClassName = kWindowClass;
  (void)RegisterClassExW(&wcx);  // a second tray finds the class registered
  m_hwnd = CreateWindowExW(0, kWindowClass, kWindowClass, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (m_hwnd == nullptr) {
    LogWrite(kLogFile, __LINE__, u"CTray::CreateHostWindow", 2, u"Tray", u"no host window (%lu)",
             static_cast<unsigned long>(GetLastError()));
    return;
  }
  SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

BOOL CTray::Notify(DWORD message, UINT flags) {
  m_nid.uFlags = flags;
  return Shell_NotifyIconW(message, &m_nid);
}

bool CTray::AddIcon() {
  if (m_nid.uID != 0) (void)Shell_NotifyIconW(NIM_DELETE, &m_nid);
  m_nid = NOTIFYICONDATAW{};
  m_nid.cbSize = NOTIFYICONDATAW_V2_SIZE_32;
  m_nid.hWnd = m_hwnd;
  m_nid.uID = 1;
  m_nid.uCallbackMessage = kCallbackMessage;
  if (Notify(NIM_ADD, NIF_MESSAGE)) {
    UpdateToolTip();
    UpdateIcon();
    return true;
  }
  m_nid = NOTIFYICONDATAW{};
  if (!m_retrying) {
    m_retrying = SetInterval(kRetryMs, &CTray::RetryAddIcon, this, kRetryTimer) != FALSE;
  }
  return false;
}

void CTray::RetryAddIcon(UINT id, void* context) {
  if (context == nullptr || id != kRetryTimer) return;
  auto* tray = static_cast<CTray*>(context);
  if (tray->AddIcon()) {
    EraseTimerCallback(&CTray::RetryAddIcon, kRetryTimer);
    tray->m_retrying = false;
  }
}

LRESULT CALLBACK CTray::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) g_taskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");
  auto* tray = reinterpret_cast<CTray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (tray != nullptr) tray->OnTrayMessage(message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CTray::OnTrayMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallbackMessage) {
    OnIconMouse(static_cast<UINT>(lParam));
  } else if (message == WM_COPYDATA) {
    OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  } else if (g_taskbarCreated != 0 && message == g_taskbarCreated) {
    (void)AddIcon();
  }
}

void CTray::OnIconMouse(UINT mouseMessage) {
  const uint32_t status = CTrayAccountLogic::GetLoginStatus();
  switch (mouseMessage) {
    case WM_RBUTTONUP:
      ShowMenu();
      break;
    case WM_LBUTTONDBLCLK:
      // The double click's second button-up is swallowed: it acts as one click.
      m_swallowButtonUp = true;
      break;
    case WM_LBUTTONUP:
      if (m_swallowButtonUp) {
        m_swallowButtonUp = false;
        break;
      }
      if (!m_states.IsEmpty() && status == kStatusLogged) {
        // A cancelled restart prompt keeps the update state for a later click.
        if (IsUpdateStateOnTop() && !PromptRestart()) break;
        FireEventOneInt(102, m_states.GetTopId());
        m_states.Pop();
        UpdateIcon();
        UpdateToolTip();
      } else {
        m_services.showOrvixScreens();
        (void)DLW_ODButtonReport("0x8001dbc");
      }
      break;
    case WM_MOUSEMOVE:
      if (!IsMenuVisible() && status == kStatusLogged) {
        m_hoverPoint = m_services.cursorPos();
        FireEventTwoInts(104, m_hoverPoint.x, m_hoverPoint.y);
        m_timer.Erase(kHoverTimer);
        m_timer.SetTimeout(kHoverMs, kHoverTimer);
      }
      break;
    default:
      break;
  }
}

void CTray::OnCopyData(HWND sender, const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kUpdateReadyData) return;
  // The update service is part of the host; a signal from another process's
  // window is not trusted.
  DWORD pid = 0;
  if (sender == nullptr || !IsWindow(sender) || GetWindowThreadProcessId(sender, &pid) == 0 ||
      pid != GetCurrentProcessId()) {
    LogWrite(kLogFile, __LINE__, u"CTray::OnCopyData", 2, u"Tray", u"update signal from process %lu refused",
             static_cast<unsigned long>(pid));
    return;
  }
  ShowUpdateIcon();
}

void CTray::ClearFrames() {
  for (HICON icon : m_frames) {
    if (icon != nullptr) DestroyIcon(icon);
  }
  m_frames.clear();
  m_frameIndex = 0;
}

HICON CTray::LoadIconFile(const std::u16string& path) const {
  if (path.empty()) return nullptr;
  const std::u16string file = m_services.resolvePath(path);
  HICON icon = static_cast<HICON>(
      LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
  if (icon == nullptr) {
    LogWrite(kLogFile, __LINE__, u"CTray::LoadIconFile", 3, u"Tray", u"icon %s not loaded (%lu)", file.c_str(),
             static_cast<unsigned long>(GetLastError()));
  }
  return icon;
}

void CTray::UpdateIcon() {
  m_timer.Erase(kFrameTimer);
  // The shell has its own note of the icon; the old frames can go now.
  ClearFrames();
  if (!m_states.IsEmpty() && CTrayAccountLogic::GetLoginStatus() == kStatusLogged) {
    m_frames.push_back(LoadIconFile(m_states.GetTopIcon()));
    if (m_states.GetTopFlash() != 0) m_frames.push_back(nullptr);
  } else {
    for (size_t i = 0; i < m_account.GetIconCount(); ++i) m_frames.push_back(LoadIconFile(m_account.GetIconPath(i)));
  }
  if (m_frames.empty()) return;
  m_nid.hIcon = m_frames[0];
  (void)Notify(NIM_MODIFY, NIF_ICON);
  m_frameIndex = 0;
  if (m_frames.size() >= 2) m_timer.SetInterval(kFrameMs, kFrameTimer);
}

HRESULT CTray::OnTimer(UINT id) {
  if (id == kFrameTimer) {
    if (m_frames.empty()) return 0;
    m_frameIndex = static_cast<uint32_t>((m_frameIndex + 1) % m_frames.size());
    m_nid.hIcon = m_frames[m_frameIndex];
    (void)Notify(NIM_MODIFY, NIF_ICON);
  } else if (id == kHoverTimer) {
    const POINT now = m_services.cursorPos();
    if (now.x != m_hoverPoint.x || now.y != m_hoverPoint.y) FireEventNoArgs(105);
  }
  return 0;
}

std::u16string CTray::Text(const char16_t* key) const { return m_services.text(key); }

std::string CTray::FormatLoggedInTip(const std::string& nickname, uint32_t account, size_t bytes) {
  if (bytes == 0) return {};
  char suffix[16];
  std::snprintf(suffix, sizeof(suffix), "(%u)", account);
  const size_t suffixLength = std::char_traits<char>::length(suffix);
  const size_t room = bytes - 1;
  if (suffixLength >= room) return std::string(suffix, std::min(suffixLength, room));
  size_t nickLength = std::min(nickname.size(), room - suffixLength);
  // Back off to the first byte of a character: never split a UTF-8 sequence.
  if (nickLength < nickname.size()) {
    while (nickLength > 0 && (static_cast<unsigned char>(nickname[nickLength]) & 0xC0) == 0x80) --nickLength;
  }
  return nickname.substr(0, nickLength) + suffix;
}

std::u16string CTray::GetLoginToolTip() const {
  switch (CTrayAccountLogic::GetLoginStatus()) {
    case 0:
    case 3:
      return Text(u"TrayToolTips_loginIdle");
    case 1:
      return Text(u"TrayToolTips_logining");
    case 4:
      return Text(u"TrayToolTips_offline");
    case 2: {
      unsigned char record[2028] = {};
      (void)DataCenterQueryUserInfo(GetCurrentAccount(), record);
      uint32_t account = 0;
      std::memcpy(&account, record, sizeof(account));
      // The nickname starts at byte 6 and is NUL-terminated within the record.
      const char* nick = reinterpret_cast<const char*>(record + 6);
      const std::string nickname(nick, strnlen(nick, sizeof(record) - 6));
      return Widen(FormatLoggedInTip(nickname, account));
    }
    default:
      return u"Orvix";
  }
}

void CTray::UpdateToolTip() {
  const std::u16string tip = (!m_states.IsEmpty() && CTrayAccountLogic::GetLoginStatus() == kStatusLogged)
                                 ? m_states.GetTopText()
                                 : GetLoginToolTip();
  CopyField(m_nid.szTip, tip);
  (void)Notify(NIM_MODIFY, NIF_TIP);
}

void CTray::OnAccountChanged() {
  UpdateIcon();
  UpdateToolTip();
}

uint32_t CTray::PushState(const std::u16string& icon, uint32_t flash) {
  const uint32_t id = m_states.Push(icon, flash);
  UpdateIcon();
  UpdateToolTip();
  return id;
}

void CTray::RemoveState(uint32_t id) {
  if (m_states.GetTopId() != static_cast<int32_t>(id)) {
    m_states.Remove(id);
    return;
  }
  m_states.Pop();
  UpdateIcon();
  UpdateToolTip();
}

void CTray::SetStateText(uint32_t id, const std::u16string& text) {
  m_states.SetText(id, text);
  UpdateToolTip();
}

void CTray::ShowBalloon(const std::u16string& title, const std::u16string& text, const std::u16string& iconFile,
                        UINT timeoutMs) {
  CopyField(m_nid.szInfo, text);
  CopyField(m_nid.szInfoTitle, title);
  if (m_balloonIcon != nullptr) DestroyIcon(m_balloonIcon);
  m_balloonIcon = LoadIconFile(iconFile);
  // The record carries the balloon's icon, though without NIF_ICON the shell
  // keeps showing the frame it has.
  HICON frame = m_nid.hIcon;
  m_nid.hIcon = m_balloonIcon;
  m_nid.uTimeout = timeoutMs;
  (void)Notify(NIM_MODIFY, NIF_INFO);
  m_nid.hIcon = frame;
}

void CTray::ShowUpdateIcon() {
  const std::u16string icon = m_services.resPrefix + u"NewDesktopFrame\\Addins\\TrayMenu\\icon_update.ico";
  const uint32_t id = m_states.Push(icon, 0);
  UpdateIcon();
  UpdateToolTip();
  m_updateStateId = static_cast<int32_t>(id);
  m_states.SetText(id, Text(u"Orvix_UPDATE"));
  UpdateToolTip();
}

bool CTray::IsUpdateStateOnTop() const { return m_updateStateId != -1 && m_updateStateId == m_states.GetTopId(); }

bool CTray::PromptRestart() {
  const int answer = m_services.messageBox(Text(u"OD_CINFORM_RESTART_ORVIX"), Text(u"OD_TIP"), 0x41);
  if (answer != 1) return false;
  (void)PostRestartToHost(2);
  return true;
}

int32_t CTray::AddMenuItem(const std::u16string& text, const std::u16string& icon, uint32_t group, uint32_t order) {
  return m_menuList.AddItem(text, icon, group, order);
}

bool CTray::SetMenuItemFlag(int32_t id, uint32_t enabled) {
  const uint8_t flag = static_cast<uint8_t>(enabled & 0xFF);
  const TrayMenuItem* item = m_menuList.FindItem(id);
  if (item == nullptr) return false;
  if (m_menu) m_menu->SetItemEnabled(item->text, flag != 0);
  return m_menuList.SetItemFlag(id, flag);
}

void CTray::ShowMenu() {
  // The owners bring the list up to date first; what they change is in this menu.
  FireEventNoArgs(103);
  if (m_menu) m_menu->Close();
  m_menu = m_services.createMenu();
  if (!m_menu) {
    LogWrite(kLogFile, __LINE__, u"CTray::ShowMenu", 2, u"Tray", u"no popup menu");
    return;
  }
  const std::vector<TrayMenuEntry> entries = BuildTrayMenuEntries(m_menuList);
  const POINT at = m_services.cursorPos();
  // The host window in front, so that the menu closes when the user clicks
  // elsewhere.
  if (m_hwnd != nullptr) SetForegroundWindow(m_hwnd);
  m_menu->Popup(entries, at, [this](int32_t itemId) { OnMenuCommand(itemId); });
}

bool CTray::IsMenuVisible() const { return m_menu && m_menu->IsVisible(); }

void CTray::OnMenuCommand(int32_t itemId) { FireEventOneInt(101, itemId); }
