// Classes, creation and destruction, the default procedure, lookup and
// window data.
#include "winapi/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "message_queue.h"
#include "winapi/error.h"
#include "winapi/thread.h"
#include "window_atoms.h"
#include "window_internal.h"
#include "winapi/window_sim.h"
#include "window_table.h"
#include "winapi/window_sim.h"

using winapi::detail::AtomTable;
using winapi::detail::EqualNoCase;
using winapi::detail::FoldCase;
using winapi::detail::NameFromArg;
using winapi::detail::Placement;
using winapi::detail::QueueRegistry;
using winapi::detail::Window;
using winapi::detail::WindowClass;
using winapi::detail::WindowRole;
using winapi::detail::WindowTable;

namespace {

constexpr size_t kMaxClassName = 256;
constexpr int kMaxExtraBytes = 40000;

WindowTable& Table() { return WindowTable::Instance(); }

template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

ATOM RegisterClassFrom(const WNDCLASSEXW& wcx) {
  auto name = NameFromArg(wcx.lpszClassName);
  if (!name || name->empty() || name->size() >= kMaxClassName) {
    return Fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  }
  if (wcx.cbClsExtra < 0 || wcx.cbWndExtra < 0 || wcx.cbClsExtra > kMaxExtraBytes ||
      wcx.cbWndExtra > kMaxExtraBytes) {
    return Fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  }
  WindowClass windowClass;
  windowClass.name = std::move(*name);
  windowClass.style = wcx.style;
  windowClass.proc = wcx.lpfnWndProc;
  windowClass.classExtra = wcx.cbClsExtra;
  windowClass.windowExtra = wcx.cbWndExtra;
  windowClass.instance = wcx.hInstance;
  windowClass.icon = wcx.hIcon;
  windowClass.smallIcon = wcx.hIconSm;
  windowClass.cursor = wcx.hCursor;
  windowClass.background = wcx.hbrBackground;
  if (wcx.lpszMenuName != nullptr) {
    if (IS_INTRESOURCE(wcx.lpszMenuName)) {
      windowClass.menuResource = wcx.lpszMenuName;
    } else {
      windowClass.menuName = std::u16string(wcx.lpszMenuName);
    }
  }
  ATOM atom = 0;
  if (DWORD error = Table().RegisterClass(std::move(windowClass), &atom)) {
    return Fail<ATOM>(error, 0);
  }
  return atom;
}

std::shared_ptr<const WindowClass> ClassFromArg(LPCWSTR className, HINSTANCE instance) {
  auto name = NameFromArg(className);
  if (!name) return nullptr;
  return Table().FindClass(*name, instance);
}

std::u16string PropKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    if (auto text = NameFromArg(name)) return FoldCase(*text);
    const std::string number = std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return u"#" + std::u16string(number.begin(), number.end());
  }
  return FoldCase(name);
}

// The window and its children get WM_DESTROY, each before its children (all
// of them still exist while it handles it).
void SendDestroy(HWND hwnd) {
  if (!Table().Contains(hwnd)) return;
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : Table().Children(hwnd)) {
    Table().Update(child, [](Window& w) { w.destroying = true; });
    SendDestroy(child);
  }
}

// Then WM_NCDESTROY, each after its children, and the window is gone.
void FreeWindow(HWND hwnd) {
  for (HWND child : Table().Children(hwnd)) FreeWindow(child);
  auto thread = Table().Read(hwnd, [](const Window& w) { return w.threadId; });
  if (!thread) return;
  if (auto queue = QueueRegistry::Instance().Find(*thread)) queue->KillWindowTimers(hwnd);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  Table().Remove(hwnd);
}

bool NameMatches(const Window& w, const std::optional<std::u16string>& className,
                 LPCWSTR windowName) {
  if (className && !EqualNoCase(w.windowClass->name, *className)) return false;
  if (windowName != nullptr && !EqualNoCase(w.text, windowName)) return false;
  return true;
}

std::optional<LONG_PTR> ReadExtra(const Window& w, int index, size_t size) {
  if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) return std::nullopt;
  if (size == sizeof(LONG_PTR)) {
    LONG_PTR value;
    std::memcpy(&value, w.extra.data() + index, size);
    return value;
  }
  LONG value;
  std::memcpy(&value, w.extra.data() + index, size);
  return value;
}

bool IsPointerIndex(int index) {
  return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT;
}

// GetWindowLongPtrW and GetWindowLongW; size is the width of the extra bytes read.
LONG_PTR GetWindowData(HWND hwnd, int index, size_t size) {
  DWORD error = 0;
  auto value = Table().Read(hwnd, [&](const Window& w) -> LONG_PTR {
    switch (index) {
      case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w.proc);
      case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w.instance);
      case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w.style & WS_CHILD) ? w.parent : w.owner);
      case GWLP_ID:
        return w.id;
      case GWL_STYLE:
        return static_cast<LONG_PTR>(w.style);
      case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w.exStyle);
      case GWLP_USERDATA:
        return w.userData;
      default:
        if (auto extra = ReadExtra(w, index, size)) return *extra;
        error = ERROR_INVALID_INDEX;
        return 0;
    }
  });
  if (!value) return Fail<LONG_PTR>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (error != 0) return Fail<LONG_PTR>(error, 0);
  return *value;
}

LONG_PTR SetWindowData(HWND hwnd, int index, LONG_PTR value, size_t size) {
  // An owner is the top-level window of what was given, as on creation.
  HWND newOwner = nullptr;
  if (index == GWLP_HWNDPARENT && value != 0) {
    newOwner = Table().Root(reinterpret_cast<HWND>(value));
    if (newOwner == nullptr) return Fail<LONG_PTR>(ERROR_INVALID_WINDOW_HANDLE, 0);
  }
  DWORD error = 0;
  LONG_PTR previous = 0;
  const bool found = Table().Update(hwnd, [&](Window& w) {
    if (w.role != WindowRole::Normal) {
      error = ERROR_ACCESS_DENIED;
      return;
    }
    switch (index) {
      case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(w.proc);
        w.proc = reinterpret_cast<WNDPROC>(value);
        return;
      case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w.instance);
        w.instance = reinterpret_cast<HINSTANCE>(value);
        return;
      case GWLP_HWNDPARENT:
        previous = reinterpret_cast<LONG_PTR>((w.style & WS_CHILD) ? w.parent : w.owner);
        if (!(w.style & WS_CHILD) && newOwner != w.handle) w.owner = newOwner;
        return;
      case GWLP_ID:
        previous = w.id;
        w.id = value;
        return;
      case GWL_STYLE:
        previous = static_cast<LONG_PTR>(w.style);
        w.style = static_cast<DWORD>(value);
        return;
      case GWL_EXSTYLE:
        // Topmost is a z-order matter: only SetWindowPos changes it.
        previous = static_cast<LONG_PTR>(w.exStyle);
        w.exStyle = (static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_EX_TOPMOST)) |
                    (w.exStyle & WS_EX_TOPMOST);
        return;
      case GWLP_USERDATA:
        previous = w.userData;
        w.userData = value;
        return;
      default:
        if (auto old = ReadExtra(w, index, size)) {
          previous = *old;
          if (size == sizeof(LONG_PTR)) {
            std::memcpy(w.extra.data() + index, &value, size);
          } else {
            auto narrow = static_cast<LONG>(value);
            std::memcpy(w.extra.data() + index, &narrow, size);
          }
        } else {
          error = ERROR_INVALID_INDEX;
        }
        return;
    }
  });
  if (!found) return Fail<LONG_PTR>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (error != 0) return Fail<LONG_PTR>(error, 0);
  return previous;
}

}  // namespace

namespace winapi::detail {

std::optional<DWORD> WindowThread(HWND hwnd) {
  return WindowTable::Instance().Read(hwnd, [](const Window& w) { return w.threadId; });
}

void NotifyWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto thread = WindowThread(hwnd);
  if (!thread) return;
  if (*thread == 0 || *thread == GetCurrentThreadId()) {
    SendMessageW(hwnd, message, wParam, lParam);
  } else {
    (void)SendNotifyMessageW(hwnd, message, wParam, lParam);
  }
}

int CopyTextOut(std::u16string_view text, LPWSTR buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  const size_t count = std::min(text.size(), static_cast<size_t>(maxCount - 1));
  std::copy_n(text.data(), count, buffer);
  buffer[count] = u'\0';
  return static_cast<int>(count);
}

}  // namespace winapi::detail

using winapi::detail::CopyTextOut;
using winapi::detail::WindowThread;

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wcx) {
  if (wcx == nullptr || wcx->cbSize != sizeof(WNDCLASSEXW)) {
    return Fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  }
  return RegisterClassFrom(*wcx);
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) return Fail<ATOM>(ERROR_INVALID_PARAMETER, 0);
  WNDCLASSEXW wcx{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                  wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                  wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassFrom(wcx);
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  auto name = NameFromArg(className);
  if (!name) return Fail<BOOL>(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
  if (DWORD error = Table().UnregisterClass(*name, instance)) return Fail<BOOL>(error, FALSE);
  return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wcx) {
  if (wcx == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  auto windowClass = ClassFromArg(className, instance);
  if (!windowClass) return Fail<BOOL>(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
  wcx->cbSize = sizeof(WNDCLASSEXW);
  wcx->style = windowClass->style;
  wcx->lpfnWndProc = windowClass->proc;
  wcx->cbClsExtra = windowClass->classExtra;
  wcx->cbWndExtra = windowClass->windowExtra;
  wcx->hInstance = windowClass->instance;
  wcx->hIcon = windowClass->icon;
  wcx->hCursor = windowClass->cursor;
  wcx->hbrBackground = windowClass->background;
  // Both names point into the class or at the caller's own text, as on Windows:
  // valid while the class stays registered.
  wcx->lpszMenuName =
      windowClass->menuName ? windowClass->menuName->c_str() : windowClass->menuResource;
  wcx->lpszClassName = className;
  wcx->hIconSm = windowClass->smallIcon;
  return windowClass->atom;
}

BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc) {
  if (wc == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  WNDCLASSEXW wcx{};
  const BOOL atom = GetClassInfoExW(instance, className, &wcx);
  if (!atom) return FALSE;
  *wc =
      WNDCLASSW{wcx.style, wcx.lpfnWndProc, wcx.cbClsExtra,    wcx.cbWndExtra,   wcx.hInstance,
                wcx.hIcon, wcx.hCursor,     wcx.hbrBackground, wcx.lpszMenuName, wcx.lpszClassName};
  return atom;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
  auto name = Table().Read(hwnd, [](const Window& w) { return w.windowClass->name; });
  if (!name) return Fail<int>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (className == nullptr || maxCount <= 0) return Fail<int>(ERROR_INSUFFICIENT_BUFFER, 0);
  return CopyTextOut(*name, className, maxCount);
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  auto windowClass = ClassFromArg(className, instance);
  if (!windowClass) return Fail<HWND>(ERROR_CANNOT_FIND_WND_CLASS, nullptr);

  WindowTable& table = Table();
  Window window;
  bool messageOnly = false;
  if (parent == HWND_MESSAGE) {
    window.parent = table.MessageRoot();
    messageOnly = true;
  } else if (style & WS_CHILD) {
    if (parent == nullptr) return Fail<HWND>(ERROR_TLW_WITH_WSCHILD, nullptr);
    if (!table.Contains(parent)) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    window.parent = parent;
  } else {
    // A parent given to a window that is not a child is its owner: the
    // top-level window of what was given.
    window.parent = table.Desktop();
    if (parent != nullptr && parent != table.Desktop()) {
      if (!table.Contains(parent)) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
      window.owner = table.Root(parent);
    }
  }
  const bool topLevel = window.parent == table.Desktop();

  if (x == CW_USEDEFAULT) {
    x = 0;
    y = 0;
  }
  if (width == CW_USEDEFAULT) {
    if (topLevel && !(style & WS_POPUP)) {
      const RECT desktop = table.DesktopRect();
      width = (desktop.right - desktop.left) * 3 / 4;
      height = (desktop.bottom - desktop.top) * 3 / 4;
    } else {
      width = 0;
      height = 0;
    }
  }
  width = std::max(width, 0);
  height = std::max(height, 0);

  window.windowClass = windowClass;
  window.proc = windowClass->proc;
  window.threadId = GetCurrentThreadId();
  // Shown at the end, with the messages of ShowWindow.
  window.style = style & ~static_cast<DWORD>(WS_VISIBLE);
  window.exStyle = exStyle;
  window.rect = RECT{x, y, x + width, y + height};
  window.normalRect = window.rect;
  window.instance = instance;
  window.id = reinterpret_cast<LONG_PTR>(menu);
  window.extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
  const HWND owner = window.owner;
  const HWND realParent = window.parent;

  (void)QueueRegistry::Instance().Current();  // the thread's queue, before its first message
  const HWND hwnd = table.Insert(std::move(window), topLevel ? Placement::Top : Placement::Bottom);
  if (hwnd == nullptr) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);

  CREATESTRUCTW cs{param,
                   instance,
                   menu,
                   (style & WS_CHILD) ? realParent : owner,
                   height,
                   width,
                   y,
                   x,
                   static_cast<LONG>(style),
                   windowName,
                   className,
                   exStyle};
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // Refused before it was created: only WM_NCDESTROY, as on Windows.
    if (table.Contains(hwnd)) FreeWindow(hwnd);
    return nullptr;
  }
  if (!table.Contains(hwnd)) return nullptr;
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!table.Contains(hwnd)) return nullptr;

  const WPARAM sizeKind = (style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                          : (style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                  : SIZE_RESTORED;
  SendMessageW(hwnd, WM_SIZE, sizeKind, MAKELPARAM(width, height));
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
  if ((style & WS_VISIBLE) && table.Contains(hwnd)) {
    const int command = (style & WS_MAXIMIZE)                 ? SW_SHOWMAXIMIZED
                        : (style & WS_MINIMIZE)               ? SW_SHOWMINIMIZED
                        : (messageOnly || (style & WS_CHILD)) ? SW_SHOWNA
                                                              : SW_SHOW;
    ShowWindow(hwnd, command);
  }
  return table.Contains(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  struct State {
    WindowRole role;
    DWORD threadId;
    bool destroying;
  };
  auto state = Table().Read(hwnd, [](const Window& w) {
    return State{w.role, w.threadId, w.destroying};
  });
  if (!state) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (state->role != WindowRole::Normal || state->threadId != GetCurrentThreadId()) {
    return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);
  }
  // Called again from inside its own destruction (WM_DESTROY, WM_NCDESTROY):
  // the first call finishes the work.
  if (state->destroying) return TRUE;
  Table().Update(hwnd, [](Window& w) { w.destroying = true; });

  // Owned windows go first, whole; those of other threads lose their owner.
  for (HWND owned : Table().OwnedBy(hwnd)) {
    if (WindowThread(owned) == GetCurrentThreadId()) {
      DestroyWindow(owned);
    } else {
      Table().Update(owned, [](Window& w) { w.owner = nullptr; });
    }
  }
  winapi::detail::DropActivation(hwnd);
  Table().Update(hwnd, [](Window& w) { w.style &= ~static_cast<DWORD>(WS_VISIBLE); });
  SendDestroy(hwnd);
  FreeWindow(hwnd);
  return TRUE;
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(hwnd, message, wParam, lParam);
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      // The title is set here, as on Windows: a procedure that answers
      // WM_NCCREATE itself without calling this has none.
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
        std::u16string text(cs->lpszName);
        Table().Update(hwnd, [&](Window& w) { w.text = std::move(text); });
      }
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      std::u16string value = text != nullptr ? std::u16string(text) : std::u16string();
      return Table().Update(hwnd, [&](Window& w) { w.text = std::move(value); }) ? TRUE : FALSE;
    }
    case WM_GETTEXT: {
      auto text = Table().Read(hwnd, [](const Window& w) { return w.text; });
      if (!text) return 0;
      return CopyTextOut(*text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH: {
      auto size = Table().Read(hwnd, [](const Window& w) { return w.text.size(); });
      return size ? static_cast<LRESULT>(*size) : 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos == nullptr) return 0;
      if (!(pos->flags & SWP_NOMOVE)) {
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
      }
      if (!(pos->flags & SWP_NOSIZE)) {
        auto style = Table().Read(hwnd, [](const Window& w) { return w.style; });
        const WPARAM kind = !style                   ? SIZE_RESTORED
                            : (*style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                            : (*style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                     : SIZE_RESTORED;
        SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(pos->cx, pos->cy));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageW(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_ERASEBKGND: {
      auto brush = Table().Read(hwnd, [](const Window& w) { return w.windowClass->background; });
      return brush && *brush != nullptr ? 1 : 0;
    }
    case WM_NCHITTEST:
      return 1;  // HTCLIENT: the client area is the whole window
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      return 0;
  }
}

BOOL WINAPI IsWindow(HWND hwnd) { return Table().Contains(hwnd) ? TRUE : FALSE; }

HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  WindowTable& table = Table();
  const HWND container = parent == nullptr        ? table.Desktop()
                         : parent == HWND_MESSAGE ? table.MessageRoot()
                                                  : parent;
  if (!table.Contains(container)) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  std::optional<std::u16string> name;
  if (className != nullptr) {
    name = NameFromArg(className);
    if (!name) return nullptr;  // an atom that names no class
  }
  const auto children = table.Children(container);
  auto it = children.begin();
  if (childAfter != nullptr) {
    it = std::find(children.begin(), children.end(), childAfter);
    if (it == children.end()) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    ++it;
  }
  for (; it != children.end(); ++it) {
    auto match = table.Read(*it, [&](const Window& w) { return NameMatches(w, name, windowName); });
    if (match && *match) return *it;
  }
  return nullptr;
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  for (HWND hwnd : Table().Children(Table().Desktop())) {
    if (!Table().Contains(hwnd)) continue;  // destroyed by an earlier callback
    if (!proc(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  if (parent == nullptr) return EnumWindows(proc, lParam);
  if (!Table().Contains(parent)) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  for (HWND hwnd : Table().Descendants(parent)) {
    if (!Table().Contains(hwnd)) continue;
    if (!proc(hwnd, lParam)) break;
  }
  return TRUE;
}

HWND WINAPI GetDesktopWindow() { return Table().Desktop(); }

HWND WINAPI GetParent(HWND hwnd) {
  auto parent = Table().Read(hwnd, [](const Window& w) -> HWND {
    if (w.style & WS_CHILD) return w.parent;
    if (w.style & WS_POPUP) return w.owner;
    return nullptr;
  });
  if (!parent) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  return *parent;
}

HWND WINAPI SetParent(HWND child, HWND newParent) {
  HWND oldParent = nullptr;
  if (DWORD error = Table().Reparent(child, newParent, &oldParent)) {
    return Fail<HWND>(error, nullptr);
  }
  return oldParent;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  WindowTable& table = Table();
  if (!table.Contains(hwnd)) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  switch (flags) {
    case GA_PARENT:
      return *table.Read(hwnd, [](const Window& w) { return w.parent; });
    case GA_ROOT:
      return table.Root(hwnd);
    case GA_ROOTOWNER: {
      HWND root = table.Root(hwnd);
      for (int depth = 0; depth < 64; ++depth) {
        auto owner = table.Read(root, [](const Window& w) { return w.owner; });
        if (!owner || *owner == nullptr) break;
        root = table.Root(*owner);
      }
      return root;
    }
    default:
      return Fail<HWND>(ERROR_INVALID_PARAMETER, nullptr);
  }
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  auto role = Table().Read(parent, [](const Window& w) { return w.role; });
  if (!role || *role != WindowRole::Normal) return FALSE;
  return Table().IsDescendant(parent, hwnd) ? TRUE : FALSE;
}

HWND WINAPI GetWindow(HWND hwnd, UINT command) {
  if (!Table().Contains(hwnd)) return Fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (command > GW_ENABLEDPOPUP) return Fail<HWND>(ERROR_INVALID_PARAMETER, nullptr);
  return Table().Relative(hwnd, command);
}

HWND WINAPI GetTopWindow(HWND hwnd) {
  return GetWindow(hwnd != nullptr ? hwnd : Table().Desktop(), GW_CHILD);
}

HWND WINAPI WindowFromPoint(POINT point) { return Table().WindowFromPoint(point); }

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  auto ids = Table().Read(hwnd, [](const Window& w) { return std::make_pair(w.threadId, w.processId); });
  if (!ids) return Fail<DWORD>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (processId != nullptr) *processId = ids->second != 0 ? ids->second : GetCurrentProcessId();
  return ids->first;
}

namespace sim::winapi {

bool SetWindowProcessId(HWND hwnd, DWORD processId) {
  return Table().Update(hwnd, [processId](Window& w) { w.processId = processId; });
}

}  // namespace sim::winapi

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  return GetWindowData(hwnd, index, sizeof(LONG_PTR));
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetWindowData(hwnd, index, value, sizeof(LONG_PTR));
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
  if (IsPointerIndex(index)) return Fail<LONG>(ERROR_INVALID_INDEX, 0);
  return static_cast<LONG>(GetWindowData(hwnd, index, sizeof(LONG)));
}

LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  if (IsPointerIndex(index)) return Fail<LONG>(ERROR_INVALID_INDEX, 0);
  return static_cast<LONG>(SetWindowData(hwnd, index, value, sizeof(LONG)));
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  auto thread = WindowThread(hwnd);
  if (!thread) {
    if (text != nullptr && maxCount > 0) text[0] = u'\0';
    return Fail<int>(ERROR_INVALID_WINDOW_HANDLE, 0);
  }
  if (text == nullptr || maxCount <= 0) return 0;
  // A window of this thread answers WM_GETTEXT itself; another thread's
  // window is read directly, so that asking never waits on that thread.
  if (*thread == GetCurrentThreadId()) {
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(text)));
  }
  auto value = Table().Read(hwnd, [](const Window& w) { return w.text; });
  return CopyTextOut(value ? *value : std::u16string(), text, maxCount);
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
  auto thread = WindowThread(hwnd);
  if (!thread) return Fail<int>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (*thread == GetCurrentThreadId()) {
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  }
  auto size = Table().Read(hwnd, [](const Window& w) { return w.text.size(); });
  return size ? static_cast<int>(*size) : 0;
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Table().Contains(hwnd)) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL WINAPI SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  if (name == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  std::u16string key = PropKey(name);
  if (!Table().Update(hwnd, [&](Window& w) { w.props[std::move(key)] = data; })) {
    return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  }
  return TRUE;
}

HANDLE WINAPI GetPropW(HWND hwnd, LPCWSTR name) {
  if (name == nullptr) return nullptr;
  const std::u16string key = PropKey(name);
  auto data = Table().Read(hwnd, [&](const Window& w) -> HANDLE {
    auto it = w.props.find(key);
    return it == w.props.end() ? nullptr : it->second;
  });
  return data ? *data : nullptr;
}

HANDLE WINAPI RemovePropW(HWND hwnd, LPCWSTR name) {
  if (name == nullptr) return nullptr;
  const std::u16string key = PropKey(name);
  HANDLE data = nullptr;
  Table().Update(hwnd, [&](Window& w) {
    auto it = w.props.find(key);
    if (it == w.props.end()) return;
    data = it->second;
    w.props.erase(it);
  });
  return data;
}
