/*
 * Drives one control of the browser server by named RPC requests and passes the server's calls on
 * to the observer. Create posts a request and keeps its id; the reply later brings the control's
 * handle, a second, blocking request turns that into a window, and then the observer hears
 * OnCreated. Until that reply a new proxy has handle 0, so incoming calls are dropped and the
 * window methods answer false. The stored reply callback holds a bare pointer to the proxy, so it
 * is removed before the proxy goes or posts another create.
 */
#include "navigate/WebktiCtrl.h"

#include <cstdint>
#include <string>

#include "core/ExportedApi.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/PathUtil.h"
#include "core/RpcPacketReader.h"
#include "core/RpcSend.h"
#include "core/TextConv.h"
#include "navigate/Callback1.h"
#include "winapi/window.h"

namespace {

// Not owned. A newer proxy replaces an older one here, and the older one does not come back when
// the newer is destroyed.
CWebktiCtrl* g_current = nullptr;

// Posts a request whose fields are written after it was created; the request
// goes out even when the fields could not be written.
HRESULT PostFields(LPCWSTR method, DWORD target, std::initializer_list<RpcField> fields, bool checkPost = true) {
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(target, method);
  if (!request) return E_FAIL;
  (void)WriteRpcFields(request.get(), fields);
  const DWORD id = request->Post();
  // With checkPost false a failed post still answers S_OK; a missing request object is then the
  // only error.
  if (checkPost && id == IOrvixRpcRequest::kPostFailed) return E_FAIL;
  return S_OK;
}

// Windows travel as 32-bit numbers; the step through uintptr_t widens them to the size of a
// pointer first.
HWND AsHwnd(DWORD window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

}  // namespace

// ---- requests

HRESULT Rpc_CreateBrowserCtrl(DWORD parent, const RECT& rect, BrowserReplyFunction replyFunction, void* replyContext,
                              DWORD style, DWORD exStyle, DWORD target, DWORD* requestId) {
  // Zeroed first, so that every failure path leaves the caller with 0, the value that stands for
  // no pending request.
  if (requestId) *requestId = 0;
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(target, u"CreateBrowserCtrl");
  if (!request) return E_FAIL;
  // Set before Post, since the control's handle comes back only in the reply.
  request->SetWantReply(1);
  // The rectangle travels as top, right, bottom, left.
  (void)WriteRpcFields(request.get(), {RpcField::U32(parent), RpcField::U32(static_cast<uint32_t>(rect.top)),
                                       RpcField::U32(static_cast<uint32_t>(rect.right)),
                                       RpcField::U32(static_cast<uint32_t>(rect.bottom)),
                                       RpcField::U32(static_cast<uint32_t>(rect.left)), RpcField::U32(style),
                                       RpcField::U32(exStyle)});
  const DWORD id = request->Post();
  if (id == IOrvixRpcRequest::kPostFailed) return E_FAIL;
  RpcChannel* channel = GetRpcChannel();
  if (replyFunction && channel) {
    if (RpcReplyCallbacks* replies = channel->RpcReplyCallbackMap()) {
      // The key is the id that Post gave, so the callback can be stored only now. For a new id the
      // slot starts null and the delete does nothing; a callback left under a reused id is freed
      // before it is overwritten.
      Callback*& slot = replies->Callbacks()[id];
      delete slot;
      slot = new Callback1(replyFunction, replyContext);
    }
  }
  if (requestId) *requestId = id;
  return S_OK;
}

// Unlike the posted requests this one blocks the caller, with kBrowserGetHwndWaitMs as the limit.
// The window is written only after a reply, so on failure the caller's value stays as it was.
HRESULT Rpc_BrowserGetHWND(DWORD* window, DWORD handle, DWORD target) {
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(target, u"BrowserGetHWND");
  if (!request) return E_FAIL;
  (void)WriteRpcFields(request.get(), {RpcField::U32(handle)});
  RpcPtr<IOrvixRpcReply> reply(request->SendAndWait(kBrowserGetHwndWaitMs));
  if (!reply) return E_FAIL;
  RpcPacketReader reader;
  reader.Attach(reply.get());
  const DWORD value = reader.PopU32();
  if (window) *window = value;
  return S_OK;
}

HRESULT Rpc_BrowserNavigate(DWORD handle, LPCWSTR url, LPCWSTR fragment, DWORD target) {
  return PostFields(u"BrowserNavigate", target,
                    {RpcField::U32(handle), RpcField::WideText(url), RpcField::WideText(fragment)});
}

HRESULT Rpc_BrowserLoadString(DWORD handle, LPCWSTR html, LPCWSTR url, DWORD target) {
  return PostFields(u"BrowserLoadString", target,
                    {RpcField::U32(handle), RpcField::WideText(html), RpcField::WideText(url)});
}

HRESULT Rpc_BrowserMsgToJs(DWORD handle, LPCWSTR eventKind, LPCWSTR messageName, LPCWSTR text3, DWORD number,
                           const char* json, DWORD target) {
  return PostFields(u"BrowserMsgToJs", target,
                    {RpcField::U32(handle), RpcField::WideText(eventKind), RpcField::WideText(messageName),
                     RpcField::WideText(text3), RpcField::U32(number), RpcField::NarrowText(json)});
}

HRESULT Rpc_DestroyBrowserCtrl(DWORD handle, DWORD target) {
  return PostFields(u"DestroyBrowserCtrl", target, {RpcField::U32(handle)});
}

// The post's result is not checked, so S_OK says only that the request object could be made.
HRESULT Rpc_ExitAppByAppId(DWORD appId, DWORD target) {
  return PostFields(u"ExitAppByAppId", target, {RpcField::U32(appId)}, false);
}

// ---- the proxy

CWebktiCtrl::CWebktiCtrl(IWebCtrlObserver* observer) : m_observer(observer) { g_current = this; }

CWebktiCtrl::~CWebktiCtrl() {
  DropPendingReply();
  // Only the proxy that is still current clears the pointer: with A and then B constructed,
  // destroying A leaves B in place.
  if (g_current == this) g_current = nullptr;
}

CWebktiCtrl* CWebktiCtrl::Current() { return g_current; }

bool CWebktiCtrl::IsServerRunning() const { return IsAppRunning(kBrowserServerAppId); }

// True after a start says that the core accepted it; whether the server runs by then is not asked
// again.
bool CWebktiCtrl::Init() {
  if (IsServerRunning()) return true;
  LogWrite(u"WebktiCtrl.cpp", __LINE__, u"CWebktiCtrl::Init", 2, u"启动webbrowser", u"Init");
  const std::u16string path = GetSysAppsPath() + u"\\pagehost\\Bin\\pagehost.dll";
  if (RunService(kBrowserServerAppId, path.c_str(), 0, 0, 0) == -1) {
    LogWrite(u"WebktiCtrl.cpp", __LINE__, u"CWebktiCtrl::Init", 2, u"启动webbrowser失败", u"Init");
    return false;
  }
  return true;
}

// Returns before the control exists: true means that a reply is awaited, and the handle is set in
// OnCreateReply. The callback of an earlier create still pending is dropped first, so that its
// late reply cannot overwrite the handle of the newer one.
bool CWebktiCtrl::Create(DWORD parent, const RECT& rect, DWORD style, DWORD exStyle) {
  DropPendingReply();
  DWORD id = 0;
  if (FAILED(Rpc_CreateBrowserCtrl(parent, rect, &CWebktiCtrl::OnCreateReply, this, style, exStyle, 0xFFFFFFFFu, &id)))
    return false;
  m_pendingRequest = id;
  return true;
}

// Static, so that it fits the plain function pointer of the callback; the context is the proxy
// that Create passed along.
void CWebktiCtrl::OnCreateReply(void* context, int handle) {
  if (!context) return;
  CWebktiCtrl* self = static_cast<CWebktiCtrl*>(context);
  // The channel deletes the callback after this call.
  self->m_pendingRequest = 0;
  self->m_handle = static_cast<DWORD>(handle);
  // Starts from the old value and is copied back only on success, so a failed query leaves
  // m_window unchanged.
  DWORD window = self->m_window;
  if (SUCCEEDED(Rpc_BrowserGetHWND(&window, self->m_handle, 0xFFFFFFFFu))) self->m_window = window;
  // Comes last, so the observer finds the handle already set. It is told even when the window
  // query failed, so GetHwnd may still be null at this point.
  if (self->m_observer) self->m_observer->OnCreated();
}

// The fields are cleared only after the request went out; on failure they stay and the call can be
// repeated. With the handle at 0, later calls from the page are turned away.
bool CWebktiCtrl::Destroy() {
  if (FAILED(Rpc_DestroyBrowserCtrl(m_handle, 0xFFFFFFFFu))) return false;
  m_handle = 0;
  m_window = 0;
  return true;
}

// Asks the whole server application to end, not just this control, so a create still waiting for
// its reply is dropped as well.
bool CWebktiCtrl::ExitServer() {
  if (FAILED(Rpc_ExitAppByAppId(kBrowserServerAppId, 0xFFFFFFFFu))) return false;
  DropPendingReply();
  m_handle = 0;
  m_window = 0;
  return true;
}

void CWebktiCtrl::Navigate(LPCWSTR url, LPCWSTR fragment) {
  (void)Rpc_BrowserNavigate(m_handle, url, fragment, 0xFFFFFFFFu);
}

void CWebktiCtrl::LoadString(LPCWSTR html, LPCWSTR url) {
  (void)Rpc_BrowserLoadString(m_handle, html, url, 0xFFFFFFFFu);
}

bool CWebktiCtrl::MsgToJs(LPCWSTR eventKind, LPCWSTR messageName, LPCWSTR text3, DWORD number, const char* json,
                          DWORD target) {
  // The converted text is a temporary that lives until the end of this statement, long enough for
  // the log call. A null json is logged as empty text but handed on as null.
  LogWrite(u"WebktiCtrl.cpp", __LINE__, u"CWebktiCtrl::MsgToJs", 3, u"NavigateRequire", u"JsonData%s",
           Utf8ToWide(json ? json : "").c_str());
  return SUCCEEDED(Rpc_BrowserMsgToJs(m_handle, eventKind, messageName, text3, number, json, target));
}

// The system's ShowWindow answers whether the window was visible before, so true means that and
// not that the command worked.
bool CWebktiCtrl::ShowWindow(int cmd) { return m_window != 0 && ::ShowWindow(AsHwnd(m_window), cmd) != FALSE; }

bool CWebktiCtrl::GetWindowRect(RECT* rect) {
  return m_window != 0 && rect && ::GetWindowRect(AsHwnd(m_window), rect) != FALSE;
}

HWND CWebktiCtrl::GetHwnd() const { return AsHwnd(m_window); }

bool CWebktiCtrl::CallNavigateAPI(DWORD browserHandle, DWORD callId, LPCWSTR eventName, const char* json) {
  // Before the create reply m_handle is 0, and a call carrying handle 0 would compare equal to it;
  // the separate zero test turns that call away.
  if (m_handle == 0 || browserHandle != m_handle || !m_observer) {
    LogWrite(u"WebktiCtrl.cpp", __LINE__, u"CWebktiCtrl::CallNavigateAPI", 2, u"NavigateRequire",
             u"dropped a call for handle %u", browserHandle);
    return false;
  }
  m_observer->OnJsCall(callId, eventName, json);
  return true;
}

// Same gate as in CallNavigateAPI. True says that the observer was called; it gives no result of
// its own.
bool CWebktiCtrl::OnBrowserEvent(DWORD browserHandle, const char* json) {
  if (m_handle == 0 || browserHandle != m_handle || !m_observer) {
    LogWrite(u"WebktiCtrl.cpp", __LINE__, u"CWebktiCtrl::OnBrowserEvent", 2, u"NavigateRequire",
             u"dropped an event for handle %u", browserHandle);
    return false;
  }
  m_observer->OnBrowserEvent(json);
  return true;
}

// Without this a late reply would run OnCreateReply on a proxy that is gone. The proxy is passed
// along with the id to name whose callback is meant.
void CWebktiCtrl::DropPendingReply() {
  if (m_pendingRequest == 0) return;
  RpcChannel* channel = GetRpcChannel();
  DropReplyCallback(channel ? channel->RpcReplyCallbackMap() : nullptr, m_pendingRequest, this);
  m_pendingRequest = 0;
}
