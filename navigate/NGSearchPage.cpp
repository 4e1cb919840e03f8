/*
 * Drives a browser window that lives in a separate server process and shows the search results.
 * BeginSearch starts the server or creates the browser as needed; OnCreated places the window and
 * loads the address, and the script's "navigatesearch.StateNotify" marks the page ready. Until
 * then the query and the required word only wait in members, and the StateNotify branch sends
 * them. The flags m_creating, m_created and m_pageReady record how far this has come, and have to
 * be reset when the browser or its server goes away. In the other direction, OnJsCall carries out
 * what the script asks for.
 */
#include "navigate/NGSearchPage.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "core/ConfigString.h"
#include "core/ShellAddress.h"
#include "core/DesktopMetrics.h"
#include "core/EventId.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/TextConv.h"
#include "frame/DesktopFacade.h"
#include "navigate/NavBridgeText.h"
#include "navigate/NavData.h"
#include "uikit/LXUtil.h"
#include "itemgrid/ShellIcon.h"
#include "winapi/region.h"
#include "winapi/shellexec.h"
#include "winapi/shellnotify.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"
#include "winapi_gdi/icon.h"

namespace {

constexpr LPCWSTR kFile = u"NGSearchPage.cpp";
// Compared with the result of Desk_GetScreenId, not with the screen numbers that the switch events
// carry.
constexpr int kNavigateScreenId = 4;

// Write callback for stb_image_write: context is the output vector, and each piece is added at its
// end.
void AppendPng(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

std::u16string StartParameter() { return u"startSource=navigate_screen"; }

// Icons are at most 256 pixels on a side.
constexpr int kMaxIconSide = 256;

// The icon drawn with the flags into a new 32-bit top-down bitmap: blue,
// green, red, alpha per pixel, rows from the top.
bool DrawIconTopDown(HICON icon, int width, int height, UINT flags, std::vector<uint8_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so the first byte belongs to the top left pixel.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool drawn = false;
  if (target && bits) {
    // The old bitmap is kept to be selected back below: a bitmap cannot be deleted properly while
    // a device context still holds it.
    const HGDIOBJ before = SelectObject(dc, target);
    drawn = DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, flags) != FALSE;
    (void)SelectObject(dc, before);
    if (drawn) {
      const auto* begin = static_cast<const uint8_t*>(bits);
      // The bits belong to the bitmap and vanish with it, so they are copied out first. Rows of
      // 32-bit pixels need no padding: 48 by 48 pixels are 48 * 48 * 4 = 9216 bytes.
      pixels.assign(begin, begin + static_cast<size_t>(width) * height * 4);
    }
  }
  if (target) DeleteObject(target);
  DeleteDC(dc);
  return drawn;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeIconPng(HICON icon) {
  ICONINFO info{};
  // GetIconInfo hands out new bitmaps that the caller owns. Both are deleted below before the
  // first return that follows, whether or not the measuring worked.
  if (!icon || !GetIconInfo(icon, &info)) return std::nullopt;
  // Only the size is taken from the icon's bitmaps: their depth and row
  // order are whatever the icon was made from.
  BITMAP bitmap{};
  const HBITMAP sized = info.hbmColor ? info.hbmColor : info.hbmMask;
  const bool measured = sized && GetObjectW(sized, sizeof(bitmap), &bitmap) != 0;
  // With no colour bitmap the mask is the one measured, and its height counts double: a mask of 32
  // by 64 gives an icon of 32 by 32.
  const bool monochrome = info.hbmColor == nullptr;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (!measured) return std::nullopt;
  const int width = bitmap.bmWidth;
  // A monochrome icon's mask holds its two halves one above the other.
  const int height = (bitmap.bmHeight < 0 ? -bitmap.bmHeight : bitmap.bmHeight) / (monochrome ? 2 : 1);
  // Bounds the buffers as well: the largest icon takes 256 * 256 * 4 = 262144 bytes for each of
  // them.
  if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide) return std::nullopt;

  std::optional<std::vector<uint8_t>> png;
  std::vector<uint8_t> pixels;
  if (DrawIconTopDown(icon, width, height, DI_NORMAL, pixels)) {
    // An icon without alpha draws with none: its mask says what shows.
    bool anyAlpha = false;
    // Alpha is the fourth byte of a pixel, hence the start at 3. One value other than zero settles
    // it and ends the loop.
    for (size_t i = 3; i < pixels.size() && !anyAlpha; i += 4) anyAlpha = pixels[i] != 0;
    std::vector<uint8_t> mask;
    if (!anyAlpha && DrawIconTopDown(icon, width, height, DI_MASK, mask)) {
      // In the mask, black marks what the icon covers and white what shows through. A black pixel
      // becomes opaque (255), a pixel with any colour bit set becomes transparent (0).
      for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 3] = (mask[i] | mask[i + 1] | mask[i + 2]) ? 0 : 255;
    }
    // Blue, green, red and premultiplied alpha in; red, green, blue and
    // straight alpha out.
    std::vector<uint8_t> rgba(pixels.size());
    for (size_t i = 0; i < pixels.size(); i += 4) {
      const unsigned alpha = pixels[i + 3];
      auto straight = [alpha](unsigned value) -> uint8_t {
        // Keeps the division below from dividing by zero; a fully transparent pixel has no colour
        // to recover.
        if (alpha == 0) return 0;
        // Undoes the premultiplication, with alpha / 2 added to round to nearest. For value 64 and
        // alpha 128: (64 * 255 + 64) / 128 = 128. The cap matters when a colour is larger than its
        // alpha, which would otherwise overflow the byte.
        return static_cast<uint8_t>(std::min(255u, (value * 255 + alpha / 2) / alpha));
      };
      // Red and blue change places here and two lines below. Colours are divided only when the
      // alpha came from the drawing; an alpha taken from the mask was never multiplied into them.
      rgba[i] = anyAlpha ? straight(pixels[i + 2]) : pixels[i + 2];
      rgba[i + 1] = anyAlpha ? straight(pixels[i + 1]) : pixels[i + 1];
      rgba[i + 2] = anyAlpha ? straight(pixels[i]) : pixels[i];
      rgba[i + 3] = static_cast<uint8_t>(alpha);
    }
    std::vector<uint8_t> bytes;
    if (stbi_write_png_to_func(&AppendPng, &bytes, width, height, 4, rgba.data(), width * 4) && !bytes.empty())
      png = std::move(bytes);
  }
  return png;
}

CNGSearchPage::CNGSearchPage(NavLocalApps::StartMenuSearch search, NavLocalApps::Launcher launcher, IconPng iconPng)
    : m_localApps(std::move(search), std::move(launcher)), m_iconPng(std::move(iconPng)) {
  // An empty function is replaced by the shell lookup, so SendIcons can call m_iconPng without a
  // check.
  if (!m_iconPng) {
    m_iconPng = [](const std::u16string& path) -> std::optional<std::vector<uint8_t>> {
      HICON icon = GetShellIcon48(path.c_str());
      if (!icon) return std::nullopt;
      auto png = EncodeIconPng(icon);
      // The icon handle is owned here and is destroyed whether or not the encoding gave a PNG.
      DestroyIcon(icon);
      return png;
    };
  }
}

CNGSearchPage::~CNGSearchPage() {
  // The events and callbacks were registered with this object's address, so they have to go before
  // it does. After Uninit the flag is false and nothing is removed twice. The server is not
  // stopped here; Uninit does that.
  if (m_initialised) {
    m_timer.Erase(0);
    m_timer.SetMethod(nullptr);
    EventBus::RemoveHandlerById(m_beginHandler);
    EventBus::RemoveHandlerById(m_endHandler);
    (void)DLW_ODUnRegisterAppInstallCallback(&CNGSearchPage::OnAppInstallCallback, this);
    (void)DelLoginStatusChangedCallback(&CNGSearchPage::OnLoginStatusChanged);
  }
}

bool CNGSearchPage::Init(INGSearchPageObserver* observer) {
  m_observer = observer;
  if (!m_control.Init()) return false;
  m_serviceStarting = true;
  // A repeated Init only takes the observer and starts the server again; registering a second time
  // would deliver each event twice.
  if (m_initialised) return true;
  if (!m_popup) {
    ATL::CComPtr<ILXPopupWin> popup;
    const HRESULT made =
        Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&popup));
    if (FAILED(made) || !popup) {
      LogWrite(kFile, __LINE__, u"CNGSearchPage::Init", 2, u"Navigatex", u"no popup window element");
      return false;
    }
    m_popup = popup;
  }
  // Set only after the popup exists, so a failure above leaves nothing registered for Uninit or
  // the destructor to remove.
  m_initialised = true;
  (void)DLW_ODRegisterAppInstallCallback(&CNGSearchPage::OnAppInstallCallback, this);
  m_beginHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &CNGSearchPage::OnScreenSwitchBegin);
  m_endHandler = AddEventHandler(EventId::kScreenSwitchEnd, this, &CNGSearchPage::OnScreenSwitchEnd);
  (void)AddLoginStatusChangedCallback(&CNGSearchPage::OnLoginStatusChanged, this);
  m_timer.SetMethod(&CNGSearchPage::OnTimer);
  (void)m_timer.SetInterval(kPollMs, kPollTimer);
  return true;
}

bool CNGSearchPage::Uninit() {
  if (m_initialised) {
    m_timer.Erase(0);
    m_timer.SetMethod(nullptr);
    EventBus::RemoveHandlerById(m_beginHandler);
    EventBus::RemoveHandlerById(m_endHandler);
    m_beginHandler = m_endHandler = EventBus::kNoHandler;
    (void)DLW_ODUnRegisterAppInstallCallback(&CNGSearchPage::OnAppInstallCallback, this);
    (void)DelLoginStatusChangedCallback(&CNGSearchPage::OnLoginStatusChanged);
    m_initialised = false;
  }
  // Asked for even when m_initialised is false, because Init may have started the server and then
  // failed on the popup.
  const bool exited = m_control.ExitServer();
  m_created = false;
  m_creating = false;
  m_pageReady = false;
  return exited;
}

bool CNGSearchPage::IsReady() const {
  // All three are needed: the server can run before a browser is created, and a window or handle
  // from before is no use once the server has gone.
  return IsServerRunning() && m_control.GetHwnd() != nullptr && m_control.GetHandle() != 0;
}

bool CNGSearchPage::OnScreenSwitchBegin(int from, int to) {
  const int fromId = Desk_GetScreenId(from);
  const int toId = Desk_GetScreenId(to);
  if (fromId == kNavigateScreenId && toId != kNavigateScreenId) m_timer.Erase(kPollTimer);
  // Cancelled when the switch begins rather than when it ends, so the shutdown cannot fire while
  // the user is already on the way back.
  if (fromId != kNavigateScreenId && toId == kNavigateScreenId) m_timer.Erase(kShutdownTimer);
  return true;
}

bool CNGSearchPage::OnScreenSwitchEnd(int from, int to) {
  const int fromId = Desk_GetScreenId(from);
  const int toId = Desk_GetScreenId(to);
  // Armed only once the switch is complete. Someone who returns after 6 seconds finds the server
  // still running; after 15 seconds it has been stopped, and the branch below starts it again.
  if (fromId == kNavigateScreenId && toId != kNavigateScreenId) (void)m_timer.SetTimeout(kShutdownMs, kShutdownTimer);
  if (fromId != kNavigateScreenId && toId == kNavigateScreenId) {
    (void)m_timer.SetInterval(kPollMs, kPollTimer);
    // The browser went with its server, so the flags are cleared to let the next BeginSearch
    // create a new one.
    if (!IsServerRunning()) {
      m_created = false;
      m_creating = false;
      (void)m_control.Init();
      m_serviceStarting = true;
    }
  }
  return true;
}

HRESULT CNGSearchPage::OnTimer(UINT id) {
  if (id == kShutdownTimer) {
    m_timer.Erase(kShutdownTimer);
    // The browser is destroyed while its server still runs; DestroyBrowser also clears the old
    // words and tells the observer.
    DestroyBrowser();
    (void)m_control.ExitServer();
    m_serviceStarting = false;
  } else if (id == kPollTimer && !IsServerRunning()) {
    if (m_observer) m_observer->OnPageState(0, 0);
    m_serviceStarting = false;
  }
  return S_OK;
}

bool CNGSearchPage::BeginSearch(std::u16string keyword) {
  LogWrite(kFile, __LINE__, u"CNGSearchPage::BeginSearch", 2, u"PerfStand.NavigateSearch", u"Begin Search");
  // Stored before the early returns below, so a search that comes too soon is not lost. If "a",
  // "ab" and "abc" arrive while the browser is being created, each replaces the one before, and
  // the page gets "abc" when it reports ready.
  m_query = std::move(keyword);
  if (!IsServerRunning()) {
    LogWrite(kFile, __LINE__, u"CNGSearchPage::BeginSearch", 3, u"Navigatex",
             u"发现进程不存在,  m_bServicesStarting= %d", m_serviceStarting ? 1 : 0);
    // Without the server no browser or page can be left. This call only starts the server; the
    // browser is created by a later BeginSearch that finds it running.
    m_created = m_creating = m_pageReady = false;
    LogWrite(kFile, __LINE__, u"CNGSearchPage::BeginSearch", 3, u"Navigatex",
             u"发现进程不存在，且不再启动中，启动进程");
    (void)m_control.Init();
    m_serviceStarting = true;
    return false;
  }
  LogWrite(kFile, __LINE__, u"CNGSearchPage::BeginSearch", 3, u"Navigatex", u"进程已存在,m_bServicerStartig 赋为false");
  m_serviceStarting = false;
  // A second Create has to be avoided until OnCreated has answered the first.
  if (m_creating) {
    LogWrite(kFile, __LINE__, u"CNGSearchPage::BeginSearch", 3, u"Navigatex", u"m_bCreating=%d, m_bServiceStarting = %d",
             1, 0);
    return false;
  }
  if (!m_created) {
    LogWrite(kFile, __LINE__, u"CNGSearchPage::BeginSearch", 3, u"Navigatex", u"m_bCreated为false，CreateWebBrowser");
    CreateBrowser();
  } else if (!IsWindowVisible(m_control.GetHwnd())) {
    (void)m_control.ShowWindow(SW_SHOW);
    if (m_observer && IsServerRunning()) m_observer->OnPageState(1, 1);
  }
  if (m_pageReady) {
    LogWrite(kFile, __LINE__, u"CNGSearchPage::BeginSearch", 3, u"Navigatex", u"Webpageready");
    (void)DLW_ODButtonReport("0x8001ebc");
    // Order matters for the last two calls: SendLocalApps fills m_localAppIds, and SendIcons walks
    // that list.
    SendKeywordChange(m_query);
    SendLocalApps();
    SendIcons();
  }
  return true;
}

RECT CNGSearchPage::PageRect() { return PageRectFor(GetWorkAreaRect()); }

// Centres the page across the work area, from 104 pixels below its top to 40 above its bottom. A
// work area of 1920 by 1040 at the origin gives left 460, top 104, right 1460 and bottom 1000. One
// narrower than the page gives a negative offset, so the page sticks out equally on both sides: at
// 800 wide, left is -100 and right is 900.
RECT CNGSearchPage::PageRectFor(const RECT& work) {
  const int x = work.left + (work.right - work.left - kSearchPageWidth) / 2;
  const int y = work.top + 104;
  return RECT{x, y, x + kSearchPageWidth, work.bottom - 40};
}

void CNGSearchPage::CreateBrowser() {
  // Remembered because OnCreated places and clips the window by it.
  m_rect = PageRect();
  (void)m_control.Create(0, m_rect, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  m_creating = true;
}

void CNGSearchPage::MoveTo() {
  // Updated even if the window is still being created, so that OnCreated uses the new place.
  m_rect = PageRect();
  (void)MoveWindow(m_control.GetHwnd(), m_rect.left, m_rect.top, kSearchPageWidth, m_rect.bottom - m_rect.top, TRUE);
}

void CNGSearchPage::Show(bool show) { (void)::ShowWindow(m_control.GetHwnd(), show ? SW_SHOW : SW_HIDE); }

void CNGSearchPage::OnCreated() {
  const HWND window = m_control.GetHwnd();
  m_creating = false;
  // The user may have left the screen while the browser was being created. The page is loaded all
  // the same, but its window stays hidden and the observer is not told.
  if (Desk_GetScreenId(Desk_GetCurrentScreen()) != kNavigateScreenId) {
    // Finished hidden: the next search shows it.
    (void)m_control.ShowWindow(SW_HIDE);
    m_created = window != nullptr && m_control.GetHandle() != 0;
    if (m_created) Navigate();
    return;
  }
  LogWrite(kFile, __LINE__, u"CNGSearchPage::OnCreated", 2, u"PerfStand.NavigateSearch", u"ShowWnd");
  LogWrite(kFile, __LINE__, u"CNGSearchPage::OnCreated", 3, u"Navigatex", u"CreateCallback");
  (void)SetWindowPos(window, HWND_BOTTOM, m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                     m_rect.bottom - m_rect.top, SWP_SHOWWINDOW);
  (void)m_control.ShowWindow(SW_SHOW);
  if (window) m_created = true;
  if (window) {
    HRGN region = CreateRoundRectRgn(0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, 5, 5);
    // After a successful SetWindowRgn the system owns the region, so it is deleted here only on
    // failure.
    if (region && !SetWindowRgn(window, region, TRUE)) DeleteRgn(region);
  }
  Navigate();
  if (m_observer && IsServerRunning()) m_observer->OnPageState(0, 0);
}

std::u16string CNGSearchPage::PageUrl() {
  std::u16string host = LoadConfigString(u"OD_NAVIGATE_MODULE_HOST");
  // A missing setting gives an empty address, not a bare path.
  if (host.empty()) return host;
  if (!IsWebAddress(host.c_str())) host = u"http://" + host;
  while (!host.empty() && host.back() == u'/') host.pop_back();
  return host + u"/navigation/index.html";
}

std::u16string CNGSearchPage::BuildFragment() {
  std::u16string fragment = u"#appid=" + Utf8ToWide(std::to_string(kSearchPageAppId)) + u"&needlogin=" +
                            (GetLoginStatus() == LOGIN_STATUS_LOGGEDIN ? u"1" : u"0") + u"&uin=" +
                            Utf8ToWide(std::to_string(GetCurrentAccount())) + u"&key=";
  // The first call, without a buffer, asks for the length; the second fetches the ticket. When
  // there is none, the fragment ends in the literal "$KEY$".
  const int length = GetSTWebTicketEngine(nullptr, 0);
  if (length <= 0) return fragment + u"$KEY$";
  std::vector<BYTE> ticket(static_cast<size_t>(length) + 1, 0);
  const int got = GetSTWebTicketEngine(ticket.data(), length);
  // A count outside 1 to length is replaced by length, so HexEncode cannot read past the buffer.
  const size_t used = got > 0 && got <= length ? static_cast<size_t>(got) : static_cast<size_t>(length);
  return fragment + Utf8ToWide(HexEncode(used, ticket.data()));
}

void CNGSearchPage::Navigate() {
  const std::u16string url = PageUrl();
  // Built anew for each load, so a reload after a login change carries the current state, account
  // and ticket.
  const std::u16string fragment = BuildFragment();
  m_control.Navigate(url.c_str(), fragment.c_str());
}

void CALLBACK CNGSearchPage::OnLoginStatusChanged(DWORD, DWORD, const LoginStatusRecord*, void* context) {
  // The context is the page that Init registered. Any reported change of the login reloads the
  // page.
  if (context) static_cast<CNGSearchPage*>(context)->Navigate();
}

void CNGSearchPage::DestroyBrowser() {
  // If the control cannot be destroyed, flags and words stay as they are, since the browser is
  // still there.
  if (!m_control.Destroy()) return;
  m_created = m_creating = m_pageReady = false;
  // Cleared so that the next page does not start with words from this one.
  m_query.clear();
  m_requiredWord.clear();
  m_resultId.clear();
  if (m_observer) m_observer->OnPageState(0, 1);
}

void CNGSearchPage::OnJsCall(DWORD, LPCWSTR eventName, const char* json) {
  if (!eventName || !json) return;
  const std::u16string name(eventName);
  if (name == u"navigatesearch.UpdateQuery") {
    // The argument is the query text itself and is not parsed as JSON.
    if (m_observer) m_observer->OnQueryChanged(Utf8ToWide(json));
  } else if (name == u"navigatesearch.CallClientAPI") {
    OnCallClientAPI(json);
  } else if (name == u"navigatesearch.StateNotify") {
    LogWrite(kFile, __LINE__, u"CNGSearchPage::OnJsCall", 2, u"PerfStand.NavigateSearch", u"PageComplete");
    if (m_observer && IsServerRunning()) m_observer->OnPageState(1, 1);
    // From here on BeginSearch and SetQuery send directly. What they stored while the page was
    // loading is sent now.
    m_pageReady = true;
    if (!m_query.empty()) {
      SendKeywordChange(m_query);
      SendLocalApps();
      SendIcons();
    }
    if (!m_requiredWord.empty()) SendRequireVexa(1);
  } else if (name == u"navigatesearch.Close") {
    DestroyBrowser();
  } else if (name == u"navigatesearch.DataReport") {
    (void)DLW_ODButtonReport(json);
  }
}

void CNGSearchPage::OnCallClientAPI(const char* json) {
  const std::optional<ClientApiCall> call = ParseClientApiCall(json);
  if (!call) {
    LogWrite(kFile, __LINE__, u"CNGSearchPage::OnCallClientAPI", 3, u"param_mgr", u"Json的Root对象为空");
    return;
  }
  // Verb 1 searches the app store for the current query, verb 2 for the word the script gives.
  // Verbs 3 to 5 take an id as text: 3 installs that app, 4 starts it, and 5 opens an entry of
  // m_localApps. Other verbs do nothing.
  switch (call->verb) {
    case 1:
      (void)RunApp(kAppStoreAppId, AppStoreSearchParameter(m_query).c_str());
      break;
    case 2:
      (void)RunApp(kAppStoreAppId, AppStoreSearchParameter(Utf8ToWide(call->param)).c_str());
      break;
    case 3:
      (void)DLW_ODInstallApp(ParseUInt(call->param.c_str()), 0, 0);
      break;
    case 4:
      (void)RunApp(ParseUInt(call->param.c_str()), StartParameter().c_str());
      break;
    case 5:
      (void)m_localApps.Open(ParseUInt(call->param.c_str()));
      break;
    default:
      break;
  }
}

// Messages to the script leave through here, as "client_event" with the name of the event and its
// JSON. The result is dropped, so callers do not learn whether the script got it.
void CNGSearchPage::Send(LPCWSTR name, const std::string& json) {
  (void)m_control.MsgToJs(u"client_event", name, nullptr, 0, json.c_str(), 0xFFFFFFFFu);
}

void CNGSearchPage::SendKeywordChange(const std::u16string& keyword) {
  Send(u"navigatesearch.keywordChange", KeywordChangeJson(keyword));
}

void CNGSearchPage::SendRequireVexa(int type) {
  LogWrite(kFile, __LINE__, u"CNGSearchPage::RequireVexa", 3, u"Navigate", u"RequireVexa");
  // Carries both the required word and m_query, so the page can tell the word to search from the
  // text the user entered.
  Send(u"navigatesearch.requireVexa", RequireVexaJson(m_requiredWord, type, m_resultId, m_query));
}

void CNGSearchPage::SendLocalApps() {
  std::vector<NavLocalAppEntry> entries;
  (void)m_localApps.BuildLocalAppUpdate(m_query, entries);
  std::vector<LocalAppRow> rows;
  // Rebuilt together with the rows, so it names the entries of the latest update only. A query
  // without matches is sent too, with no rows.
  m_localAppIds.clear();
  for (const NavLocalAppEntry& entry : entries) {
    rows.push_back({entry.id, entry.name, entry.path});
    m_localAppIds.push_back(entry.id);
  }
  Send(u"navigatesearch.localAppUpdate", LocalAppUpdateJson(m_query, rows));
}

void CNGSearchPage::SendIcons() {
  for (uint32_t id : m_localAppIds) {
    const NavLocalAppEntry* entry = m_localApps.Find(id);
    // An entry that is gone or has no icon is skipped, and the rest still get theirs. Each icon is
    // a message of its own, matched to its row by the id.
    if (!entry) continue;
    const auto png = m_iconPng(entry->path);
    if (!png || png->empty()) continue;
    Send(u"navigatesearch.iconUpdate", IconUpdateJson(id, Base64Encode(png->data(), png->size())));
  }
}

void CALLBACK CNGSearchPage::OnAppInstallCallback(DWORD appId, DWORD, DWORD success, void* context) {
  if (context) static_cast<CNGSearchPage*>(context)->OnAppInstalled(appId, success != 0);
}

void CNGSearchPage::OnAppInstalled(DWORD appId, bool success) {
  Send(u"navigatesearch.appInstallCallback", InstallResultJson(appId, success));
  LogWrite(kFile, __LINE__, u"CNGSearchPage::OnAppInstalled", 3, u"NavigateInstall", u"nSucc:%d", success ? 1 : 0);
}

bool CNGSearchPage::SetQuery(std::u16string requiredWord, std::u16string resultId, int searchType) {
  LogWrite(kFile, __LINE__, u"CNGSearchPage::SetQuery", 3, u"NavigateKeyword", u"SetQuery:%s, searchtype:%d",
           requiredWord.c_str(), searchType);
  // Stored first, whatever the page's state. While the browser is being created the answer is
  // false; with a page that is not ready it is true, though nothing has been sent yet. In both
  // cases the StateNotify branch of OnJsCall sends the word later.
  m_requiredWord = std::move(requiredWord);
  m_resultId = std::move(resultId);
  if (m_creating) return false;
  if (m_pageReady) SendRequireVexa(searchType);
  return true;
}

void CNGSearchPage::OnBrowserEvent(const char* json) {
  const std::optional<BrowserEventText> event = ParseBrowserEvent(json);
  if (!event) {
    LogWrite(kFile, __LINE__, u"CNGSearchPage::OnBrowserEvent", 3, u"param_mgr", u"Json的Root对象为空");
    return;
  }
  if (event->event == "NewWindow") {
    // The parameter is optional in the parsed event; without an address there is nothing to open.
    if (!event->param) return;
    const std::u16string url = Utf8ToWide(*event->param);
    (void)OpenShellAddress(url, u"Navigate");
  } else if (event->event == "ShowErrorPage") {
    // The error page comes from a string in the client, so it can be shown when nothing can be
    // loaded from the web host.
    m_control.LoadString(kPageErrorHtml, kErrorPageUrl);
  }
}
