#include "core/ExportedApi.h"

#include <string>

#include "core/DesktopLifecycle.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/RpcSend.h"
#include "core/WidgetRectMgr.h"
#include "frame/DesktopFacade.h"
#include "navigate/WebSearchPage.h"

namespace {

RpcChannel* g_rpcChannel = nullptr;

// The host's command-line text, a copy of what it handed over last.
std::u16string& CommandLineText() {
  static std::u16string text;
  return text;
}

}  // namespace

RpcChannel* GetRpcChannel() { return g_rpcChannel; }

PANDREL_EXPORT void ODStartupService(RpcChannel* channel) { g_rpcChannel = channel; }

PANDREL_EXPORT void ODStopService() {
  // Nothing of the library may stay in the channel's maps once the host may
  // unload it.
  ReleaseRpcChannelObjects(g_rpcChannel);
  g_rpcChannel = nullptr;
}

PANDREL_EXPORT bool ODInitDesktopMgr() { return DesktopLifecycle::Startup(); }

PANDREL_EXPORT BOOL ODExitDesktopMgr() { return DesktopLifecycle::Shutdown(); }

PANDREL_EXPORT int ODOpenOrvixScreen() { return Desk_ShowOrvixScreens(); }

PANDREL_EXPORT int ODGetDesktopPage() { return Desk_GetScreenId(Desk_GetCurrentScreen()); }

PANDREL_EXPORT int ODSetDesktopPage(int screenId) { return Desk_SwitchToScreenId(screenId); }

PANDREL_EXPORT void ODAddNativeApp(void*) {}

PANDREL_EXPORT bool ODSetOrvixBkg(void*) { return true; }

PANDREL_EXPORT int SetWallPaper(int count, BSTR* paths, int interval, int mode, bool flag) {
  return Desk_SetWallPaperByAddin(count, paths, interval, mode, flag);
}

PANDREL_EXPORT int RevertWallPaper() { return Desk_RevertWallPaper(); }

PANDREL_EXPORT void ODCallNavigateAPI(DWORD browserHandle, DWORD callId, LPCWSTR eventName, const char* json) {
  (void)WebSearchPage::CallNavigateAPI(browserHandle, callId, eventName, json);
}

PANDREL_EXPORT void ODOnBrowserEvent(DWORD browserHandle, const char* json) {
  (void)WebSearchPage::OnBrowserEvent(browserHandle, json);
}

PANDREL_EXPORT LPCWSTR ODGetCommandLine() { return CommandLineText().c_str(); }

PANDREL_EXPORT void ODSetCommandLine(LPCWSTR text) {
  CommandLineText() = text ? text : u"";
  FireEventNoArgs(EventId::kCommandLineSet);
}

PANDREL_EXPORT bool ODGetWidgetRect(int widgetId, int width, int height, RECT* rect) {
  return Singlton<WidgetRectMgr>::Instance()->GetWidgetRect(widgetId, width, height, rect);
}

PANDREL_EXPORT void ODSetWidgetRect(int widgetId, RECT rect) {
  Singlton<WidgetRectMgr>::Instance()->SetWidgetRect(widgetId, rect);
}

PANDREL_EXPORT POINT ODAdjustWidgetInScreen(int x, int y, int width, int height) {
  return Singlton<WidgetRectMgr>::Instance()->AdjustRectInScreen(x, y, width, height);
}

PANDREL_EXPORT bool ODAddDesktopChangeCallBack(ODDesktopChangeCallback callback, void* userData) {
  Singlton<DesktopNotifyMgr>::Instance()->AddCallback(callback, userData);
  return true;
}

PANDREL_EXPORT bool ODDelDesktopChangeCallBack(ODDesktopChangeCallback callback, void* userData) {
  Singlton<DesktopNotifyMgr>::Instance()->DelCallback(callback, userData);
  return true;
}

PANDREL_EXPORT void ODShowConfigCenter(LPCWSTR pageName) {
  // The page name travels as a pointer, valid during the synchronous fire.
  FireEventOne<LPCWSTR>(EventId::kOpenConfigCenter, pageName);
}
