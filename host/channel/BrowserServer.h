// The platform's browser server as the host serves it behind its RPC channel:
// a separate application (200000109, module
// "<SysApps>\pagehost\Bin\pagehost.dll") that hosts browser controls, each a
// top-level window of the server's process, and answers seven requests:
//
//   "CreateBrowserCtrl"   parent, top, right, bottom, left, style, ex-style;
//                         posted with a reply mark: later, the new handle u32
//                         (never 0) to the request id
//   "BrowserGetHWND"      handle: the window handle u32 (0 for a dead handle)
//   "BrowserNavigate"     handle, URL, fragment: fetches the URL, following
//                         redirects within its origin only; a page from the
//                         module web host then calls
//                         "navigatesearch.StateNotify", a failed fetch (a
//                         redirect to another origin among them) sends the
//                         event {"event":"ShowErrorPage"}
//   "BrowserLoadString"   handle, HTML, URL: shows that document
//   "BrowserMsgToJs"      handle, kind, name, text, u32, JSON: kept per handle
//   "DestroyBrowserCtrl"  handle: the window goes, the handle is dead
//   "ExitAppByAppId"      id u32: the server stops
//
// It calls the library only through the two entries handed to it (the
// library's ODCallNavigateAPI and ODOnBrowserEvent), on the UI thread, with
// the control's handle. A document's script reaches the library only when the
// document's own address (after redirects) has the module web host's origin;
// the client's own error page ("127.0.0.1/err.html") may only ask to close.
// While the server does not run it answers nothing.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "HostRpcChannel.h"

namespace host {

inline constexpr DWORD kBrowserServerId = 200000109;
// The process the server's windows belong to.
inline constexpr DWORD kBrowserServerProcessId = 0x5A11;

class BrowserServer {
 public:
  typedef void (*CallNavigateApi)(DWORD handle, DWORD callId, LPCWSTR eventName, const char* json);
  typedef void (*BrowserEvent)(DWORD handle, const char* json);

  enum class CreateReply { Normal, Withheld, WithoutHandle };

  struct Message {
    std::u16string kind;
    std::u16string name;
    std::u16string text;
    uint32_t number = 0;
    std::string json;
  };

  struct Control {
    HWND window = nullptr;
    RECT rect{};
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string url;       // of the current document, after redirects ("" before any)
    std::u16string fragment;  // of the last navigation
    std::string html;         // the current document
    bool fromString = false;  // shown by "BrowserLoadString"
    std::vector<Message> messages;
  };

  explicit BrowserServer(HostRpcChannel& channel);
  ~BrowserServer();
  BrowserServer(const BrowserServer&) = delete;
  BrowserServer& operator=(const BrowserServer&) = delete;

  // The library's two entries.
  void SetLibraryEntries(CallNavigateApi callNavigateApi, BrowserEvent browserEvent);
  // The origin ("http://127.0.0.1:8080") whose documents may call the client.
  void SetModuleWebHost(const std::string& origin) { m_moduleHost = origin; }

  // The platform started the server.
  void Start();
  bool Running() const { return m_running; }
  // The server's process ends without a word: windows gone, handles dead.
  void Crash();

  // sim: the page's script calls the client with this command and JSON, as
  // the current document of the control. False when it was not delivered.
  bool PageCall(DWORD handle, const std::u16string& cmd, const std::string& json);
  // sim: the page asks for a new window.
  bool NewWindow(DWORD handle, const std::string& url);
  // sim: every fetch fails while set.
  void SetFailLoads(bool fail) { m_failLoads = fail; }
  void SetCreateReply(CreateReply reply) { m_createReply = reply; }
  // Sends the withheld create replies now.
  void ReleaseCreateReplies();
  size_t WithheldCreateReplies() const { return m_withheld.size(); }
  // sim: "BrowserGetHWND" is answered with nothing.
  void SetWithholdWindowAnswers(bool withhold) { m_withholdWindow = withhold; }

  const Control* Find(DWORD handle) const;
  const std::map<DWORD, Control>& Controls() const { return m_controls; }
  size_t Exits() const { return m_exits; }
  // Loads in flight.
  size_t PendingLoads() const { return m_loads.size(); }

 private:
  struct Load {
    DWORD handle;
    std::u16string url;
  };

  std::optional<ServiceAnswer> OnCreate(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnGetHwnd(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnNavigate(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnLoadString(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnMsgToJs(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnDestroy(const ServiceRequest& request);
  std::optional<ServiceAnswer> OnExit(const ServiceRequest& request);
  static void OnLoaded(DWORD request, void* context);
  void Loaded(DWORD request);
  void Stop();
  Control* Live(DWORD handle);
  bool Trusted(const Control& control, const std::u16string& cmd) const;

  HostRpcChannel& m_channel;
  CallNavigateApi m_callNavigateApi = nullptr;
  BrowserEvent m_browserEvent = nullptr;
  std::string m_moduleHost;
  bool m_running = false;
  bool m_failLoads = false;
  bool m_withholdWindow = false;
  CreateReply m_createReply = CreateReply::Normal;
  std::vector<std::pair<DWORD, DWORD>> m_withheld;  // request id, handle
  std::map<DWORD, Control> m_controls;
  std::map<DWORD, Load> m_loads;  // by HTTP request
  DWORD m_nextHandle = 1;
  size_t m_exits = 0;
  bool m_classRegistered = false;
};

// Whether a module path is the browser server's: the system applications
// folder's "\pagehost\Bin\pagehost.dll".
bool IsBrowserServerModule(const std::u16string& path);

}  // namespace host
