// The local proxy of one browser control of the platform's browser server
// (application 200000109), reached through the host's RPC channel. The
// server calls back through ODCallNavigateAPI and ODOnBrowserEvent, which
// reach the current proxy (the one most recently constructed and not yet
// destroyed) and from it the observer.
//
// The page script behind those calls is outside input: a call is taken only
// for the proxy's own non-zero control handle.
//
// UI thread only.
#pragma once

#include "winapi/types.h"

inline constexpr DWORD kBrowserServerAppId = 200000109;
inline constexpr DWORD kBrowserGetHwndWaitMs = 3000;

// The request functions, one per method of the browser server. Each answers
// E_FAIL without a channel, a request object or (for the posted ones) a
// successful post; a target of 0xFFFFFFFF stands for the channel's default.
typedef void (*BrowserReplyFunction)(void* context, int handle);
HRESULT Rpc_CreateBrowserCtrl(DWORD parent, const RECT& rect, BrowserReplyFunction replyFunction, void* replyContext,
                              DWORD style, DWORD exStyle, DWORD target, DWORD* requestId = nullptr);
HRESULT Rpc_BrowserGetHWND(DWORD* window, DWORD handle, DWORD target);
HRESULT Rpc_BrowserNavigate(DWORD handle, LPCWSTR url, LPCWSTR fragment, DWORD target);
HRESULT Rpc_BrowserLoadString(DWORD handle, LPCWSTR html, LPCWSTR url, DWORD target);
HRESULT Rpc_BrowserMsgToJs(DWORD handle, LPCWSTR eventKind, LPCWSTR messageName, LPCWSTR text3, DWORD number,
                           const char* json, DWORD target);
HRESULT Rpc_DestroyBrowserCtrl(DWORD handle, DWORD target);
HRESULT Rpc_ExitAppByAppId(DWORD appId, DWORD target);

class CWebktiCtrl {
 public:
  class IWebCtrlObserver {
   public:
    virtual void OnCreated() {}
    // callId is opaque, json UTF-8.
    virtual void OnJsCall(DWORD /*callId*/, LPCWSTR /*eventName*/, const char* /*json*/) {}
    virtual void OnBrowserEvent(const char* /*json*/) {}

   protected:
    ~IWebCtrlObserver() = default;
  };

  explicit CWebktiCtrl(IWebCtrlObserver* observer);
  ~CWebktiCtrl();
  CWebktiCtrl(const CWebktiCtrl&) = delete;
  CWebktiCtrl& operator=(const CWebktiCtrl&) = delete;

  // The proxy the two exports reach, or null.
  static CWebktiCtrl* Current();

  // Starts the browser server unless it runs; false only when the core
  // answers -1.
  bool Init();
  bool IsServerRunning() const;
  bool Create(DWORD parent, const RECT& rect, DWORD style, DWORD exStyle);
  static void OnCreateReply(void* context, int handle);
  bool Destroy();
  bool ExitServer();
  void Navigate(LPCWSTR url, LPCWSTR fragment);
  void LoadString(LPCWSTR html, LPCWSTR url);
  bool MsgToJs(LPCWSTR eventKind, LPCWSTR messageName, LPCWSTR text3, DWORD number, const char* json, DWORD target);
  bool ShowWindow(int cmd);
  bool GetWindowRect(RECT* rect);
  HWND GetHwnd() const;
  DWORD GetHandle() const { return m_handle; }
  // Whether a reply to "CreateBrowserCtrl" is still awaited.
  bool CreatePending() const { return m_pendingRequest != 0; }

  // The entries of the two exports. False when the call is not for this
  // proxy's control (handle 0 or another) or there is no observer.
  bool CallNavigateAPI(DWORD browserHandle, DWORD callId, LPCWSTR eventName, const char* json);
  bool OnBrowserEvent(DWORD browserHandle, const char* json);

 private:
  void DropPendingReply();

  DWORD m_handle = 0;
  DWORD m_window = 0;
  IWebCtrlObserver* m_observer = nullptr;
  // The id of a posted "CreateBrowserCtrl" whose reply callback is stored.
  DWORD m_pendingRequest = 0;
};
