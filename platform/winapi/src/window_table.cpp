/*
 * Keeps the process's windows in a map keyed by handle value and its window classes in a list,
 * together with the z-order, the active window and the focus. One non-recursive mutex guards all
 * of it, so the methods ending in Locked expect it to be held already and must not call the ones
 * that take it. Windows refer to each other by handle, not by pointer, and every step along a
 * parent or owner chain is a fresh lookup. A window's parent field and its place in that parent's
 * children list describe the same link and have to change together. Hit testing gathers its
 * candidates under the lock and sends messages only after letting go.
 */
#include "window_table.h"

#include <algorithm>
#include <utility>

#include "window_atoms.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace winapi::detail {
namespace {

constexpr uintptr_t kDesktopHandle = 0x00010010;
constexpr uintptr_t kMessageRootHandle = 0x00010014;
// Ordinary handles start above the two fixed ones and go up by two: 0x00010020, 0x00010022 and so
// on. After kLastHandle has been given out, Insert fails rather than wrapping round to values
// already used.
constexpr uintptr_t kFirstHandle = 0x00010020;
constexpr uintptr_t kHandleStep = 2;
constexpr uintptr_t kLastHandle = 0xFFFFFFF0u;
constexpr RECT kDefaultDesktopRect{0, 0, 1920, 1080};
// Owner chains are short; the bound only guards against a cycle built with
// SetWindowLongPtrW(GWLP_HWNDPARENT).
constexpr int kMaxOwnerDepth = 64;

// The right and bottom edges are outside: with left 0 and right 1920, x = 1919 is in and x = 1920
// is not. An empty rectangle contains no point.
bool RectContains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

WindowTable& WindowTable::Instance() {
  // Never destroyed: threads may still ask about windows while the process exits.
  static WindowTable* table = new WindowTable;
  return *table;
}

WindowTable::WindowTable()
    : m_nextHandle(kFirstHandle),
      m_desktop(HandleFromValue(kDesktopHandle)),
      m_messageRoot(HandleFromValue(kMessageRootHandle)) {
  // Nobody else can reach the table yet; the lock keeps to the rule of the Locked helpers. Classes
  // come before windows because the fixed windows take theirs from m_classes.
  std::lock_guard lock(m_mutex);
  AddBuiltInClassesLocked();
  AddFixedWindowsLocked();
}

void WindowTable::AddBuiltInClassesLocked() {
  // The order matters: AddFixedWindowsLocked takes entry 0 for the desktop and entry 1 for the
  // message root.
  for (const char16_t* name : {u"#32769", u"Message", u"Static"}) {
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = name;
    windowClass->atom = AtomTable::Instance().Add(name);
    windowClass->proc = DefWindowProcW;
    windowClass->style = CS_GLOBALCLASS;
    windowClass->builtIn = true;
    m_classes.push_back(std::move(windowClass));
  }
}

// Both windows leave parent null, which is what ends the upward walks, and threadId 0, so they
// belong to no particular thread. They also get the same handles again after a Reset.
void WindowTable::AddFixedWindowsLocked() {
  Window desktop;
  desktop.handle = m_desktop;
  desktop.role = WindowRole::Desktop;
  desktop.windowClass = m_classes[0];
  desktop.proc = DefWindowProcW;
  desktop.style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  desktop.rect = kDefaultDesktopRect;
  desktop.normalRect = kDefaultDesktopRect;
  m_windows[kDesktopHandle] = std::move(desktop);

  Window root;
  root.handle = m_messageRoot;
  root.role = WindowRole::MessageRoot;
  root.windowClass = m_classes[1];
  root.proc = DefWindowProcW;
  root.style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  m_windows[kMessageRootHandle] = std::move(root);
}

// The pointer stays good while other windows are added or removed, since unordered_map does not
// move its elements, but only until this entry is erased or the lock is released.
Window* WindowTable::FindLocked(HWND hwnd) {
  auto it = m_windows.find(HandleValue(hwnd));
  return it == m_windows.end() ? nullptr : &it->second;
}

const Window* WindowTable::FindLocked(HWND hwnd) const {
  auto it = m_windows.find(HandleValue(hwnd));
  return it == m_windows.end() ? nullptr : &it->second;
}

DWORD WindowTable::RegisterClass(WindowClass windowClass, ATOM* atom) {
  const ATOM newAtom = AtomTable::Instance().Add(windowClass.name);
  if (newAtom == 0) return ERROR_NOT_ENOUGH_MEMORY;
  std::lock_guard lock(m_mutex);
  for (const auto& existing : m_classes) {
    if (!EqualNoCase(existing->name, windowClass.name)) continue;
    // Two modules may each register the same name as long as neither class is global. A name
    // clashes when the module is the same, or when either side is global or built in. The loop
    // goes on past harmless matches, because a later entry may still clash.
    if (existing->instance == windowClass.instance || existing->builtIn ||
        (existing->style & CS_GLOBALCLASS) || (windowClass.style & CS_GLOBALCLASS)) {
      return ERROR_CLASS_ALREADY_EXISTS;
    }
  }
  windowClass.atom = newAtom;
  // Held by shared_ptr, so windows and callers of FindClass can keep using a class independently
  // of this list.
  m_classes.push_back(std::make_shared<WindowClass>(std::move(windowClass)));
  *atom = newAtom;
  return 0;
}

std::shared_ptr<const WindowClass> WindowTable::FindClass(std::u16string_view name,
                                                          HINSTANCE instance) const {
  std::lock_guard lock(m_mutex);
  // A class of the same module first, then a global or built-in one. Module
  // handles here do not stand for separate images, so a class that another
  // module registered is found last rather than not at all.
  std::shared_ptr<const WindowClass> global;
  std::shared_ptr<const WindowClass> other;
  for (const auto& c : m_classes) {
    if (!EqualNoCase(c->name, name)) continue;
    // An exact match wins at once, even if a global class of that name was met earlier in the
    // list. For the two weaker kinds the first one registered is kept.
    if (!c->builtIn && c->instance == instance) return c;
    if (c->builtIn || (c->style & CS_GLOBALCLASS)) {
      if (!global) global = c;
    } else if (!other) {
      other = c;
    }
  }
  return global ? global : other;
}

DWORD WindowTable::UnregisterClass(std::u16string_view name, HINSTANCE instance) {
  std::lock_guard lock(m_mutex);
  auto match = m_classes.end();
  for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
    if (!EqualNoCase((*it)->name, name)) continue;
    if ((*it)->instance == instance && !(*it)->builtIn) {
      match = it;
      break;
    }
    // Only a fallback: the first class of that name stands in if the module's own is not found
    // further on. It may be a built-in one, which is then refused below.
    if (match == m_classes.end()) match = it;
  }
  if (match == m_classes.end()) return ERROR_CLASS_DOES_NOT_EXIST;
  if ((*match)->builtIn) return ERROR_ACCESS_DENIED;
  for (const auto& [value, window] : m_windows) {
    // Compared by identity, not by name, so windows of another module's class with the same name
    // do not block the removal.
    if (window.windowClass.get() == match->get()) return ERROR_CLASS_HAS_WINDOWS;
  }
  m_classes.erase(match);
  return 0;
}

// Expects the window not to be in a children list yet, as nothing here looks for duplicates. With
// top-level siblings [T1, T2, A], where T1 and T2 are topmost, an ordinary window placed at the
// Top goes to index 2, between T2 and A. A topmost one goes to index 0.
void WindowTable::LinkLocked(Window& window, Window& parent, Placement placement) {
  auto& list = parent.children;
  size_t pos = list.size();
  if (placement == Placement::Top) {
    pos = 0;
    if (parent.role == WindowRole::Desktop && !(window.exStyle & WS_EX_TOPMOST)) {
      // Below every topmost window.
      while (pos < list.size()) {
        const Window* sibling = FindLocked(list[pos]);
        if (sibling == nullptr || !(sibling->exStyle & WS_EX_TOPMOST)) break;
        ++pos;
      }
    }
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), window.handle);
  window.parent = parent.handle;
}

// Leaves window.parent as it was, so the caller must go on to link the window elsewhere or erase
// it.
void WindowTable::UnlinkLocked(Window& window) {
  if (Window* parent = FindLocked(window.parent)) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), window.handle), list.end());
  }
}

HWND WindowTable::Insert(Window window, Placement placement) {
  std::lock_guard lock(m_mutex);
  Window* parent = FindLocked(window.parent);
  // Checked before a handle is taken, so a failed insert uses up no handle value.
  if (parent == nullptr || m_nextHandle > kLastHandle) return nullptr;
  const uintptr_t value = m_nextHandle;
  m_nextHandle += kHandleStep;
  window.handle = HandleFromValue(value);
  // Adding an element may rehash the map but does not move the existing ones, so the parent
  // pointer found above is still good for LinkLocked.
  Window& inserted = m_windows[value] = std::move(window);
  LinkLocked(inserted, *parent, placement);
  return inserted.handle;
}

void WindowTable::RemoveTreeLocked(HWND hwnd) {
  Window* window = FindLocked(hwnd);
  if (window == nullptr) return;
  // A copy, because each recursive call unlinks the child from window->children and would upset a
  // loop over the list itself.
  const std::vector<HWND> children = window->children;
  for (HWND child : children) RemoveTreeLocked(child);
  UnlinkLocked(*window);
  // Owned windows outlive their owner here; only their owner field is cleared, so that no window
  // keeps the handle of a forgotten one. The same is done for the active window and the focus.
  for (auto& [value, other] : m_windows) {
    if (other.owner == hwnd) other.owner = nullptr;
  }
  if (m_active == hwnd) m_active = nullptr;
  if (m_focus == hwnd) m_focus = nullptr;
  m_windows.erase(HandleValue(hwnd));
}

void WindowTable::Remove(HWND hwnd) {
  std::lock_guard lock(m_mutex);
  const Window* window = FindLocked(hwnd);
  // The desktop and the message root cannot be removed. Code that uses the desktop entry without a
  // null check depends on this.
  if (window == nullptr || window->role != WindowRole::Normal) return;
  RemoveTreeLocked(hwnd);
}

bool WindowTable::Contains(HWND hwnd) const {
  std::lock_guard lock(m_mutex);
  return FindLocked(hwnd) != nullptr;
}

std::vector<HWND> WindowTable::Children(HWND parent) const {
  std::lock_guard lock(m_mutex);
  const Window* window = FindLocked(parent);
  return window ? window->children : std::vector<HWND>{};
}

// Adds a child, then its whole subtree, then the next sibling. If A has a child A1 and is followed
// by B, the result is A, A1, B.
void WindowTable::CollectDescendantsLocked(const Window& window, std::vector<HWND>& out) const {
  for (HWND child : window.children) {
    out.push_back(child);
    if (const Window* c = FindLocked(child)) CollectDescendantsLocked(*c, out);
  }
}

std::vector<HWND> WindowTable::Descendants(HWND parent) const {
  std::lock_guard lock(m_mutex);
  std::vector<HWND> out;
  if (const Window* window = FindLocked(parent)) CollectDescendantsLocked(*window, out);
  return out;
}

std::vector<HWND> WindowTable::WindowsOfThread(DWORD threadId) const {
  std::lock_guard lock(m_mutex);
  std::vector<HWND> out;
  // The order is that of the hash map and says nothing about z-order or age.
  for (const auto& [value, window] : m_windows) {
    if (window.role == WindowRole::Normal && window.threadId == threadId) {
      out.push_back(window.handle);
    }
  }
  return out;
}

std::vector<HWND> WindowTable::OwnedBy(HWND owner) const {
  std::lock_guard lock(m_mutex);
  std::vector<HWND> out;
  // In z-order, so that the caller sees them as the user does.
  if (const Window* desktop = FindLocked(m_desktop)) {
    // Looks only at the desktop's children, and only at direct ownership: a window owned by an
    // owned window is not listed.
    for (HWND h : desktop->children) {
      const Window* w = FindLocked(h);
      if (w && w->owner == owner) out.push_back(h);
    }
  }
  return out;
}

// A window does not count as its own descendant. The walk also reaches the fixed windows, so the
// desktop is an ancestor of every window beneath it.
bool WindowTable::IsDescendant(HWND ancestor, HWND hwnd) const {
  std::lock_guard lock(m_mutex);
  const Window* window = FindLocked(hwnd);
  while (window != nullptr && window->parent != nullptr) {
    if (window->parent == ancestor) return true;
    window = FindLocked(window->parent);
  }
  return false;
}

HWND WindowTable::Root(HWND hwnd) const {
  std::lock_guard lock(m_mutex);
  const Window* window = FindLocked(hwnd);
  if (window == nullptr) return nullptr;
  // Climbs while the parent is an ordinary window, stopping just below the desktop or the message
  // root. Either of those, asked for itself, is returned unchanged.
  while (window->role == WindowRole::Normal) {
    const Window* parent = FindLocked(window->parent);
    if (parent == nullptr || parent->role != WindowRole::Normal) break;
    window = parent;
  }
  return window->handle;
}

HWND WindowTable::Relative(HWND hwnd, UINT command) const {
  std::lock_guard lock(m_mutex);
  const Window* window = FindLocked(hwnd);
  if (window == nullptr) return nullptr;
  // These relations need only the window or the desktop's list. The sibling relations come after,
  // since they need a parent; for the desktop and the message root, which have none, they give
  // null.
  switch (command) {
    case GW_OWNER:
      return window->owner;
    case GW_CHILD:
      return window->children.empty() ? nullptr : window->children.front();
    case GW_ENABLEDPOPUP: {
      const Window* desktop = FindLocked(m_desktop);
      for (HWND h : desktop->children) {
        const Window* w = FindLocked(h);
        // The search runs from the top, so the first match is the uppermost visible and enabled
        // popup that the window owns directly.
        if (w && w->owner == hwnd && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return h;
      }
      return nullptr;
    }
    default:
      break;
  }
  const Window* parent = FindLocked(window->parent);
  if (parent == nullptr) return nullptr;
  const auto& list = parent->children;
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return nullptr;
  switch (command) {
    case GW_HWNDFIRST:
      return list.front();
    case GW_HWNDLAST:
      return list.back();
    case GW_HWNDNEXT:
      // The list runs from top to bottom, so "next" is the sibling just beneath and "previous" the
      // one just above.
      return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == list.begin() ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

// Takes the window out of its siblings, works out a position in what remains, puts it back there,
// and then gathers its owned windows above it. The result is true if either the order or the
// topmost flag changed: making an only window topmost leaves the list alone but still returns
// true.
bool WindowTable::SetZOrder(HWND hwnd, HWND insertAfter, bool moveOwned) {
  std::lock_guard lock(m_mutex);
  Window* window = FindLocked(hwnd);
  if (window == nullptr || window->role != WindowRole::Normal) return false;
  Window* parent = FindLocked(window->parent);
  if (parent == nullptr) return false;
  auto& list = parent->children;
  // Kept both to undo the removal when no position is found and to tell at the end whether
  // anything moved.
  const std::vector<HWND> before = list;
  const DWORD exStyleBefore = window->exStyle;
  const bool topLevel = parent->role == WindowRole::Desktop;
  auto isTopmost = [&](HWND h) {
    const Window* w = FindLocked(h);
    return w != nullptr && (w->exStyle & WS_EX_TOPMOST);
  };

  // Removed first, so that positions below are counted without it. In [A, B, C], moving A after C
  // finds C at index 1 and inserts at 2, giving [B, C, A].
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  // Counts the run of topmost windows at the front. The window being moved is out of the list, so
  // its own flag has no effect on the count.
  auto firstNonTopmost = [&]() {
    size_t i = 0;
    while (i < list.size() && isTopmost(list[i])) ++i;
    return i;
  };
  // An insert-after window of another parent stands for the sibling that
  // contains it (its ancestor among the siblings).
  auto findSibling = [&](HWND h) -> std::optional<size_t> {
    // If insertAfter is the moved window itself, it is no longer in the list; the walk runs out at
    // the top and nothing moves.
    for (int depth = 0; h != nullptr && depth < kMaxOwnerDepth; ++depth) {
      auto it = std::find(list.begin(), list.end(), h);
      if (it != list.end()) return static_cast<size_t>(it - list.begin());
      const Window* w = FindLocked(h);
      h = w != nullptr ? w->parent : nullptr;
    }
    return std::nullopt;
  };

  std::optional<size_t> pos;
  // Read before the branches below change the flag, since they depend on which band the window
  // came from.
  const bool topmost = window->exStyle & WS_EX_TOPMOST;
  if (!topLevel) {
    // Child windows have no topmost band.
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
      pos = 0;
    } else if (insertAfter == HWND_BOTTOM) {
      pos = list.size();
    } else if (insertAfter != HWND_NOTOPMOST) {
      if (auto at = findSibling(insertAfter)) pos = *at + 1;
    }
  } else if (insertAfter == HWND_TOPMOST) {
    window->exStyle |= WS_EX_TOPMOST;
    pos = 0;
  } else if (insertAfter == HWND_NOTOPMOST) {
    // A window that is not topmost gets no position here and so keeps its place.
    if (topmost) {
      window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
      pos = firstNonTopmost();
    }
  } else if (insertAfter == HWND_TOP) {
    // Top means the top of its own band: with T1 and T2 topmost, raising B in [T1, T2, A, B] gives
    // [T1, T2, B, A].
    pos = topmost ? 0 : firstNonTopmost();
  } else if (insertAfter == HWND_BOTTOM) {
    // A topmost window sent to the bottom stops being topmost.
    window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    pos = list.size();
  } else if (auto at = findSibling(insertAfter)) {
    const bool afterTopmost = isTopmost(insertAfter);
    if (afterTopmost && !topmost) {
      // Cannot go among the topmost windows: the top of the others instead.
      pos = firstNonTopmost();
    } else {
      // Going below an ordinary window takes a topmost one out of the topmost band, so it loses
      // the flag.
      if (!afterTopmost && topmost) window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
      pos = *at + 1;
    }
  }
  // Restoring the list is enough: the branches that change exStyle also set a position, so the
  // flag is untouched here.
  if (!pos) {
    list = before;
    return false;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(*pos), hwnd);

  if (topLevel && moveOwned) {
    // Owned windows (at any depth) of the same band stay just above their owner.
    auto ownedByWindow = [&](HWND h) {
      // Follows the owner chain up from h, so a dialog owned by a dialog of this window is found
      // too. The depth limit ends the walk if owners form a cycle.
      const Window* w = FindLocked(h);
      for (int depth = 0; w != nullptr && depth < kMaxOwnerDepth; ++depth) {
        if (w->owner == hwnd) return true;
        w = FindLocked(w->owner);
      }
      return false;
    };
    // Uses the flag as it is after the move. Owned windows of the other band stay where they are,
    // as pulling them along would mix the two bands.
    const bool band = window->exStyle & WS_EX_TOPMOST;
    std::vector<HWND> owned;
    for (HWND h : list) {
      // Collected from top to bottom, so the owned windows keep their order among themselves.
      if (h != hwnd && ownedByWindow(h) && isTopmost(h) == band) owned.push_back(h);
    }
    if (!owned.empty()) {
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](HWND h) {
                                  return std::find(owned.begin(), owned.end(), h) != owned.end();
                                }),
                 list.end());
      // Looked up again, because taking out the owned windows may have shifted the index. If W
      // owns D and is sent to the bottom of [D, W, X], the list is first [D, X, W] and ends as [X,
      // D, W].
      auto at = std::find(list.begin(), list.end(), hwnd);
      list.insert(at, owned.begin(), owned.end());
    }
  }
  return list != before || window->exStyle != exStyleBefore;
}

// All checks come before the first change, so an error leaves both the tree and oldParent as they
// were. The rectangle is not adjusted, so the same numbers now count from the new parent.
DWORD WindowTable::Reparent(HWND hwnd, HWND newParent, HWND* oldParent) {
  std::lock_guard lock(m_mutex);
  Window* window = FindLocked(hwnd);
  if (window == nullptr) return ERROR_INVALID_WINDOW_HANDLE;
  if (window->role != WindowRole::Normal) return ERROR_ACCESS_DENIED;
  HWND target = newParent == nullptr        ? m_desktop
                : newParent == HWND_MESSAGE ? m_messageRoot
                                            : newParent;
  Window* parent = FindLocked(target);
  if (parent == nullptr) return ERROR_INVALID_WINDOW_HANDLE;
  // Climbs from the new parent and refuses if it meets the window itself. Putting a window under
  // itself or a descendant would close a loop that the upward walks could not leave.
  for (const Window* p = parent; p != nullptr; p = FindLocked(p->parent)) {
    if (p->handle == hwnd) return ERROR_INVALID_PARAMETER;
  }
  *oldParent = window->parent;
  // Has to come first: UnlinkLocked finds the old list through window.parent, which LinkLocked
  // overwrites.
  UnlinkLocked(*window);
  LinkLocked(*window, *parent, Placement::Top);
  return 0;
}

std::optional<RECT> WindowTable::ScreenRectLocked(const Window& window) const {
  RECT r = window.rect;
  // Adds the top-left corner of each ordinary ancestor. A child at {10, 20, 110, 70} in a
  // top-level window whose corner is (100, 200) comes out as {110, 220, 210, 270}. The desktop's
  // own corner is not added.
  for (const Window* p = FindLocked(window.parent); p != nullptr && p->role == WindowRole::Normal;
       p = FindLocked(p->parent)) {
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
  }
  return r;
}

std::optional<RECT> WindowTable::ScreenRect(HWND hwnd) const {
  std::lock_guard lock(m_mutex);
  const Window* window = FindLocked(hwnd);
  if (window == nullptr) return std::nullopt;
  return ScreenRectLocked(*window);
}

std::optional<POINT> WindowTable::ClientOrigin(HWND hwnd) const {
  auto rect = ScreenRect(hwnd);
  if (!rect) return std::nullopt;
  // The client area begins at the window's own corner; no frame or caption is allowed for.
  return POINT{rect->left, rect->top};
}

void WindowTable::CandidatesFromPointLocked(const Window& window, POINT screenPoint,
                                             std::vector<std::pair<HWND, DWORD>>& out) const {
  // Goes through the children from the top and adds the window itself last. If A lies over B and
  // both contain the point, the result is A, B, then their parent, with deeper children ahead of
  // each.
  for (HWND h : window.children) {
    const Window* child = FindLocked(h);
    if (child == nullptr || !(child->style & WS_VISIBLE)) continue;
    auto rect = ScreenRectLocked(*child);
    if (!rect || !RectContains(*rect, screenPoint)) continue;
    // A disabled child does not take the point: its parent does.
    if (child->style & WS_DISABLED) break;
    // A child that lets the point through (HTTRANSPARENT) leaves it to
    // the siblings beneath it.
    CandidatesFromPointLocked(*child, screenPoint, out);
  }
  out.emplace_back(window.handle, window.threadId);
}

HWND WindowTable::WindowFromPoint(POINT point) const {
  // The windows that may take the point, in the order Windows asks them: the
  // deepest child first, then its parent, then the windows beneath.
  std::vector<std::pair<HWND, DWORD>> candidates;
  {
    std::lock_guard lock(m_mutex);
    const Window* desktop = FindLocked(m_desktop);
    for (HWND h : desktop->children) {
      const Window* w = FindLocked(h);
      if (w == nullptr || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
      // Layered click-through windows let the point pass to the window below.
      if ((w->exStyle & WS_EX_LAYERED) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
      if (!RectContains(w->rect, point)) continue;
      // Each candidate carries its thread id, so the loop after the lock is released needs no
      // further lookup.
      CandidatesFromPointLocked(*w, point, candidates);
    }
  }
  // A window of this thread answering HTTRANSPARENT to WM_NCHITTEST passes
  // the point on; other threads' windows are not asked, as on Windows. The
  // message is sent outside the lock: its procedure may call back in.
  const DWORD self = GetCurrentThreadId();
  for (const auto& [hwnd, thread] : candidates) {
    // The thread is compared first, so a window of another thread is returned without being sent a
    // message. Null means that there was no candidate or that all of them let the point through.
    if (thread == self && SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) == HTTRANSPARENT) {
      continue;
    }
    return hwnd;
  }
  return nullptr;
}

bool WindowTable::IsVisible(HWND hwnd) const {
  std::lock_guard lock(m_mutex);
  const Window* window = FindLocked(hwnd);
  if (window == nullptr) return false;
  // Ends at the desktop or the message root without looking at that window's own style. One hidden
  // ancestor is enough to hide the window.
  for (; window != nullptr && window->role == WindowRole::Normal;
       window = FindLocked(window->parent)) {
    if (!(window->style & WS_VISIBLE)) return false;
  }
  return true;
}

RECT WindowTable::DesktopRect() const {
  std::lock_guard lock(m_mutex);
  // No null check is needed: Remove refuses the desktop, and Reset puts it back before releasing
  // the lock.
  return FindLocked(m_desktop)->rect;
}

void WindowTable::SetDesktopRect(const RECT& rect) {
  std::lock_guard lock(m_mutex);
  Window* desktop = FindLocked(m_desktop);
  desktop->rect = rect;
  // Kept equal to rect, as AddFixedWindowsLocked sets them up.
  desktop->normalRect = rect;
}

HWND WindowTable::Active() const {
  std::lock_guard lock(m_mutex);
  return m_active;
}

HWND WindowTable::Focus() const {
  std::lock_guard lock(m_mutex);
  return m_focus;
}

// Reads the old value and stores the new one under a single lock, so two threads cannot both
// receive the same previous window from one change. The handle is stored without checking that it
// exists.
HWND WindowTable::ExchangeActive(HWND hwnd) {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_active, hwnd);
}

HWND WindowTable::ExchangeFocus(HWND hwnd) {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_focus, hwnd);
}

// Swaps the contents out and rebuilds the fixed entries under one lock, so other threads do not
// see a table without a desktop. m_nextHandle is left alone: a handle from before the reset cannot
// come to mean a new window. The desktop returns to its default size.
void WindowTable::Reset() {
  std::unordered_map<uintptr_t, Window> windows;
  std::vector<std::shared_ptr<WindowClass>> classes;
  {
    std::lock_guard lock(m_mutex);
    windows.swap(m_windows);
    classes.swap(m_classes);
    m_active = nullptr;
    m_focus = nullptr;
    AddBuiltInClassesLocked();
    AddFixedWindowsLocked();
  }
  // The old entries are freed here, outside the lock.
}

}  // namespace winapi::detail
