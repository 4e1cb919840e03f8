/*
 * Passes each incoming browser call to whichever proxy is current at that moment and hands back
 * its answer; with no current proxy the call ends here with false.
 */
#include "navigate/WebSearchPage.h"

#include "navigate/WebktiCtrl.h"

namespace WebSearchPage {

bool HasCurrentControl() { return CWebktiCtrl::Current() != nullptr; }

bool CallNavigateAPI(DWORD browserHandle, DWORD callId, LPCWSTR eventName, const char* json) {
  CWebktiCtrl* control = CWebktiCtrl::Current();
  return control && control->CallNavigateAPI(browserHandle, callId, eventName, json);
}

bool OnBrowserEvent(DWORD browserHandle, const char* json) {
  CWebktiCtrl* control = CWebktiCtrl::Current();
  return control && control->OnBrowserEvent(browserHandle, json);
}

}  // namespace WebSearchPage
