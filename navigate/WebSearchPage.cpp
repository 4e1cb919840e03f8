#include "navigate/WebSearchPage.h"

namespace WebSearchPage {

bool HasCurrentControl() { return false; }

bool CallNavigateAPI(DWORD, DWORD, LPCWSTR, const char*) { return HasCurrentControl(); }

bool OnBrowserEvent(DWORD, const char*) { return HasCurrentControl(); }

}  // namespace WebSearchPage
