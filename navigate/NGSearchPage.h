// The web search page of the navigation screen: a browser control of the
// platform's browser server (CWebktiCtrl) 1000 pixels wide under the search
// bar, loaded with the module web host's "/navigation/index.html" and a
// fragment with the login state, the account and the web ticket.
//
// The page starts the server when the user enters screen 4 and stops it 10 s
// after the user has left it (timer 5, cancelled by coming back); timer 1
// (300 ms) watches that the server still runs. The page's script calls the
// client through the control (OnJsCall); the client sends it "client_event"
// messages. What the script asks for is checked: ids are parsed numbers,
// installs and starts go through the platform's own requests, new windows
// open only web addresses.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "core/LXPlatformCallbacks.h"
#include "navigate/NavLocalApps.h"
#include "infohub/infohub.h"
#include "navigate/WebktiCtrl.h"
#include "uikit/LXWindow.h"
#include "winapi/types.h"

inline constexpr DWORD kSearchPageAppId = 200000111;
inline constexpr DWORD kAppStoreAppId = 200000006;
inline constexpr int kSearchPageWidth = 1000;
inline constexpr UINT kPollTimer = 1;
inline constexpr UINT kPollMs = 300;
inline constexpr UINT kShutdownTimer = 5;
inline constexpr UINT kShutdownMs = 10000;
inline constexpr char16_t kErrorPageUrl[] = u"127.0.0.1/err.html";

// The error page the client shows after a failed load; its close button
// calls "navigatesearch.Close".
extern const char16_t kPageErrorHtml[];

// The PNG of an icon with its alpha, in memory. The icon is drawn into a
// 32-bit top-down bitmap first, so every depth and row order of its own
// bitmaps comes out alike; an icon without alpha takes it from its mask.
// Nothing for an icon that cannot be drawn.
std::optional<std::vector<uint8_t>> EncodeIconPng(HICON icon);

class CNGSearchPage : public CWebktiCtrl::IWebCtrlObserver {
 public:
  class INGSearchPageObserver {
   public:
    virtual void OnQueryChanged(std::u16string text) = 0;
    // (shown, clear the search text)
    virtual void OnPageState(int shown, int clear) = 0;

   protected:
    ~INGSearchPageObserver() = default;
  };

  // The PNG of the shell icon of a path; the shell's 48-pixel icon unless a
  // test says otherwise.
  using IconPng = std::function<std::optional<std::vector<uint8_t>>(const std::u16string& path)>;

  explicit CNGSearchPage(NavLocalApps::StartMenuSearch search = {}, NavLocalApps::Launcher launcher = {},
                         IconPng iconPng = {});
  ~CNGSearchPage();
  CNGSearchPage(const CNGSearchPage&) = delete;
  CNGSearchPage& operator=(const CNGSearchPage&) = delete;

  bool Init(INGSearchPageObserver* observer);
  bool Uninit();
  bool BeginSearch(std::u16string keyword);
  bool SetQuery(std::u16string requiredWord, std::u16string resultId, int searchType);
  void Show(bool show);
  void MoveTo();
  void DestroyBrowser();
  HWND GetHwnd() const { return m_control.GetHwnd(); }
  bool IsServerRunning() const { return m_control.IsServerRunning(); }
  bool IsReady() const;

  // The window's place for a work area, and for the current one.
  static RECT PageRectFor(const RECT& work);
  static RECT PageRect();
  // "#appid=...&needlogin=...&uin=...&key=..." for the current login.
  static std::u16string BuildFragment();
  // The module web host's page address.
  static std::u16string PageUrl();

  bool Created() const { return m_created; }
  bool Creating() const { return m_creating; }
  bool PageReady() const { return m_pageReady; }
  const std::vector<uint32_t>& LocalAppIds() const { return m_localAppIds; }

  // The control's callbacks.
  void OnCreated() override;
  void OnJsCall(DWORD callId, LPCWSTR eventName, const char* json) override;
  void OnBrowserEvent(const char* json) override;

  // The platform's callbacks.
  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record, void* context);
  static void CALLBACK OnAppInstallCallback(DWORD appId, DWORD value, DWORD success, void* context);
  bool OnScreenSwitchBegin(int from, int to);
  bool OnScreenSwitchEnd(int from, int to);
  HRESULT OnTimer(UINT id);

 private:
  void CreateBrowser();
  void Navigate();
  void OnCallClientAPI(const char* json);
  void SendKeywordChange(const std::u16string& keyword);
  void SendRequireVexa(int type);
  void SendLocalApps();
  void SendIcons();
  void OnAppInstalled(DWORD appId, bool success);
  void Send(LPCWSTR name, const std::string& json);

  INGSearchPageObserver* m_observer = nullptr;
  bool m_serviceStarting = false;
  bool m_creating = false;
  bool m_created = false;
  bool m_pageReady = false;
  bool m_initialised = false;
  std::u16string m_query;
  std::u16string m_requiredWord;
  std::u16string m_resultId;
  NavLocalApps m_localApps;
  std::vector<uint32_t> m_localAppIds;
  IconPng m_iconPng;
  RECT m_rect{};
  CWebktiCtrl m_control{this};
  EventBus::HandlerId m_beginHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_endHandler = EventBus::kNoHandler;
  CZRTimerCallbackPtr<CNGSearchPage> m_timer{this};
  // Held from Init to the page's end; the page needs one to be set up.
  ATL::CComPtr<ILXPopupWin> m_popup;
};
