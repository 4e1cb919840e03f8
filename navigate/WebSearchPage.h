// How the browser server's calls reach the web search page. While the
// navigation screen's search page exists, its browser-control proxy
// (CWebktiCtrl) is the current control and takes the calls; otherwise they
// are dropped.
//
// UI thread only.
#pragma once

#include "winapi/types.h"

namespace WebSearchPage {

// Whether a search page's browser control exists.
bool HasCurrentControl();

// The page's script called the client: call id (opaque), event name (wide),
// JSON (UTF-8). False when there is no current control.
bool CallNavigateAPI(DWORD browserHandle, DWORD callId, LPCWSTR eventName, const char* json);
// The browser reported an event (UTF-8 JSON). False when there is no current
// control.
bool OnBrowserEvent(DWORD browserHandle, const char* json);

}  // namespace WebSearchPage
