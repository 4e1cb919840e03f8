// The desktop API that the host calls by name, and the process-wide values
// that belong to it. Every export runs on the host's UI thread, returns when
// its work is done and reports no error: a part that does not exist (yet)
// makes the request do nothing and answer the fixed value given here.
#pragma once

#include "core/DesktopNotifyMgr.h"
#include "core/Export.h"
#include "hostrpc/RpcChannel.h"
#include "winapi/types.h"

// Hands the host's RPC channel to the library. The library neither adds nor
// releases a reference on it.
PANDREL_EXPORT void ODStartupService(RpcChannel* channel);
// Takes the channel back: every event handler and reply callback of the
// library is removed from it first, then every sender gives up.
PANDREL_EXPORT void ODStopService();

// The host's channel, or null before ODStartupService and after
// ODStopService. Senders read it at the moment they send and give up quietly
// while it is null; never keep the pointer beyond one send.
RpcChannel* GetRpcChannel();

// ---- the desktop's life

// Brings the desktop up (DesktopLifecycle::Startup); always true. Once per
// process; a second call without ODExitDesktopMgr is not supported.
PANDREL_EXPORT bool ODInitDesktopMgr();
// Takes it down before the host unloads the library; the application
// positions' answer on closing.
PANDREL_EXPORT BOOL ODExitDesktopMgr();
// Shows the platform's screens (minimising the Windows desktop's windows):
// the current key when a screen was shown already, else the switch's result;
// 0 while the frame has no screen manager.
PANDREL_EXPORT int ODOpenOrvixScreen();

// ---- pages and wallpapers

// The screen id of the current screen; -1 while the frame has no screen
// manager or the current key belongs to no screen.
PANDREL_EXPORT int ODGetDesktopPage();
// Switches to the screen with that id; 0 while there is no screen manager.
PANDREL_EXPORT int ODSetDesktopPage(int screenId);
// Both ignore their argument and do nothing.
PANDREL_EXPORT void ODAddNativeApp(void* ignored);
PANDREL_EXPORT bool ODSetOrvixBkg(void* ignored);
// The wallpaper addin's setter with the five values; 0 while there is no
// wallpaper addin.
PANDREL_EXPORT int SetWallPaper(int count, BSTR* paths, int interval, int mode, bool flag);
// 1 when the wallpaper history's stored picture list was applied again, else 0.
PANDREL_EXPORT int RevertWallPaper();

// ---- the browser server's calls to the web search page

// Handed to the search page's browser control while one exists, else dropped.
PANDREL_EXPORT void ODCallNavigateAPI(DWORD browserHandle, DWORD callId, LPCWSTR eventName, const char* json);
PANDREL_EXPORT void ODOnBrowserEvent(DWORD browserHandle, const char* json);

// ---- the host's command line

// The text of the last ODSetCommandLine (zero-terminated; empty before the
// first, never null), valid until the next ODSetCommandLine.
PANDREL_EXPORT LPCWSTR ODGetCommandLine();
// Keeps a copy of the text (null is an empty text) and fires event 0x60001,
// also when the text did not change.
PANDREL_EXPORT void ODSetCommandLine(LPCWSTR text);

// ---- the host's widgets

// False for a null rect; otherwise the widget's place (WidgetRectMgr).
PANDREL_EXPORT bool ODGetWidgetRect(int widgetId, int width, int height, RECT* rect);
PANDREL_EXPORT void ODSetWidgetRect(int widgetId, RECT rect);
PANDREL_EXPORT POINT ODAdjustWidgetInScreen(int x, int y, int width, int height);

// ---- the host's desktop-change callbacks (DesktopNotifyMgr)

// Always true; a null callback or user data registers or removes nothing.
PANDREL_EXPORT bool ODAddDesktopChangeCallBack(ODDesktopChangeCallback callback, void* userData);
PANDREL_EXPORT bool ODDelDesktopChangeCallBack(ODDesktopChangeCallback callback, void* userData);

// ---- the settings centre

// Fires event 201 with the page name's pointer (null allowed): the settings
// centre opens on that page ("config_page_general", "config_page_msg"), or
// keeps its page for null.
PANDREL_EXPORT void ODShowConfigCenter(LPCWSTR pageName);
