// SHAppBarMessage for the one bar of the simulated desktop, the taskbar.
#include "desktop_shell.h"
#include "winapi/appbar.h"
#include "winapi/window.h"

using winapi::detail::DesktopShell;

UINT_PTR WINAPI SHAppBarMessage(DWORD message, PAPPBARDATA data) {
  if (data == nullptr || data->cbSize < sizeof(APPBARDATA)) return 0;
  HWND taskbar = winapi::detail::LiveTaskbar();
  const auto settings = DesktopShell::Instance().Settings().taskbar;
  switch (message) {
    case ABM_GETSTATE:
      if (taskbar == nullptr) return 0;
      return ABS_ALWAYSONTOP | (settings.autoHide ? ABS_AUTOHIDE : 0);
    case ABM_GETTASKBARPOS: {
      const auto rect = winapi::detail::TaskbarWindowRect();
      if (!rect) return FALSE;
      data->hWnd = taskbar;
      data->uEdge = static_cast<UINT>(settings.edge);
      data->rc = *rect;
      return TRUE;
    }
    case ABM_SETSTATE: {
      auto changed = settings;
      changed.autoHide = (data->lParam & ABS_AUTOHIDE) != 0;
      if (changed.autoHide != settings.autoHide) sim::desktop::SetTaskbar(changed);
      return TRUE;
    }
    case ABM_GETAUTOHIDEBAR:
      return reinterpret_cast<UINT_PTR>(
          taskbar != nullptr && settings.autoHide && data->uEdge == static_cast<UINT>(settings.edge) ? taskbar
                                                                                                      : nullptr);
    default:
      return FALSE;
  }
}
