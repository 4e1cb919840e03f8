#include "Input.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "DragEngine.h"
#include "Menu.h"
#include "Tooltip.h"
#include "Window.h"
#include "sharedkit/ZRData.h"
#include "winapi/clock.h"
#include "winapi/dispatch.h"
#include "winapi/input.h"
#include "winapi/input_state.h"
#include "winapi/ole_drag.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace uikit::input {

namespace {

struct State {
  std::vector<WeakElement> hover;  // window first, the element under the pointer last
  WeakElement pressed[2];
  WeakElement lastClick;
  DWORD lastClickTime = 0;
  POINT lastClickPoint{};
  bool lastWasDouble = false;
  // The tick at which the input being handled happened, when its source
  // stamped it; otherwise the input is taken as happening now.
  std::optional<DWORD> inputTime;
  POINT cursor{};
  std::u16string cursorName = u"arrow";
  // The frame being sized by its edge, from the press to the release.
  struct Sizing {
    WeakElement frame;
    LXWORD edges = 0;
    POINT start{};
    RECT startRect{};  // in the parent's client coordinates
    SIZE minimum{1, 1};
    RECT rect{};
  } sizing;
};

State& S() {
  static State state;
  return state;
}

int Index(Button button) { return button == Button::Left ? 0 : 1; }

bool InSubtree(ElementCore* root, ElementCore* e) {
  return e != nullptr && (e == root || root->IsAncestorOf(e));
}

ElementCore* RootAt(POINT point) {
  HWND hwnd = WindowFromPoint(point);
  if (hwnd == nullptr) return nullptr;
  ElementCore* root = WindowState::RootForHandle(hwnd);
  if (root == nullptr || root->Window() == nullptr) return nullptr;
  // A disabled window takes no input, nor do the windows within a disabled
  // top-level window (the owner of a modal box).
  if (!IsWindowEnabled(root->Window()->Handle()) || !IsWindowEnabled(GetAncestor(hwnd, GA_ROOT))) return nullptr;
  return root;
}

// A point over a plain window of this thread (one that is no framework
// window's, as the taskbar) gives that window the Win32 mouse message at its
// client point, as Windows sends it; the framework's input goes on as for a
// point outside every framework window.
void SendToPlainWindow(UINT message, POINT point, DWORD keys) {
  HWND hwnd = WindowFromPoint(point);
  if (hwnd == nullptr || WindowState::RootForHandle(hwnd) != nullptr || !IsWindowEnabled(hwnd) ||
      GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
    return;
  }
  POINT client = point;
  (void)ScreenToClient(hwnd, &client);
  (void)SendMessageW(hwnd, message, keys, MAKELPARAM(client.x, client.y));
}

LXMessage MouseMessage(UINT id, POINT point, DWORD keys) {
  LXMessage m = ElementCore::MakeMessage(id);
  m.words[3] = static_cast<LXWORD>(keys);
  m.words[4] = point.x;
  m.words[5] = point.y;
  return m;
}

void Send(ElementCore* target, UINT id, POINT point, DWORD keys) {
  ComPtr<ILXElement> keep(target->PublicFace());
  LXMessage m = MouseMessage(id, point, keys);
  target->RaiseMessage(m);
}

std::vector<ElementCore*> PathTo(ElementCore* hit) {
  std::vector<ElementCore*> path;
  if (hit == nullptr) return path;
  path = hit->BubbleChain();
  // The chain stops at the nearest window; a window drawn in a host's window
  // sits under the host, which is hovered too.
  ElementCore* top = path.back();
  if (top->Parent() != nullptr && top->Parent()->Window() != nullptr &&
      top->Window() != nullptr && top->Parent()->Window()->Handle() == top->Window()->Handle()) {
    for (ElementCore* e : top->Parent()->BubbleChain()) path.push_back(e);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void UpdateHover(ElementCore* hit, POINT point, DWORD keys) {
  State& s = S();
  std::vector<ElementCore*> fresh = PathTo(hit);
  std::vector<ComPtr<ILXElement>> keep;
  for (ElementCore* e : fresh) keep.emplace_back(e->PublicFace());
  std::vector<ElementCore*> old;
  for (const auto& w : s.hover) {
    if (ElementCore* e = w.Get()) {
      old.push_back(e);
      keep.emplace_back(e->PublicFace());
    }
  }
  s.hover.clear();
  for (ElementCore* e : fresh) s.hover.push_back(e->Weak());
  for (auto it = old.rbegin(); it != old.rend(); ++it) {
    if (std::find(fresh.begin(), fresh.end(), *it) != fresh.end()) continue;
    (*it)->SetControlStateBit(LXSTATE_HOVER, false);
    Send(*it, LXM_MOUSELEAVE, point, keys);
  }
  for (ElementCore* e : fresh) {
    if (std::find(old.begin(), old.end(), e) != old.end()) continue;
    e->SetControlStateBit(LXSTATE_HOVER, true);
    Send(e, LXM_MOUSEENTER, point, keys);
  }
}

std::u16string ResolveCursor(ElementCore* e) {
  for (; e != nullptr; e = e->Parent()) {
    if (!e->Cursor().empty()) return e->Cursor();
    if (e->IsWindowKind()) break;
  }
  return u"arrow";
}

ElementCore* Captured() {
  State& s = S();
  if (ElementCore* e = s.pressed[0].Get()) return e;
  return s.pressed[1].Get();
}

// The cursor stays inside a ClipCursor rectangle, as a real pointer would.
void Track(POINT& point) {
  winapi::internal::SetCursorPoint(point);
  (void)GetCursorPos(&point);
  S().cursor = point;
}

// Key input goes to the window with the keyboard focus, else the active one.
ElementCore* KeyTarget() {
  ElementCore* root = nullptr;
  if (HWND focus = GetFocus()) root = WindowState::RootForHandle(focus);
  if (root == nullptr) {
    if (HWND active = GetActiveWindow()) root = WindowState::RootForHandle(active);
  }
  if (root == nullptr || root->Window() == nullptr) return nullptr;
  HWND rootHandle = root->Window()->Handle();
  if (!IsWindowEnabled(rootHandle) || !IsWindowEnabled(GetAncestor(rootHandle, GA_ROOT))) return nullptr;
  // The focus lives in the nearest window element: the root, or a window
  // element drawn in the root's window when the root is a host.
  std::vector<ElementCore*> windows{root};
  for (size_t i = 0; i < root->ChildCount(); ++i) {
    ElementCore* c = root->ChildAt(i);
    if (c->IsWindowKind() && c->Window() && c->Window()->Handle() == root->Window()->Handle()) {
      windows.push_back(c);
    }
  }
  for (ElementCore* w : windows) {
    ElementCore* focus = w->Window()->Focus().Get();
    if (focus != nullptr && focus->IsVisible() && !focus->IsDestroyed()) return focus;
  }
  return windows.back();
}

// Keys for a plain window of this thread with the keyboard focus (else the
// active one, as a message box) reach it as the Win32 key messages.
bool SendKeyToPlainWindow(UINT id, LXWORD word4) {
  HWND hwnd = GetFocus();
  if (hwnd == nullptr) hwnd = GetActiveWindow();
  if (hwnd == nullptr || WindowState::RootForHandle(hwnd) != nullptr || !IsWindowEnabled(hwnd) ||
      GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
    return false;
  }
  const UINT message = id == LXM_KEYDOWN ? WM_KEYDOWN : id == LXM_KEYUP ? WM_KEYUP : WM_CHAR;
  (void)SendMessageW(hwnd, message, static_cast<WPARAM>(word4), 1);
  return true;
}

bool SendKey(UINT id, LXWORD word4, LXWORD word5) {
  ElementCore* target = KeyTarget();
  if (target == nullptr) return SendKeyToPlainWindow(id, word4);
  ComPtr<ILXElement> keep(target->PublicFace());
  ElementCore* root = target->WindowRoot();
  ComPtr<ILXElement> keepRoot(root ? root->PublicFace() : nullptr);
  LXMessage m = ElementCore::MakeMessage(id);
  m.words[4] = word4;
  m.words[5] = word5;
  BOOL handled = FALSE;
  target->RaiseMessage(m, &handled);
  // A key down that nobody took is the window's event.
  if (id == LXM_KEYDOWN && !handled && root != nullptr && !root->IsDestroyed()) {
    ComPtr<IZRData> data;
    if (Util::Data::CreateZRData(&data)) (void)data->SetInt(u"key", static_cast<LONG>(word4));
    root->RaiseEvent(LXE_KEYDOWN, data);
  }
  return true;
}

// The presses held in the subtree end without a release; a pressed element
// that stays (hidden, disabled, taken out of the tree, not destroyed) hears
// 908 once its press is gone.
void DropPressesIn(ElementCore* core) {
  std::vector<ComPtr<ILXElement>> lost;
  for (auto& p : S().pressed) {
    ElementCore* e = p.Get();
    if (!InSubtree(core, e)) continue;
    e->SetControlStateBit(LXSTATE_PRESSED, false);
    p.Reset();
    if (!e->IsDestroyed()) lost.emplace_back(e->PublicFace());
  }
  for (const auto& face : lost) {
    ElementCore* e = ElementCore::FromElement(face);
    if (e == nullptr || e->IsDestroyed()) continue;
    LXMessage m = MouseMessage(LXM_CAPTURELOST, S().cursor, 0);
    e->RaiseMessage(m);
  }
}

// The thread's mouse hooks see each injected message first; a running OLE
// drag takes what they let through.
bool Hooked(UINT message, POINT point, DWORD keys) {
  if (winapi::internal::RunMouseHooks(message, point, WindowFromPoint(point))) return true;
  return winapi::internal::TakeDragInput(message, point, keys, 0);
}

// The edges of a sizing frame that a press at point holds: the nearest
// ancestor of hit (or hit) with sizing on whose border the point is on.
ElementCore* SizingFrameAt(ElementCore* hit, POINT point, LXWORD* edges) {
  for (ElementCore* e = hit; e != nullptr && !e->IsWindowKind(); e = e->Parent()) {
    if (e->Option(LXOPTION_SIZING) == 0) continue;
    const RECT r = e->ScreenRect();
    LXWORD held = 0;
    if (point.x < r.left + LXSIZING_BORDER) held |= LXSIZING_LEFT;
    if (point.x >= r.right - LXSIZING_BORDER) held |= LXSIZING_RIGHT;
    if (point.y < r.top + LXSIZING_BORDER) held |= LXSIZING_TOP;
    if (point.y >= r.bottom - LXSIZING_BORDER) held |= LXSIZING_BOTTOM;
    if (held == 0) continue;
    *edges = held;
    return e;
  }
  return nullptr;
}

std::u16string SizingCursor(LXWORD edges) {
  const bool across = (edges & (LXSIZING_LEFT | LXSIZING_RIGHT)) != 0;
  const bool along = (edges & (LXSIZING_TOP | LXSIZING_BOTTOM)) != 0;
  if (across && along) {
    const bool falling = ((edges & LXSIZING_LEFT) != 0) == ((edges & LXSIZING_TOP) != 0);
    return falling ? u"sizeNWSE" : u"sizeNESW";
  }
  return across ? u"sizeWE" : u"sizeNS";
}

// Raises one sizing message on the frame and takes its answer.
void SendSizing(ElementCore* frame, UINT id, POINT point) {
  State::Sizing& z = S().sizing;
  LXMessage m = MouseMessage(id, point, MK_LBUTTON);
  m.words[LXSIZING_WORD_EDGES] = z.edges;
  m.words[LXSIZING_WORD_WIDTH] = z.rect.right - z.rect.left;
  m.words[LXSIZING_WORD_HEIGHT] = z.rect.bottom - z.rect.top;
  frame->RaiseMessage(m);
  if (m.words[LXSIZING_WORD_ANSWERED] == 1) {
    z.minimum.cx = std::max<LONG>(1, static_cast<LONG>(m.words[LXSIZING_WORD_MINWIDTH]));
    z.minimum.cy = std::max<LONG>(1, static_cast<LONG>(m.words[LXSIZING_WORD_MINHEIGHT]));
  }
}

// The rectangle the held edges give at point, no smaller than the minimum.
RECT SizedRect(POINT point) {
  const State::Sizing& z = S().sizing;
  const LONG dx = point.x - z.start.x;
  const LONG dy = point.y - z.start.y;
  RECT r = z.startRect;
  if (z.edges & LXSIZING_LEFT) r.left = std::min(r.left + dx, r.right - z.minimum.cx);
  if (z.edges & LXSIZING_RIGHT) r.right = std::max(r.right + dx, r.left + z.minimum.cx);
  if (z.edges & LXSIZING_TOP) r.top = std::min(r.top + dy, r.bottom - z.minimum.cy);
  if (z.edges & LXSIZING_BOTTOM) r.bottom = std::max(r.bottom + dy, r.top + z.minimum.cy);
  return r;
}

bool StartSizing(ElementCore* hit, POINT point) {
  LXWORD edges = 0;
  ElementCore* frame = SizingFrameAt(hit, point, &edges);
  if (frame == nullptr) return false;
  State& s = S();
  s.sizing = State::Sizing{};
  s.sizing.frame = frame->Weak();
  s.sizing.edges = edges;
  s.sizing.start = point;
  s.sizing.startRect = frame->Rect();
  s.sizing.rect = s.sizing.startRect;
  s.cursorName = SizingCursor(edges);
  ComPtr<ILXElement> keep(frame->PublicFace());
  SendSizing(frame, LXM_SIZESTART, point);
  return true;
}

}  // namespace

ElementCore* RootAtPoint(POINT point) { return RootAt(point); }
std::vector<ElementCore*> PathToElement(ElementCore* hit) { return PathTo(hit); }

bool MouseMove(POINT point, DWORD keys) {
  Track(point);
  if (Hooked(WM_MOUSEMOVE, point, keys)) return false;
  State& s = S();
  // A held button shows in the move's button flags, as on Windows.
  if (s.pressed[0]) keys |= MK_LBUTTON;
  if (s.pressed[1]) keys |= MK_RBUTTON;
  if (ElementCore* sized = s.sizing.frame.Get()) {
    tooltip::Dismiss();
    ComPtr<ILXElement> keep(sized->PublicFace());
    s.sizing.rect = SizedRect(point);
    SendSizing(sized, LXM_SIZETRACK, point);
    s.sizing.rect = SizedRect(point);
    s.cursorName = SizingCursor(s.sizing.edges);
    if (!sized->IsDestroyed()) sized->SetRect(s.sizing.rect);
    return true;
  }
  if (drag::OnMove(point, keys)) {
    tooltip::Dismiss();
    // The drag took the press over.
    s.pressed[0].Reset();
    s.cursorName = drag::Cursor();
    return true;
  }
  if (ElementCore* captured = Captured()) {
    ComPtr<ILXElement> keep(captured->PublicFace());
    s.cursorName = ResolveCursor(captured);
    Send(captured, LXM_MOUSEMOVE, point, keys);
    return true;
  }
  ElementCore* root = RootAt(point);
  ElementCore* hit = root ? root->HitTest(point) : nullptr;
  ComPtr<ILXElement> keep(hit ? hit->PublicFace() : nullptr);
  UpdateHover(hit, point, keys);
  tooltip::OnPointerMoved(hit, point);
  if (root == nullptr) SendToPlainWindow(WM_MOUSEMOVE, point, keys);
  if (hit == nullptr || hit->IsDestroyed()) {
    s.cursorName = u"arrow";
    return root != nullptr;
  }
  Send(hit, LXM_SETCURSOR, point, keys);
  s.cursorName = ResolveCursor(hit);
  Send(hit, LXM_MOUSEMOVE, point, keys);
  return true;
}

bool MouseDown(POINT point, Button button, DWORD keys) {
  Track(point);
  winapi::internal::SetKeyState(button == Button::Left ? VK_LBUTTON : VK_RBUTTON, true);
  if (Hooked(button == Button::Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, point, keys)) return false;
  tooltip::Dismiss();
  if (drag::IsDragging()) return true;
  State& s = S();
  ElementCore* root = RootAt(point);
  ComPtr<ILXElement> keepRoot(root ? root->PublicFace() : nullptr);
  // A press anywhere else closes the open menus and self-hiding popups.
  menu::PressOutsideOf(root);
  if (root == nullptr) {
    UpdateHover(nullptr, point, keys);
    const bool left = button == Button::Left;
    SendToPlainWindow(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, point, keys | (left ? MK_LBUTTON : MK_RBUTTON));
    return false;
  }
  HWND hwnd = root->Window()->Handle();
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (top != nullptr && !(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
    SetActiveWindow(top);
  }
  ElementCore* hit = root->IsDestroyed() ? nullptr : root->HitTest(point);
  ComPtr<ILXElement> keep(hit ? hit->PublicFace() : nullptr);
  UpdateHover(hit, point, keys);
  if (hit == nullptr || hit->IsDestroyed()) return true;
  if (button == Button::Left && StartSizing(hit, point)) return true;
  // A press gives the keyboard focus to the control under it (the nearest
  // control at or above the element hit), as the framework's controls take
  // the focus; presses on plain frames leave it where it is.
  for (ElementCore* e = hit; e != nullptr && e != root; e = e->Parent()) {
    if (e->Level() != ElementLevel::Control) continue;
    if ((e->ControlState() & LXSTATE_FOCUSED) == 0 && !e->IsDestroyed()) e->SetFocusHere();
    break;
  }
  if (hit->IsDestroyed()) return true;
  s.pressed[Index(button)] = hit->Weak();
  if (button == Button::Left) {
    drag::OnLeftDown(hit, point);
    hit->SetControlStateBit(LXSTATE_PRESSED, true);
    Send(hit, LXM_LBUTTONDOWN, point, keys | MK_LBUTTON);
  } else {
    Send(hit, LXM_RBUTTONDOWN, point, keys | MK_RBUTTON);
  }
  return true;
}

bool MouseUp(POINT point, Button button, DWORD keys) {
  Track(point);
  winapi::internal::SetKeyState(button == Button::Left ? VK_LBUTTON : VK_RBUTTON, false);
  if (Hooked(button == Button::Left ? WM_LBUTTONUP : WM_RBUTTONUP, point, keys)) return false;
  if (button == Button::Left && S().sizing.frame) {
    State::Sizing& z = S().sizing;
    ElementCore* sized = z.frame.Get();
    ComPtr<ILXElement> keep(sized->PublicFace());
    z.rect = SizedRect(point);
    if (!sized->IsDestroyed()) sized->SetRect(z.rect);
    if (!sized->IsDestroyed()) SendSizing(sized, LXM_SIZEEND, point);
    z = State::Sizing{};
    S().cursorName = ResolveCursor(sized);
    return true;
  }
  if (button == Button::Left && drag::OnLeftUp(point, keys)) {
    S().pressed[0].Reset();
    ElementCore* root = RootAt(point);
    ElementCore* hit = root && !root->IsDestroyed() ? root->HitTest(point) : nullptr;
    ComPtr<ILXElement> keep(hit ? hit->PublicFace() : nullptr);
    UpdateHover(hit, point, keys);
    S().cursorName = hit ? ResolveCursor(hit) : u"arrow";
    return true;
  }
  State& s = S();
  ElementCore* pressed = s.pressed[Index(button)].Get();
  s.pressed[Index(button)].Reset();
  ElementCore* root = RootAt(point);
  ComPtr<ILXElement> keepRoot(root ? root->PublicFace() : nullptr);
  if (pressed == nullptr) {
    if (root == nullptr) SendToPlainWindow(button == Button::Left ? WM_LBUTTONUP : WM_RBUTTONUP, point, keys);
    ElementCore* hit = root ? root->HitTest(point) : nullptr;
    if (hit == nullptr) return root != nullptr;
    Send(hit, button == Button::Left ? LXM_LBUTTONUP : LXM_RBUTTONUP, point, keys);
    return true;
  }
  ComPtr<ILXElement> keep(pressed->PublicFace());
  if (button == Button::Left) pressed->SetControlStateBit(LXSTATE_PRESSED, false);
  Send(pressed, button == Button::Left ? LXM_LBUTTONUP : LXM_RBUTTONUP, point, keys);
  // A click: the button comes up over the element it went down on.
  root = RootAt(point);
  ElementCore* hit = root && !root->IsDestroyed() ? root->HitTest(point) : nullptr;
  ComPtr<ILXElement> keepHit(hit ? hit->PublicFace() : nullptr);
  const bool inside = hit != nullptr && InSubtree(pressed, hit) && !pressed->IsDestroyed();
  if (inside) {
    if (button == Button::Left) {
      const DWORD now = InputTime();
      const bool isDouble = !s.lastWasDouble && s.lastClick.Get() == pressed &&
                            now - s.lastClickTime <= kDoubleClickMs &&
                            std::labs(point.x - s.lastClickPoint.x) <= kDoubleClickDistance &&
                            std::labs(point.y - s.lastClickPoint.y) <= kDoubleClickDistance;
      if (isDouble) {
        s.lastWasDouble = true;
        Send(pressed, LXM_DBLCLICK, point, keys);
      } else {
        s.lastClick = pressed->Weak();
        s.lastClickTime = now;
        s.lastClickPoint = point;
        s.lastWasDouble = false;
        Send(pressed, LXM_CLICK, point, keys);
      }
    } else {
      Send(pressed, LXM_RCLICK, point, keys);
    }
  }
  if (Captured() == nullptr) {
    root = RootAt(point);
    hit = root && !root->IsDestroyed() ? root->HitTest(point) : nullptr;
    ComPtr<ILXElement> keepNow(hit ? hit->PublicFace() : nullptr);
    UpdateHover(hit, point, keys);
  }
  return true;
}

bool Wheel(POINT point, int delta, DWORD keys) {
  Track(point);
  if (Hooked(WM_MOUSEWHEEL, point, keys)) return false;
  tooltip::Dismiss();
  ElementCore* root = RootAt(point);
  ElementCore* hit = root ? root->HitTest(point) : nullptr;
  if (hit == nullptr) return root != nullptr;
  ComPtr<ILXElement> keep(hit->PublicFace());
  LXMessage m = MouseMessage(LXM_MOUSEWHEEL, point, keys);
  m.words[6] = delta;
  hit->RaiseMessage(m);
  return true;
}

bool KeyDown(UINT vk) {
  // The key stays down for GetKeyState until its KeyUp, so a test can hold
  // Shift or Ctrl across a click.
  winapi::internal::SetKeyState(vk, true);
  tooltip::Dismiss();
  if (winapi::internal::TakeDragInput(WM_KEYDOWN, S().cursor, 0, vk)) return true;
  if (drag::OnKeyDown(vk)) return true;
  if (menu::HandleKey(vk)) return true;
  return SendKey(LXM_KEYDOWN, static_cast<LXWORD>(vk), 1);
}

bool KeyUp(UINT vk) {
  winapi::internal::SetKeyState(vk, false);
  return SendKey(LXM_KEYUP, static_cast<LXWORD>(vk), 1);
}

bool Char(WCHAR ch) { return SendKey(LXM_CHAR, static_cast<LXWORD>(ch), 1); }

ElementCore* Hovered() {
  State& s = S();
  for (auto it = s.hover.rbegin(); it != s.hover.rend(); ++it) {
    if (ElementCore* e = it->Get()) return e;
  }
  return nullptr;
}

std::u16string CurrentCursor() { return S().cursorName; }
POINT CursorPoint() { return S().cursor; }

ElementCore* KeysElement() { return KeyTarget(); }

DWORD InputTime() {
  const std::optional<DWORD>& stamped = S().inputTime;
  return stamped ? *stamped : GetTickCount();
}

void SetInputTime(std::optional<DWORD> tick) { S().inputTime = tick; }

void ForgetSubtree(ElementCore* core) {
  drag::OnSubtreeGone(core);
  State& s = S();
  for (auto& w : s.hover) {
    ElementCore* e = w.Get();
    if (InSubtree(core, e)) {
      e->SetControlStateBit(LXSTATE_HOVER, false);
      w.Reset();
    }
  }
  s.hover.erase(std::remove_if(s.hover.begin(), s.hover.end(),
                               [](const WeakElement& w) { return !w; }),
                s.hover.end());
  DropPressesIn(core);
  if (InSubtree(core, s.sizing.frame.Get())) s.sizing = State::Sizing{};
  if (InSubtree(core, s.lastClick.Get())) s.lastClick.Reset();
  if (ElementCore* root = core->WindowRoot()) {
    if (root->Window() && InSubtree(core, root->Window()->Focus().Get())) {
      root->Window()->Focus().Get()->SetControlStateBit(LXSTATE_FOCUSED, false);
      root->Window()->Focus().Reset();
    }
  }
}

void ForgetPress(ElementCore* core) { DropPressesIn(core); }

void Reset() {
  drag::Reset();
  tooltip::Reset();
  S() = State{};
}

}  // namespace uikit::input
