// Geometry, z-order, visibility, enabled state, activation and focus.
#include <algorithm>

#include "winapi/error.h"
#include "winapi/thread.h"
#include "winapi/window.h"
#include "window_internal.h"
#include "window_table.h"

using winapi::detail::DropActivation;
using winapi::detail::NotifyWindow;
using winapi::detail::Window;
using winapi::detail::WindowRole;
using winapi::detail::WindowTable;

namespace {

WindowTable& Table() { return WindowTable::Instance(); }

template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

bool IsTopLevel(const Window& w) {
  return w.role == WindowRole::Normal && w.parent == WindowTable::Instance().Desktop();
}

// The client size of a window's parent, for a maximized window.
RECT MaximizedRect(HWND hwnd) {
  WindowTable& table = Table();
  auto parent = table.Read(hwnd, [](const Window& w) { return w.parent; });
  if (!parent || *parent == table.Desktop()) return table.DesktopRect();
  auto rect = table.Read(*parent, [](const Window& w) { return w.rect; });
  if (!rect) return table.DesktopRect();
  return RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
}

enum class ShowKind { Hide, Show, Minimize, Maximize, Restore };

struct ShowCommand {
  ShowKind kind;
  bool activate;
};

std::optional<ShowCommand> ParseShowCommand(int command) {
  switch (command) {
    case SW_HIDE:
      return ShowCommand{ShowKind::Hide, false};
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      return ShowCommand{ShowKind::Restore, true};
    case SW_SHOWNOACTIVATE:
      return ShowCommand{ShowKind::Restore, false};
    case SW_SHOWMINIMIZED:
      return ShowCommand{ShowKind::Minimize, true};
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return ShowCommand{ShowKind::Minimize, false};
    case SW_SHOWMAXIMIZED:
      return ShowCommand{ShowKind::Maximize, true};
    case SW_SHOW:
      return ShowCommand{ShowKind::Show, true};
    case SW_SHOWNA:
      return ShowCommand{ShowKind::Show, false};
    default:
      return std::nullopt;
  }
}

// Whether a window may become the active one: a visible top-level window
// that does not refuse activation.
bool CanActivate(HWND hwnd) {
  auto ok = Table().Read(hwnd, [](const Window& w) {
    return IsTopLevel(w) && (w.style & WS_VISIBLE) && !(w.exStyle & WS_EX_NOACTIVATE);
  });
  return ok && *ok;
}

// Makes a top-level window the active (and foreground) one, null for none,
// with WM_ACTIVATE to the old and the new one. No z-order change.
void ActivateWindow(HWND hwnd) {
  const HWND previous = Table().ExchangeActive(hwnd);
  if (previous == hwnd) return;
  if (previous != nullptr && Table().Contains(previous)) {
    NotifyWindow(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous) ? 1 : 0),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd != nullptr) {
    // Its default handling gives it the focus.
    NotifyWindow(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
                 reinterpret_cast<LPARAM>(previous));
  } else {
    SetFocus(nullptr);
  }
}

}  // namespace

namespace winapi::detail {

void DropActivation(HWND hwnd) {
  WindowTable& table = Table();
  const HWND focus = table.Focus();
  if (focus != nullptr && (focus == hwnd || table.IsDescendant(hwnd, focus))) SetFocus(nullptr);
  const HWND active = table.Active();
  if (active != nullptr && (active == hwnd || table.IsDescendant(hwnd, active))) {
    ActivateWindow(nullptr);
  }
}

}  // namespace winapi::detail

namespace {

// SetWindowPos; with stateChanged (a minimize, maximize or restore) the
// WM_WINDOWPOSCHANGED reports the size even when it did not change, so that
// WM_SIZE tells the new state.
BOOL SetWindowPosition(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                       bool stateChanged) {
  WindowTable& table = Table();
  struct Before {
    WindowRole role;
    RECT rect;
  };
  auto before = table.Read(hwnd, [](const Window& w) { return Before{w.role, w.rect}; });
  if (!before) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (before->role != WindowRole::Normal) return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);

  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    pos.x = before->rect.left;
    pos.y = before->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = before->rect.right - before->rect.left;
    pos.cy = before->rect.bottom - before->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The procedure may change the position, size and flags.
    SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  }
  const UINT f = pos.flags;

  bool moved = false;
  bool sized = false;
  bool shown = false;
  bool hidden = false;
  RECT now{};
  const bool found = table.Update(hwnd, [&](Window& w) {
    RECT r = w.rect;
    const int nx = (f & SWP_NOMOVE) ? r.left : pos.x;
    const int ny = (f & SWP_NOMOVE) ? r.top : pos.y;
    const int ncx = (f & SWP_NOSIZE) ? r.right - r.left : std::max(pos.cx, 0);
    const int ncy = (f & SWP_NOSIZE) ? r.bottom - r.top : std::max(pos.cy, 0);
    moved = nx != r.left || ny != r.top;
    sized = ncx != r.right - r.left || ncy != r.bottom - r.top;
    w.rect = RECT{nx, ny, nx + ncx, ny + ncy};
    if (!(w.style & (WS_MAXIMIZE | WS_MINIMIZE))) w.normalRect = w.rect;
    if ((f & SWP_SHOWWINDOW) && !(w.style & WS_VISIBLE)) {
      w.style |= WS_VISIBLE;
      shown = true;
    } else if ((f & SWP_HIDEWINDOW) && (w.style & WS_VISIBLE)) {
      w.style &= ~static_cast<DWORD>(WS_VISIBLE);
      hidden = true;
    }
    now = w.rect;
  });
  if (!found) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);  // destroyed meanwhile

  const bool restacked =
      !(f & SWP_NOZORDER) && table.SetZOrder(hwnd, pos.hwndInsertAfter, !(f & SWP_NOOWNERZORDER));
  if (hidden) DropActivation(hwnd);

  // WM_WINDOWPOSCHANGED says what did not change, as on Windows.
  WINDOWPOS changed{hwnd,
                    pos.hwndInsertAfter,
                    now.left,
                    now.top,
                    now.right - now.left,
                    now.bottom - now.top,
                    f & ~static_cast<UINT>(SWP_SHOWWINDOW | SWP_HIDEWINDOW)};
  if (!moved) changed.flags |= SWP_NOMOVE;
  if (sized || stateChanged) {
    changed.flags &= ~static_cast<UINT>(SWP_NOSIZE);
  } else {
    changed.flags |= SWP_NOSIZE;
  }
  if (!restacked) changed.flags |= SWP_NOZORDER;
  if (shown) changed.flags |= SWP_SHOWWINDOW;
  if (hidden) changed.flags |= SWP_HIDEWINDOW;
  if (moved || sized || stateChanged || restacked || shown || hidden || (f & SWP_FRAMECHANGED)) {
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
  }
  if (!(f & SWP_NOACTIVATE) && CanActivate(hwnd)) ActivateWindow(hwnd);
  return TRUE;
}

}  // namespace

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  auto screen = Table().ScreenRect(hwnd);
  if (!screen) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  *rect = *screen;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  auto r = Table().Read(hwnd, [](const Window& w) { return w.rect; });
  if (!r) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  *rect = RECT{0, 0, r->right - r->left, r->bottom - r->top};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  if (point == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  auto origin = Table().ClientOrigin(hwnd);
  if (!origin) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  point->x += origin->x;
  point->y += origin->y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  if (point == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  auto origin = Table().ClientOrigin(hwnd);
  if (!origin) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  point->x -= origin->x;
  point->y -= origin->y;
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPosition(hwnd, insertAfter, x, y, cx, cy, flags, false);
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPosition(hwnd, nullptr, x, y, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW), false);
}

BOOL WINAPI BringWindowToTop(HWND hwnd) {
  return SetWindowPosition(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE, false);
}

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  struct State {
    WindowRole role;
    DWORD style;
    RECT normalRect;
    bool topLevel;
  };
  auto state = Table().Read(hwnd, [](const Window& w) {
    return State{w.role, w.style, w.normalRect, IsTopLevel(w)};
  });
  if (!state) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (state->role != WindowRole::Normal) return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);
  const auto parsed = ParseShowCommand(command);
  if (!parsed) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const bool wasVisible = state->style & WS_VISIBLE;

  if (parsed->kind == ShowKind::Hide) {
    if (!wasVisible) return FALSE;
    SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPosition(hwnd, nullptr, 0, 0, 0, 0,
                      SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
                      false);
    return TRUE;
  }

  // The minimized and maximized states, and the rectangle that goes with them.
  const DWORD stateBits = WS_MINIMIZE | WS_MAXIMIZE;
  DWORD newState = state->style & stateBits;
  std::optional<RECT> newRect;
  switch (parsed->kind) {
    case ShowKind::Minimize:
      newState = WS_MINIMIZE;
      break;
    case ShowKind::Maximize:
      newState = WS_MAXIMIZE;
      newRect = MaximizedRect(hwnd);
      break;
    case ShowKind::Restore:
      if (newState & WS_MAXIMIZE) newRect = state->normalRect;
      newState = 0;
      break;
    default:
      break;
  }
  const bool stateChanged = newState != (state->style & stateBits);
  if (stateChanged) {
    Table().Update(hwnd, [&](Window& w) { w.style = (w.style & ~stateBits) | newState; });
  }
  const bool activate = parsed->activate && state->topLevel && newState != WS_MINIMIZE;

  if (!wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  UINT flags = SWP_SHOWWINDOW;
  if (!newRect) flags |= SWP_NOMOVE | SWP_NOSIZE;
  if (!activate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  const RECT r = newRect.value_or(RECT{});
  SetWindowPosition(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, flags,
                    stateChanged);
  if (newState == WS_MINIMIZE) DropActivation(hwnd);
  return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) { return Table().IsVisible(hwnd) ? TRUE : FALSE; }

BOOL WINAPI IsIconic(HWND hwnd) {
  auto style = Table().Read(hwnd, [](const Window& w) { return w.style; });
  return style && (*style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  auto style = Table().Read(hwnd, [](const Window& w) { return w.style; });
  return style && (*style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  auto style = Table().Read(hwnd, [](const Window& w) { return w.style; });
  return style && !(*style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false;
  bool changed = false;
  const bool found = Table().Update(hwnd, [&](Window& w) {
    wasDisabled = w.style & WS_DISABLED;
    changed = wasDisabled == static_cast<bool>(enable);
    if (enable) {
      w.style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      w.style |= WS_DISABLED;
    }
  });
  if (!found) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (changed) {
    if (!enable) {
      // A disabled window cannot keep the focus.
      const HWND focus = Table().Focus();
      if (focus != nullptr && (focus == hwnd || Table().IsDescendant(hwnd, focus))) {
        SetFocus(nullptr);
      }
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

HWND WINAPI GetForegroundWindow() { return Table().Active(); }

HWND WINAPI GetActiveWindow() { return Table().Active(); }

HWND WINAPI SetActiveWindow(HWND hwnd) {
  const HWND previous = Table().Active();
  if (hwnd == nullptr) {
    ActivateWindow(nullptr);
    return previous;
  }
  const HWND root = Table().Root(hwnd);
  if (root == nullptr) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  auto topLevel = Table().Read(root, [](const Window& w) { return IsTopLevel(w); });
  if (!topLevel || !*topLevel) return Fail<HWND>(ERROR_INVALID_PARAMETER, nullptr);
  // Activation brings the window to the top of its band.
  SetWindowPosition(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE, false);
  ActivateWindow(root);
  return previous;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  if (!Table().Contains(hwnd)) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  (void)SetActiveWindow(hwnd);
  return Table().Active() == Table().Root(hwnd) ? TRUE : FALSE;
}

HWND WINAPI GetFocus() { return Table().Focus(); }

HWND WINAPI SetFocus(HWND hwnd) {
  WindowTable& table = Table();
  // What the caller gets back: the focus before this call, even when the
  // activation below passed it through the top-level window first.
  const HWND before = table.Focus();
  if (hwnd != nullptr) {
    auto role = table.Read(hwnd, [](const Window& w) { return w.role; });
    if (!role) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    if (*role != WindowRole::Normal) return Fail<HWND>(ERROR_ACCESS_DENIED, nullptr);
    const HWND root = table.Root(hwnd);
    if (root != table.Active() && CanActivate(root)) {
      SetWindowPosition(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE,
                        false);
      ActivateWindow(root);
    }
  }
  const HWND previous = table.ExchangeFocus(hwnd);
  if (previous == hwnd) return before;
  if (previous != nullptr && table.Contains(previous)) {
    NotifyWindow(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  if (hwnd != nullptr) NotifyWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return before;
}
