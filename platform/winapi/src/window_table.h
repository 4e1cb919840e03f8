// The one owner of every window and window class of the process.
//
// Each call takes the table's lock for its own duration only, and nothing here
// ever calls a window procedure: callers read what they need (the procedure,
// the thread), let go, and call out. Handles are 32-bit values that are never
// reused within a run.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "winapi/window.h"

namespace winapi::detail {

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  // The menu name as given: a resource number kept as is, or a copy of the text.
  LPCWSTR menuResource = nullptr;
  std::optional<std::u16string> menuName;
  bool builtIn = false;
};

// The desktop (parent of the top-level windows), the root of the message-only
// windows (HWND_MESSAGE), or an ordinary window.
enum class WindowRole { Desktop, MessageRoot, Normal };

struct Window {
  HWND handle = nullptr;
  WindowRole role = WindowRole::Normal;
  std::shared_ptr<const WindowClass> windowClass;
  WNDPROC proc = nullptr;
  DWORD threadId = 0;  // 0 for the desktop and the message root: any thread
  DWORD processId = 0;  // 0: this process; set by sim to stand for another process's window
  DWORD style = 0;     // WS_VISIBLE and WS_DISABLED are the visibility and enabled state
  DWORD exStyle = 0;
  RECT rect{};            // in the parent's client coordinates (screen for top-level windows)
  RECT normalRect{};      // the rectangle to restore while maximized
  HWND parent = nullptr;  // null for the desktop and the message root only
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  std::u16string text;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  std::map<std::u16string, HANDLE> props;  // by folded name
  bool destroying = false;                 // DestroyWindow has begun
};

// How a window comes into the z-order of its new siblings.
enum class Placement { Top, Bottom };

class WindowTable {
 public:
  static WindowTable& Instance();

  HWND Desktop() const { return m_desktop; }
  HWND MessageRoot() const { return m_messageRoot; }

  // Classes. Register returns an error code (0 on success) and the atom.
  DWORD RegisterClass(WindowClass windowClass, ATOM* atom);
  DWORD UnregisterClass(std::u16string_view name, HINSTANCE instance);
  std::shared_ptr<const WindowClass> FindClass(std::u16string_view name, HINSTANCE instance) const;

  // Adds a window whose parent is set (the desktop, the message root or a
  // window) and links it into its parent's z-order. Null when the parent is gone.
  HWND Insert(Window window, Placement placement);
  // Unlinks and forgets a window; its children are forgotten with it.
  void Remove(HWND hwnd);

  bool Contains(HWND hwnd) const;
  // Runs f on the window under the lock; false when there is no such window.
  // f must not call out of this module.
  template <class F>
  bool Update(HWND hwnd, F&& f) {
    std::lock_guard lock(m_mutex);
    Window* window = FindLocked(hwnd);
    if (window == nullptr) return false;
    f(*window);
    return true;
  }
  template <class F>
  auto Read(HWND hwnd, F&& f) const -> std::optional<std::invoke_result_t<F, const Window&>> {
    std::lock_guard lock(m_mutex);
    const Window* window = FindLocked(hwnd);
    if (window == nullptr) return std::nullopt;
    return f(*window);
  }

  // Snapshots.
  std::vector<HWND> Children(HWND parent) const;     // z-order, top first
  std::vector<HWND> Descendants(HWND parent) const;  // depth first, each before its children
  std::vector<HWND> WindowsOfThread(DWORD threadId) const;
  std::vector<HWND> OwnedBy(HWND owner) const;
  bool IsDescendant(HWND ancestor, HWND hwnd) const;
  HWND Root(HWND hwnd) const;  // the top-level (or message-only) ancestor, or hwnd

  // GetWindow's relations; null when there is none.
  HWND Relative(HWND hwnd, UINT command) const;

  // Moves a window in its siblings' z-order as SetWindowPos's insertAfter
  // says (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a sibling).
  // Among top-level windows the topmost ones stay above the others, and with
  // moveOwned a window's owned windows move with it, just above it. False
  // when nothing moved.
  bool SetZOrder(HWND hwnd, HWND insertAfter, bool moveOwned);
  // Moves a window under a new parent (at the top of its new siblings);
  // the old parent comes back in oldParent. An error code, 0 on success.
  DWORD Reparent(HWND hwnd, HWND newParent, HWND* oldParent);

  std::optional<RECT> ScreenRect(HWND hwnd) const;
  std::optional<POINT> ClientOrigin(HWND hwnd) const;
  // The deepest visible, enabled window under a screen point.
  HWND WindowFromPoint(POINT point) const;
  // Visible with all its ancestors.
  bool IsVisible(HWND hwnd) const;

  RECT DesktopRect() const;
  void SetDesktopRect(const RECT& rect);

  // Activation and focus: one each for the process.
  HWND Active() const;
  HWND Focus() const;
  HWND ExchangeActive(HWND hwnd);
  HWND ExchangeFocus(HWND hwnd);

  // Forgets every window (without any message) and class but the built-in ones.
  void Reset();

 private:
  WindowTable();
  Window* FindLocked(HWND hwnd);
  const Window* FindLocked(HWND hwnd) const;
  void AddFixedWindowsLocked();
  void AddBuiltInClassesLocked();
  void UnlinkLocked(Window& window);
  void LinkLocked(Window& window, Window& parent, Placement placement);
  void RemoveTreeLocked(HWND hwnd);
  void CollectDescendantsLocked(const Window& window, std::vector<HWND>& out) const;
  std::optional<RECT> ScreenRectLocked(const Window& window) const;
  void CandidatesFromPointLocked(const Window& window, POINT screenPoint,
                                 std::vector<std::pair<HWND, DWORD>>& out) const;

  mutable std::mutex m_mutex;
  std::unordered_map<uintptr_t, Window> m_windows;
  std::vector<std::shared_ptr<WindowClass>> m_classes;
  uintptr_t m_nextHandle;
  HWND m_desktop;
  HWND m_messageRoot;
  HWND m_active = nullptr;
  HWND m_focus = nullptr;
};

// A handle's value, for tables and logs.
inline uintptr_t HandleValue(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }
inline HWND HandleFromValue(uintptr_t value) { return reinterpret_cast<HWND>(value); }

}  // namespace winapi::detail
