#include "ScreenQuery.h"

#include "atl/atlbase.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/window.h"

namespace host {

namespace {

ATL::CComPtr<ILXFrame> FindFrom(HWND first, std::u16string_view name) {
  for (HWND hwnd = first; hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (!IsWindowVisible(hwnd)) continue;
    if (ATL::CComPtr<ILXElement> root = sim::uikit::WindowElement(hwnd)) {
      ATL::CComQIPtr<ILXFrame> frame(sim::uikit::FindElement(root, name));
      RECT rect{};
      if (frame && SUCCEEDED(frame->GetScreenRect(&rect))) return ATL::CComPtr<ILXFrame>(frame.p);
    }
    if (ATL::CComPtr<ILXFrame> found = FindFrom(GetWindow(hwnd, GW_CHILD), name)) return found;
  }
  return nullptr;
}

}  // namespace

ATL::CComPtr<ILXFrame> FindElementOnScreen(std::u16string_view name) { return FindFrom(GetTopWindow(nullptr), name); }

bool FindOnScreen(std::u16string_view name, RECT* rect) {
  ATL::CComPtr<ILXFrame> frame = FindElementOnScreen(name);
  return frame && SUCCEEDED(frame->GetScreenRect(rect));
}

}  // namespace host
