#include "ScreenQuery.h"

#include "atl/atlbase.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/window.h"

namespace host {

namespace {

bool FindFrom(HWND first, std::u16string_view name, RECT* rect) {
  for (HWND hwnd = first; hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (!IsWindowVisible(hwnd)) continue;
    if (ATL::CComPtr<ILXElement> root = sim::uikit::WindowElement(hwnd)) {
      ATL::CComQIPtr<ILXFrame> frame(sim::uikit::FindElement(root, name));
      if (frame && SUCCEEDED(frame->GetScreenRect(rect))) return true;
    }
    if (FindFrom(GetWindow(hwnd, GW_CHILD), name, rect)) return true;
  }
  return false;
}

}  // namespace

bool FindOnScreen(std::u16string_view name, RECT* rect) { return FindFrom(GetTopWindow(nullptr), name, rect); }

}  // namespace host
