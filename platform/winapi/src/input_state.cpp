// The key-state table, the cursor point and the mouse capture.
#include <algorithm>
#include <array>
#include <mutex>

#include "message_pump.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/cursor_sim.h"
#include "winapi/input.h"
#include "winapi/input_state.h"
#include "winapi/window.h"

namespace {

// toggled flips at each change from up to down and outlasts the release, as a lock key needs.
struct KeyState {
  bool down = false;
  bool toggled = false;
};

// The mutex guards both the keys and the capture. It is not recursive, so no window message may be
// sent while it is held.
struct InputState {
  std::mutex mutex;
  std::array<KeyState, 256> keys{};
  HWND capture = nullptr;
};

InputState& TheState() {
  static InputState* state = new InputState;
  return *state;
}

// The left and right keys behind a generic modifier code, or 0s.
struct Sides {
  UINT left = 0;
  UINT right = 0;
};

// A left of 0 means that vk is not a generic modifier.
Sides SidesOf(UINT vk) {
  switch (vk) {
    case VK_SHIFT:
      return {VK_LSHIFT, VK_RSHIFT};
    case VK_CONTROL:
      return {VK_LCONTROL, VK_RCONTROL};
    case VK_MENU:
      return {VK_LMENU, VK_RMENU};
    default:
      return {};
  }
}

UINT GenericOf(UINT vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return 0;
  }
}

// The caller must hold the mutex and pass a code up to 255, since the table is indexed unchecked.
// A generic modifier is down when its own entry or either of its sides is.
bool IsDownLocked(const InputState& state, UINT vk) {
  if (state.keys[vk].down) return true;
  const Sides sides = SidesOf(vk);
  return sides.left != 0 && (state.keys[sides.left].down || state.keys[sides.right].down);
}

// The initialiser runs once at start-up just to register the handler; the variable's value is not
// used.
[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] {
    InputState& state = TheState();
    std::lock_guard lock(state.mutex);
    state.keys.fill(KeyState{});
    state.capture = nullptr;
  });
  return true;
}();

}  // namespace

namespace winapi::internal {

void SetKeyState(UINT vk, bool down) {
  if (vk > 255) return;
  InputState& state = TheState();
  std::lock_guard lock(state.mutex);
  // A generic modifier toggles when the pair as a whole goes down.
  const UINT generic = GenericOf(vk);
  // Must be read before the key changes. With left Shift held, pressing right Shift finds the pair
  // already down, so VK_SHIFT does not toggle a second time.
  const bool genericWasDown = generic != 0 && IsDownLocked(state, generic);
  KeyState& key = state.keys[vk];
  // Repeated down reports for a held key do not toggle it again.
  if (down && !key.down) key.toggled = !key.toggled;
  key.down = down;
  if (generic != 0 && !genericWasDown && IsDownLocked(state, generic)) {
    state.keys[generic].toggled = !state.keys[generic].toggled;
  }
}

}  // namespace winapi::internal

namespace {

struct CursorClip {
  std::mutex mutex;
  bool set = false;
  RECT rect{};
};

CursorClip& TheClip() {
  static CursorClip* clip = new CursorClip();
  return *clip;
}

}  // namespace

namespace winapi::detail {

// The right and bottom edges are exclusive: a clip from 0 to 100 allows 0 to 99. This takes the
// clip mutex, so a caller must not hold it already.
POINT ClipCursorPoint(POINT point) {
  CursorClip& clip = TheClip();
  std::lock_guard lock(clip.mutex);
  if (!clip.set) return point;
  if (point.x < clip.rect.left) point.x = clip.rect.left;
  if (point.x >= clip.rect.right) point.x = clip.rect.right - 1;
  if (point.y < clip.rect.top) point.y = clip.rect.top;
  if (point.y >= clip.rect.bottom) point.y = clip.rect.bottom - 1;
  return point;
}

}  // namespace winapi::detail

BOOL WINAPI ClipCursor(const RECT* rect) {
  CursorClip& clip = TheClip();
  {
    // The lock ends with this block. If it were still held below, any path from there into
    // ClipCursorPoint would lock the same mutex twice and hang.
    std::lock_guard lock(clip.mutex);
    if (rect == nullptr) {
      clip.set = false;
      return TRUE;
    }
    const RECT screen = winapi::internal::DesktopRect();
    // The clip is cut to the desktop first, so a rectangle partly outside it cannot lead the
    // cursor off the screen.
    RECT r{std::max(rect->left, screen.left), std::max(rect->top, screen.top), std::min(rect->right, screen.right),
           std::min(rect->bottom, screen.bottom)};
    // An empty rectangle still holds the cursor at its corner.
    if (r.right <= r.left) r.right = r.left + 1;
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    clip.set = true;
    clip.rect = r;
  }
  winapi::detail::StoreCursorPoint(winapi::detail::CurrentCursorPoint());
  return TRUE;
}

namespace sim::cursor {

// Unlike GetClipCursor, this tells "no clip" apart from a clip as large as the desktop. A null
// rect just asks whether one is set.
bool ClipRect(RECT* rect) {
  CursorClip& clip = TheClip();
  std::lock_guard lock(clip.mutex);
  if (!clip.set) return false;
  if (rect != nullptr) *rect = clip.rect;
  return true;
}

}  // namespace sim::cursor

BOOL WINAPI GetClipCursor(LPRECT rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CursorClip& clip = TheClip();
  std::lock_guard lock(clip.mutex);
  *rect = clip.set ? clip.rect : winapi::internal::DesktopRect();
  return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *point = winapi::detail::CurrentCursorPoint();
  return TRUE;
}

// On a desktop from 0 to 1920, an x of 5000 becomes 1919. A point outside is moved to the edge,
// not refused.
BOOL WINAPI SetCursorPos(int x, int y) {
  const RECT screen = winapi::internal::DesktopRect();
  if (x < screen.left) x = screen.left;
  if (x >= screen.right) x = screen.right - 1;
  if (y < screen.top) y = screen.top;
  if (y >= screen.bottom) y = screen.bottom - 1;
  winapi::detail::StoreCursorPoint(POINT{x, y});
  return TRUE;
}

// The low bit is the toggle state, so a key that is both down and toggled gives 0xFF81. As a
// SHORT, the value is negative exactly when the key is down.
SHORT WINAPI GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const UINT vk = static_cast<UINT>(virtualKey);
  InputState& state = TheState();
  std::lock_guard lock(state.mutex);
  // Windows answers 0xFF80 for a key that is down: the high-order bit set.
  uint16_t value = IsDownLocked(state, vk) ? 0xFF80u : 0u;
  if (state.keys[vk].toggled) value |= 1u;
  return static_cast<SHORT>(value);
}

// Only the high bit is used; the toggle state is not reported here.
SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  InputState& state = TheState();
  std::lock_guard lock(state.mutex);
  return IsDownLocked(state, static_cast<UINT>(virtualKey)) ? static_cast<SHORT>(0x8000u) : 0;
}

UINT WINAPI GetDoubleClickTime() { return 500; }

// A null window is refused; giving up the capture is left to ReleaseCapture.
HWND WINAPI SetCapture(HWND hwnd) {
  if (hwnd == nullptr || !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  InputState& state = TheState();
  HWND previous = nullptr;
  {
    // Reading the old owner and storing the new one under one lock means that two threads cannot
    // both take the same window for the one they replaced.
    std::lock_guard lock(state.mutex);
    previous = state.capture;
    state.capture = hwnd;
  }
  // A window destroyed while it held the capture is neither told nor returned.
  if (previous != nullptr && !IsWindow(previous)) previous = nullptr;
  // The loser hears of it outside the lock: its procedure may ask again.
  if (previous != nullptr && previous != hwnd) {
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return previous;
}

// Succeeds even when no window holds the capture. It is cleared before the message goes out, so a
// procedure that calls GetCapture from it does not find itself still the owner.
BOOL WINAPI ReleaseCapture() {
  InputState& state = TheState();
  HWND previous = nullptr;
  {
    std::lock_guard lock(state.mutex);
    previous = state.capture;
    state.capture = nullptr;
  }
  if (previous != nullptr && IsWindow(previous)) {
    SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

HWND WINAPI GetCapture() {
  InputState& state = TheState();
  HWND capture = nullptr;
  {
    std::lock_guard lock(state.mutex);
    capture = state.capture;
  }
  if (capture != nullptr && !IsWindow(capture)) {
    std::lock_guard lock(state.mutex);
    // The lock was released for IsWindow, so another thread may have set a new capture meanwhile;
    // only the dead handle is cleared.
    if (state.capture == capture) state.capture = nullptr;
    return nullptr;
  }
  return capture;
}
