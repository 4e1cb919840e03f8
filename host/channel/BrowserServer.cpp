/*
 * Simulates a browser server in memory: packets become controls, HTTP loads and calls into the
 * library's two entries. The constructor hooks the handlers into the channel, and they do nothing
 * until Start has run; Stop drops the controls and loads they share. A navigation runs from
 * OnNavigate through an asynchronous fetch to Loaded, which stores the document and then lets the
 * page call out through PageCall. Only the window query answers directly; a new handle goes back
 * through PostReply, because its request is posted.
 */
#include "BrowserServer.h"

#include <cstdio>

#include "OXHttp/OXHttp.h"
#include "orvixcore/orvixcore_sim.h"
#include "winapi/codepage.h"
#include "winapi/env.h"
#include "winapi/window.h"
#include "winapi/window_sim.h"

namespace host {

namespace {

constexpr char16_t kWindowClass[] = u"PageHostBrowser";
constexpr char16_t kErrorPageUrl[] = u"127.0.0.1/err.html";

// A malformed packet yields no fields, so the readers below fall back to 0 or empty text. Handle 0
// is never issued, so such a request finds no control.
std::vector<packet::Bytes> FieldsOf(const ServiceRequest& request) {
  auto fields = packet::Fields(request.packet);
  return fields ? *fields : std::vector<packet::Bytes>();
}

// A missing field and one that is not four bytes long both read as 0, the same as a real zero.
uint32_t U32At(const std::vector<packet::Bytes>& fields, size_t index) {
  return index < fields.size() ? packet::AsU32(fields[index]) : 0;
}

std::u16string TextAt(const std::vector<packet::Bytes>& fields, size_t index) {
  return index < fields.size() ? packet::AsWideText(fields[index]) : std::u16string();
}

// The text ends at the first NUL, or with the field when it has none: the bytes 7B 7D 00 give
// "{}".
std::string NarrowAt(const std::vector<packet::Bytes>& fields, size_t index) {
  if (index >= fields.size()) return {};
  const packet::Bytes& field = fields[index];
  std::string text(field.begin(), field.end());
  const size_t end = text.find('\0');
  return end == std::string::npos ? text : text.substr(0, end);
}

// The first call measures, the second fills. Passing the length instead of -1 keeps a terminator
// out of the result.
std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  (void)WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::u16string FromUtf8(const char* text) {
  if (!text || !*text) return {};
  // With length -1 the count includes the terminator: "abc" measures 4 and is cut back to 3 below,
  // and a count of 1 means no text.
  const int chars = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (chars <= 1) return {};
  std::u16string out(static_cast<size_t>(chars), u'\0');
  (void)MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), chars);
  out.resize(static_cast<size_t>(chars) - 1);
  return out;
}

// "scheme://host[:port]" of an http or https URL, lower case; "" otherwise.
std::string OriginOf(const std::string& url) {
  std::string lower;
  for (char c : url) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  size_t start = 0;
  if (lower.rfind("http://", 0) == 0) {
    start = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    start = 8;
  } else {
    return {};
  }
  const size_t end = lower.find_first_of("/?#", start);
  return lower.substr(0, end == std::string::npos ? lower.size() : end);
}

// Folds ASCII letters only; other characters must match exactly.
std::u16string Lower(const std::u16string& text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// The answer packet carries a window handle as 32 bits.
DWORD WindowId(HWND window) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)); }

}  // namespace

bool IsBrowserServerModule(const std::u16string& path) {
  char16_t apps[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(u"OrvixSysAppsPath", apps, MAX_PATH);
  // The call returns 0 for an unset variable and the needed size when the buffer is too small, so
  // both ends of the range mean there is no usable path.
  if (length == 0 || length >= MAX_PATH) return false;
  std::u16string expected(apps, length);
  while (!expected.empty() && (expected.back() == u'\\' || expected.back() == u'/')) expected.pop_back();
  for (char16_t& c : expected) {
    if (c == u'/') c = u'\\';
  }
  // Trailing separators are gone by now, so "C:/Apps/" becomes
  // "C:\Apps\pagehost\Bin\pagehost.dll". Only this expected path has its slashes converted; the
  // path under test must already use backslashes.
  expected += u"\\pagehost\\Bin\\pagehost.dll";
  return Lower(path) == Lower(expected);
}

// Each handler captures this, so the destructor has to remove every name registered here.
BrowserServer::BrowserServer(HostRpcChannel& channel) : m_channel(channel) {
  m_channel.SetRequestHandler(u"CreateBrowserCtrl", [this](const ServiceRequest& r) { return OnCreate(r); });
  m_channel.SetRequestHandler(u"BrowserGetHWND", [this](const ServiceRequest& r) { return OnGetHwnd(r); });
  m_channel.SetRequestHandler(u"BrowserNavigate", [this](const ServiceRequest& r) { return OnNavigate(r); });
  m_channel.SetRequestHandler(u"BrowserLoadString", [this](const ServiceRequest& r) { return OnLoadString(r); });
  m_channel.SetRequestHandler(u"BrowserMsgToJs", [this](const ServiceRequest& r) { return OnMsgToJs(r); });
  m_channel.SetRequestHandler(u"DestroyBrowserCtrl", [this](const ServiceRequest& r) { return OnDestroy(r); });
  m_channel.SetRequestHandler(u"ExitAppByAppId", [this](const ServiceRequest& r) { return OnExit(r); });
}

BrowserServer::~BrowserServer() {
  // Keep this list equal to the constructor's: a name left out would leave the channel with a
  // handler that points to a destroyed server.
  for (const char16_t* method : {u"CreateBrowserCtrl", u"BrowserGetHWND", u"BrowserNavigate", u"BrowserLoadString",
                                 u"BrowserMsgToJs", u"DestroyBrowserCtrl", u"ExitAppByAppId"}) {
    m_channel.RemoveRequestHandler(method);
  }
  Stop();
}

// Either entry may be null; the code tests each one before calling it.
void BrowserServer::SetLibraryEntries(CallNavigateApi callNavigateApi, BrowserEvent browserEvent) {
  m_callNavigateApi = callNavigateApi;
  m_browserEvent = browserEvent;
}

void BrowserServer::Start() {
  if (m_running) return;
  m_running = true;
  sim::orvixcore::SetRunning(kBrowserServerId, true);
  // The window class outlives Stop, so a restart does not register it again. If registration fails
  // the flag stays false and the next Start tries once more.
  if (!m_classRegistered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kWindowClass;
    m_classRegistered = RegisterClassW(&wc) != 0;
  }
}

// Ends the server the same way as an exit request, but without counting an exit.
void BrowserServer::Crash() { Stop(); }

// Clears all per-run state, and may be called when nothing runs. m_nextHandle is deliberately left
// alone here, so a handle from before a restart does not name a new control.
void BrowserServer::Stop() {
  for (auto& [request, load] : m_loads) oxhttp::AsyncCancel(request);
  m_loads.clear();
  for (auto& [handle, control] : m_controls) {
    if (control.window) DestroyWindow(control.window);
  }
  m_controls.clear();
  m_withheld.clear();
  if (m_running) sim::orvixcore::SetRunning(kBrowserServerId, false);
  m_running = false;
}

// Gives the control for changing, or null when the server is stopped or the handle unknown. The
// pointer holds until that control is erased, since adding to a map does not move its other
// entries.
BrowserServer::Control* BrowserServer::Live(DWORD handle) {
  if (!m_running) return nullptr;
  auto it = m_controls.find(handle);
  return it == m_controls.end() ? nullptr : &it->second;
}

const BrowserServer::Control* BrowserServer::Find(DWORD handle) const {
  auto it = m_controls.find(handle);
  return it == m_controls.end() ? nullptr : &it->second;
}

std::optional<ServiceAnswer> BrowserServer::OnCreate(const ServiceRequest& request) {
  // The new handle travels by request id, which only a posted request has; a waited one gets no
  // answer.
  if (!m_running || !request.posted) return std::nullopt;
  const auto fields = FieldsOf(request);
  // Field 0, the parent, is not used. The rectangle arrives as top, right, bottom, left: 10, 300,
  // 210, 100 makes a window at (100, 10), 200 wide and 200 high.
  Control control;
  control.rect.top = static_cast<LONG>(U32At(fields, 1));
  control.rect.right = static_cast<LONG>(U32At(fields, 2));
  control.rect.bottom = static_cast<LONG>(U32At(fields, 3));
  control.rect.left = static_cast<LONG>(U32At(fields, 4));
  control.style = U32At(fields, 5);
  control.exStyle = U32At(fields, 6);
  const RECT& r = control.rect;
  control.window = CreateWindowExW(control.exStyle, kWindowClass, u"", control.style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  // The window is really created by this process, so its simulated owner is set to the server's
  // process.
  if (control.window) sim::winapi::SetWindowProcessId(control.window, kBrowserServerProcessId);
  const DWORD handle = m_nextHandle++;
  // Skips 0 when the counter wraps, because 0 stands for no control.
  if (m_nextHandle == 0) m_nextHandle = 1;
  m_controls[handle] = std::move(control);
  switch (m_createReply) {
    case CreateReply::Normal:
      m_channel.PostReply(request.id, packet::Build({packet::U32(handle)}));
      break;
    case CreateReply::WithoutHandle:
      // One byte is too short for a u32, so packet::AsU32 reads this reply as 0, although the
      // control exists.
      m_channel.PostReply(request.id, packet::Build({packet::Byte(1)}));
      break;
    case CreateReply::Withheld:
      // The control is already live; only the news of its handle waits for ReleaseCreateReplies.
      m_withheld.emplace_back(request.id, handle);
      break;
  }
  return std::nullopt;
}

void BrowserServer::ReleaseCreateReplies() {
  for (const auto& [id, handle] : m_withheld) m_channel.PostReply(id, packet::Build({packet::U32(handle)}));
  m_withheld.clear();
}

// Two outcomes differ for the caller: no answer makes a waited request run into its timeout, while
// a dead handle is answered at once with 0.
std::optional<ServiceAnswer> BrowserServer::OnGetHwnd(const ServiceRequest& request) {
  if (!m_running || m_withholdWindow) return std::nullopt;
  const Control* control = Live(U32At(FieldsOf(request), 0));
  return ServiceAnswer{packet::Build({packet::U32(control ? WindowId(control->window) : 0)}), 0};
}

std::optional<ServiceAnswer> BrowserServer::OnNavigate(const ServiceRequest& request) {
  const auto fields = FieldsOf(request);
  const DWORD handle = U32At(fields, 0);
  Control* control = Live(handle);
  if (!control) return std::nullopt;
  // The fragment changes at once, but url and html keep describing the old document until the load
  // succeeds.
  control->fragment = TextAt(fields, 2);
  const std::u16string url = TextAt(fields, 1);
  // A page load never follows a redirect to another origin: the document
  // shown is always one of the address asked for.
  const OXHttpLimits limits{0, 0, OXHTTP_SAME_ORIGIN};
  const DWORD started =
      m_failLoads ? 0 : oxhttp::AsyncGetEx(ToUtf8(url).c_str(), nullptr, &BrowserServer::OnLoaded, this, &limits);
  if (started == 0) {
    // The error event is handed to the channel instead of being sent from inside the request. The
    // handle is looked up again when it runs, since the control may be gone by then.
    m_channel.Later(0, [this, handle] {
      if (Live(handle) && m_browserEvent) m_browserEvent(handle, R"({"event":"ShowErrorPage"})");
    });
    return std::nullopt;
  }
  // Loaded finds the control through this entry; a request number without one is freed and
  // ignored.
  m_loads[started] = Load{handle, url};
  return std::nullopt;
}

void BrowserServer::OnLoaded(DWORD request, void* context) { static_cast<BrowserServer*>(context)->Loaded(request); }

void BrowserServer::Loaded(DWORD request) {
  auto it = m_loads.find(request);
  if (it == m_loads.end()) {
    oxhttp::FreeHttp(request);
    return;
  }
  // Copied, because erasing the entry ends the life of what the iterator points to.
  const Load load = it->second;
  m_loads.erase(it);
  bool ok = oxhttp::IsSuccess(request) != FALSE;
  // Body and address are copied out before FreeHttp gives up the request that holds them.
  const std::string body = ok ? std::string(oxhttp::GetHttpBody(request), oxhttp::GetHttpBodyLen(request)) : "";
  // The document is the one at the end of the redirects: its address, not the
  // one asked for, is the page's origin.
  const std::u16string loadedUrl = ok ? FromUtf8(oxhttp::GetHttpUrl(request)) : std::u16string();
  oxhttp::FreeHttp(request);
  // A final address that is empty counts as a failed load too.
  if (ok && (loadedUrl.empty() || OriginOf(ToUtf8(loadedUrl)) != OriginOf(ToUtf8(load.url)))) {
    std::fprintf(stderr, "pagehost: a page load ended at another origin and was refused\n");
    ok = false;
  }
  // The control may have been destroyed during the fetch; its result is then dropped without an
  // event.
  Control* control = Live(load.handle);
  if (!control) return;
  // Testing m_failLoads again makes a load fail that was already in flight when the switch was
  // set.
  if (!ok || m_failLoads) {
    if (m_browserEvent) m_browserEvent(load.handle, R"({"event":"ShowErrorPage"})");
    return;
  }
  // These fields must be set before PageCall, which judges the page by its url and fromString.
  control->url = loadedUrl;
  control->html = body;
  control->fromString = false;
  (void)PageCall(load.handle, u"navigatesearch.StateNotify", "{}");
}

std::optional<ServiceAnswer> BrowserServer::OnLoadString(const ServiceRequest& request) {
  const auto fields = FieldsOf(request);
  Control* control = Live(U32At(fields, 0));
  if (!control) return std::nullopt;
  // The address is only what the sender put in the packet, so fromString records that nothing was
  // fetched from it; Trusted then allows such a document far less.
  control->html = ToUtf8(TextAt(fields, 1));
  control->url = TextAt(fields, 2);
  control->fromString = true;
  return std::nullopt;
}

std::optional<ServiceAnswer> BrowserServer::OnMsgToJs(const ServiceRequest& request) {
  const auto fields = FieldsOf(request);
  Control* control = Live(U32At(fields, 0));
  if (!control) return std::nullopt;
  control->messages.push_back(
      Message{TextAt(fields, 1), TextAt(fields, 2), TextAt(fields, 3), U32At(fields, 4), NarrowAt(fields, 5)});
  return std::nullopt;
}

std::optional<ServiceAnswer> BrowserServer::OnDestroy(const ServiceRequest& request) {
  // A load still in flight for this handle is not cancelled; Loaded discards it when it finds no
  // control.
  const DWORD handle = U32At(FieldsOf(request), 0);
  Control* control = Live(handle);
  if (!control) return std::nullopt;
  if (control->window) DestroyWindow(control->window);
  m_controls.erase(handle);
  return std::nullopt;
}

std::optional<ServiceAnswer> BrowserServer::OnExit(const ServiceRequest& request) {
  // The request names an application by id, so one meant for another application is ignored.
  if (!m_running || U32At(FieldsOf(request), 0) != kBrowserServerId) return std::nullopt;
  ++m_exits;
  Stop();
  return std::nullopt;
}

bool BrowserServer::Trusted(const Control& control, const std::u16string& cmd) const {
  if (control.fromString) return control.url == kErrorPageUrl && cmd == u"navigatesearch.Close";
  return !m_moduleHost.empty() && OriginOf(ToUtf8(control.url)) == OriginOf(m_moduleHost);
}

bool BrowserServer::PageCall(DWORD handle, const std::u16string& cmd, const std::string& json) {
  const Control* control = Live(handle);
  if (!control || !m_callNavigateApi || !Trusted(*control, cmd)) return false;
  // The call number is shared by all controls and servers, and the first one is 1.
  static DWORD s_callId = 0;
  m_callNavigateApi(handle, ++s_callId, cmd.c_str(), json.c_str());
  return true;
}

// Unlike PageCall this does not look at the document's origin; a live control and an event entry
// are enough.
bool BrowserServer::NewWindow(DWORD handle, const std::string& url) {
  if (!Live(handle) || !m_browserEvent) return false;
  std::string escaped;
  for (char c : url) {
    if (c == '"' || c == '\\') escaped += '\\';
    // JSON allows no raw control characters in a string, so they are dropped. Without the cast,
    // UTF-8 bytes from 0x80 up would be negative where char is signed, and would be dropped as
    // well.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    escaped += c;
  }
  const std::string json = R"({"event":"NewWindow","param":")" + escaped + "\"}";
  m_browserEvent(handle, json.c_str());
  return true;
}

}  // namespace host
