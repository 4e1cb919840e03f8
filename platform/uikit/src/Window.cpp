/*
 * Gives window elements their winapi windows and carries window messages back to the elements. Two
 * process-wide lists hold this together: one maps handles to the element that takes their input,
 * the other holds every live WindowState. Ensure() creates a window or borrows the host's,
 * Attach() binds a host to an existing window, and LXWindowProc looks the handle up and passes
 * sizing, showing, closing and destruction on. Several states can share one handle, so letting go
 * of a handle also clears it in the states that borrowed it. Events may run listeners that destroy
 * the element, so handlers hold a reference and test IsDestroyed() afterwards.
 */
#include "Window.h"

#include <algorithm>
#include <map>
#include <vector>

#include "DropTarget.h"
#include "ElementCore.h"
#include "Log.h"
#include "uikit/LXUtil.h"
#include "sharedkit/ZRData.h"
#include "winapi/clock_sim.h"
#include "winapi/error.h"
#include "winapi/dispatch.h"
#include "winapi/window.h"
#include "uikit/LXWindow.h"

namespace uikit {

namespace {

// Handles that take framework input, with their element, in creation order.
struct RootEntry {
  HWND hwnd;
  ElementCore* core;
};
// A static inside the function is built on first use, so the list is ready whatever order other
// static objects are initialized in.
std::vector<RootEntry>& Roots() {
  static std::vector<RootEntry> roots;
  return roots;
}
// Plain pointers without ownership; the constructor adds each state and the destructor removes it.
std::vector<WindowState*>& States() {
  static std::vector<WindowState*> states;
  return states;
}

void AddRoot(HWND hwnd, ElementCore* core) { Roots().push_back(RootEntry{hwnd, core}); }
void RemoveRoot(HWND hwnd) {
  auto& roots = Roots();
  roots.erase(std::remove_if(roots.begin(), roots.end(),
                             [hwnd](const RootEntry& e) { return e.hwnd == hwnd; }),
              roots.end());
}
// Null for an unknown handle, which LXWindowProc relies on to leave such messages to the default
// procedure.
ElementCore* RootOf(HWND hwnd) {
  for (const auto& e : Roots()) {
    if (e.hwnd == hwnd) return e.core;
  }
  return nullptr;
}

// A floating window whose attribute "bHideOnDeactivate" is 1 hides when it
// loses activation, unless a listener of 480 sets "bCancelHide" to 1.
bool HidesOnDeactivate(ElementCore* core) {
  if (core->ClassId() != clsid::FloatingWnd) return false;
  LONG value = 0;
  // A missing attribute makes the read fail and counts as no.
  return SUCCEEDED(core->GetAttributeInt(u"bHideOnDeactivate", &value)) && value == 1;
}

void HideOnDeactivate(ElementCore* core) {
  if (!HidesOnDeactivate(core) || core->IsDestroyed() || core->IsHidden()) return;
  // A listener may drop the last outside reference; this one keeps the element valid for the
  // checks below.
  ComPtr<ILXElement> keep(core->PublicFace());
  (void)core->SetAttribute(u"bCancelHide", LONG{0});
  // The reset to 0 above forgets a refusal from an earlier hide, so only what is set during this
  // event counts.
  core->RaiseEvent(LXE_FLOATING_HIDING, nullptr);
  LONG cancel = 0;
  if (core->IsDestroyed() || (SUCCEEDED(core->GetAttributeInt(u"bCancelHide", &cancel)) && cancel == 1)) return;
  core->ShowCommand(SW_HIDE);
  // Hiding can itself run code that destroys the element, hence the second check.
  if (!core->IsDestroyed()) core->RaiseEvent(LXE_FLOATING_HIDDEN, nullptr);
}

LRESULT CALLBACK LXWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ElementCore* core = RootOf(hwnd);
  WindowState* state = core != nullptr ? core->Window() : nullptr;
  // Only a window the element created itself is handled here; an element's borrowed or attached
  // window fails this test.
  if (state != nullptr && state->Handle() == hwnd && state->OwnsHandle()) {
    switch (message) {
      case WM_WINDOWPOSCHANGING: {
        LXMessage m = ElementCore::MakeMessage(LXM_POSCHANGING);
        // lParam is the address of the WINDOWPOS, valid only during this message. The same lParam
        // goes on to DefWindowProcW, so changes a listener makes to the structure are seen there.
        m.words[4] = static_cast<LXWORD>(lParam);
        ComPtr<ILXElement> keep(core->PublicFace());
        core->RaiseMessage(m);
        break;
      }
      case WM_WINDOWPOSCHANGED:
        state->CheckSize();
        break;
      case WM_SHOWWINDOW:
        if (core->ClassId() == uikit::clsid::PopupWin) {
          // A popup's children hear that it was shown or hidden.
          ComPtr<ILXElement> keep(core->PublicFace());
          // The children are gathered with references first, because a handler may add or remove
          // children while the message goes round.
          std::vector<ComPtr<ILXElement>> children;
          for (size_t i = 0; i < core->ChildCount(); ++i) children.emplace_back(core->ChildFaceAt(i));
          for (size_t i = 0; i < children.size(); ++i) {
            if (ElementCore* child = ElementCore::FromElement(children[i])) {
              child->RaiseMessage(LXM_POPUPSHOWN, wParam != FALSE ? 1 : 0);
            }
          }
        }
        if (wParam != FALSE && HidesOnDeactivate(core)) {
          ComPtr<ILXElement> keep(core->PublicFace());
          core->RaiseEvent(LXE_FLOATING_SHOWN, nullptr);
        }
        break;
      case WM_CLOSE: {
        ComPtr<ILXElement> keep(core->PublicFace());
        (void)state->RequestClose();
        // Returning here keeps the message from DefWindowProcW, which would destroy the window
        // even after a refused close.
        return 0;
      }
      case WM_NCDESTROY:
        // Reached when the handle is destroyed from outside; Close() removes the root first, so
        // its own DestroyWindow does not come here.
        state->OnHandleDestroyed();
        break;
      case WM_ACTIVATE:
        // The high word of wParam carries the minimized state, so only the low word is compared.
        if (LOWORD(wParam) == WA_INACTIVE) HideOnDeactivate(core);
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterWindowClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = LXWindowProc;
  wc.lpszClassName = kWindowClassName;
  // Registered again after a reset of winapi forgot it.
  WNDCLASSEXW existing{};
  if (GetClassInfoExW(nullptr, kWindowClassName, &existing)) return true;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace

WindowState::WindowState(ElementCore* owner, bool host) : m_owner(owner), m_host(host) {
  States().push_back(this);
}

WindowState::~WindowState() {
  // Closing comes before the entry is erased; after that no loop over States() can meet this
  // object.
  Close();
  auto& states = States();
  states.erase(std::remove(states.begin(), states.end(), this), states.end());
}

HWND WindowState::Ensure() {
  if (m_hwnd != nullptr) return m_hwnd;
  // A destroyed element gets no window again.
  if (m_host || m_owner->m_tornDown) return nullptr;
  ElementCore* parent = m_owner->Parent();
  // A window element created under a window host is drawn in the host's window.
  if (parent != nullptr && parent->Window() != nullptr && parent->Window()->IsHost() &&
      parent->Window()->Handle() != nullptr) {
    m_hwnd = parent->Window()->Handle();
    m_owns = false;
    // Records the starting size, so that CheckSize() reports only later changes.
    m_lastSize = m_owner->Size();
    return m_hwnd;
  }
  if (!RegisterWindowClass()) {
    UIKIT_LOG(1, u"cannot register the framework window class (error %lu)", GetLastError());
    return nullptr;
  }
  const RECT r = m_owner->m_rect;
  HWND ownerHwnd = m_ownerHwnd;
  // An owner set explicitly wins. Otherwise the parent's window is used, and asking for it may
  // create that window first.
  if (ownerHwnd == nullptr && parent != nullptr) ownerHwnd = parent->WindowHandle();
  // WS_VISIBLE is masked out so that the window first appears through ShowWindow below, once its
  // root is registered and LXWindowProc can find the element. The call takes a width and height: a
  // rectangle of (100, 50, 400, 250) gives 300 by 200.
  HWND hwnd = CreateWindowExW(m_exStyle, kWindowClassName, m_title.c_str(), m_style & ~WS_VISIBLE,
                              r.left, r.top, r.right - r.left, r.bottom - r.top, ownerHwnd,
                              nullptr, nullptr, nullptr);
  if (hwnd == nullptr) {
    UIKIT_LOG(1, u"cannot create the window of \"%s\" (error %lu)", m_owner->Name().c_str(),
              GetLastError());
    return nullptr;
  }
  m_hwnd = hwnd;
  m_owns = true;
  m_lastSize = SIZE{r.right - r.left, r.bottom - r.top};
  AddRoot(hwnd, m_owner);
  RegisterFrameworkDropTarget(hwnd);
  // SW_SHOWNA shows the window without activating it.
  if (!m_owner->m_hidden) ShowWindow(hwnd, SW_SHOWNA);
  return hwnd;
}

HRESULT WindowState::Attach(HWND hwnd) {
  if (!m_host) return E_FAIL;
  if (!IsWindow(hwnd)) {
    UIKIT_LOG(1, u"AttachWindow: not a window");
    return E_INVALIDARG;
  }
  if (m_hwnd == hwnd) return S_OK;
  // Lets go of an earlier window first. Elements drawn in it lose their handle too and bind again
  // at their next Ensure().
  Detach();
  m_hwnd = hwnd;
  m_owns = false;
  m_lastSize = m_owner->Size();
  AddRoot(hwnd, m_owner);
  m_owner->MarkDirty();
  return S_OK;
}

void WindowState::Detach() {
  if (m_hwnd == nullptr) return;
  HWND old = m_hwnd;
  RemoveRoot(old);
  m_hwnd = nullptr;
  // Window elements drawn in that window lose it too.
  for (WindowState* state : States()) {
    if (state != this && state->m_hwnd == old && !state->m_owns) state->m_hwnd = nullptr;
  }
}

// An own window is destroyed, a host is detached, and a borrower just forgets the handle, since
// the window belongs to someone else.
void WindowState::Close() {
  if (m_hwnd == nullptr) return;
  if (!m_owns) {
    if (m_host) {
      Detach();
    } else {
      m_hwnd = nullptr;
    }
    return;
  }
  HWND hwnd = m_hwnd;
  // Forget it first, so the window's last messages reach nobody.
  RemoveRoot(hwnd);
  // Done while the handle is still valid, before DestroyWindow.
  RevokeFrameworkDropTarget(hwnd);
  m_hwnd = nullptr;
  m_owns = false;
  for (WindowState* state : States()) {
    if (state->m_hwnd == hwnd) state->m_hwnd = nullptr;
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

void WindowState::CloseAll() {
  // Walks a copy, so the loop does not depend on the list staying unchanged while windows are
  // destroyed.
  std::vector<WindowState*> states = States();
  for (WindowState* state : states) state->Close();
  Roots().clear();
}

void WindowState::OnHandleDestroyed() {
  // Destroyed by someone else (DestroyWindow on the handle, a parent going).
  HWND hwnd = m_hwnd;
  // The handle was copied first because the loop below clears m_hwnd in this state as well. m_owns
  // must likewise be read before the loop resets it.
  RemoveRoot(hwnd);
  if (m_owns) RevokeFrameworkDropTarget(hwnd);
  for (WindowState* state : States()) {
    if (state->m_hwnd == hwnd) {
      state->m_hwnd = nullptr;
      state->m_owns = false;
    }
  }
}

// Without a window the element's stored rectangle is returned.
RECT WindowState::RectInParent() const {
  RECT r{};
  if (m_hwnd == nullptr || !GetWindowRect(m_hwnd, &r)) return m_owner->m_rect;
  HWND parent = GetAncestor(m_hwnd, GA_PARENT);
  // A top-level window has the desktop as its parent and keeps screen coordinates. For a child, a
  // 200 by 100 window at screen (130, 70) in a parent whose client area starts at (100, 50) gives
  // (30, 20, 230, 120).
  if (parent != nullptr && parent != GetDesktopWindow()) {
    POINT topLeft{r.left, r.top};
    ScreenToClient(parent, &topLeft);
    r = RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
  }
  return r;
}

void WindowState::MoveTo(const RECT& rect) {
  if (m_hwnd == nullptr) return;
  SetWindowPos(m_hwnd, nullptr, rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Works in two passes: changes are collected first and told afterwards, so that listeners do not
// run while States() is being walked.
void WindowState::CheckSize() {
  if (m_hwnd == nullptr) return;
  const HWND hwnd = m_hwnd;
  std::vector<std::pair<ElementCore*, SIZE>> changed;
  for (WindowState* state : States()) {
    if (state->m_hwnd != hwnd) continue;
    const SIZE size = state->m_owner->Size();
    if (size.cx == state->m_lastSize.cx && size.cy == state->m_lastSize.cy) continue;
    changed.emplace_back(state->m_owner, state->m_lastSize);
    // Updated before anyone is told, so a nested call does not report the same change twice.
    state->m_lastSize = size;
  }
  for (const auto& [core, old] : changed) {
    ComPtr<ILXElement> keep(core->PublicFace());
    core->AfterSizeChange(old);
  }
}

bool WindowState::IsShown() const {
  if (m_hwnd == nullptr) return !m_owner->m_hidden;
  // Reads the window's own style bit, so a shown child of a hidden parent still counts as shown.
  return (GetWindowLongW(m_hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void WindowState::Show(int command) {
  // Stored even without a window, as Ensure() reads it to decide whether to show a new one. Every
  // command but SW_HIDE counts as shown, minimizing included.
  m_owner->m_hidden = command == SW_HIDE;
  if (m_hwnd != nullptr) ShowWindow(m_hwnd, command);
}

HRESULT WindowState::ModifyStyle(bool extended, DWORD remove, DWORD add, UINT swpFlags) {
  DWORD& bits = extended ? m_exStyle : m_style;
  if (m_hwnd != nullptr) {
    // Starts from the live bits, so that style changes made directly on the handle are not lost.
    bits = static_cast<DWORD>(GetWindowLongW(m_hwnd, extended ? GWL_EXSTYLE : GWL_STYLE));
  }
  // Removal comes first, so a bit in both masks ends up set. Bits 6 with remove 2 and add 8 give
  // 12.
  bits = (bits & ~remove) | add;
  if (m_hwnd == nullptr) return S_OK;
  SetWindowLongW(m_hwnd, extended ? GWL_EXSTYLE : GWL_STYLE, static_cast<LONG>(bits));
  // SWP_FRAMECHANGED makes Windows recompute the frame, which setting the style alone does not do.
  SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | swpFlags);
  return S_OK;
}

DWORD WindowState::Style() const {
  if (m_hwnd != nullptr) return static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE));
  return m_style;
}

DWORD WindowState::ExStyle() const {
  if (m_hwnd != nullptr) return static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE));
  return m_exStyle;
}

void WindowState::SetTitle(std::u16string_view title) {
  m_title = title;
  // A borrowed or attached window keeps its own caption; the stored title is used if this state
  // creates a window later.
  if (m_hwnd != nullptr && m_owns) SetWindowTextW(m_hwnd, m_title.c_str());
}

void WindowState::SetOwnerWindow(HWND owner) {
  m_ownerHwnd = owner;
  if (m_hwnd != nullptr && m_owns) {
    SetWindowLongPtrW(m_hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  }
}

void WindowState::SetTopMost(bool topMost) {
  if (topMost) {
    m_exStyle |= WS_EX_TOPMOST;
  } else {
    m_exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  }
  if (m_hwnd != nullptr) {
    // Windows changes the topmost state of an existing window through SetWindowPos; the bit kept
    // above serves a window not created yet.
    SetWindowPos(m_hwnd, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

HRESULT WindowState::RequestClose(bool exitProgram) {
  ComPtr<ILXElement> keep(m_owner->PublicFace());
  // After the event only this local is used, not the members, because a listener may have
  // destroyed the element by then.
  ElementCore* owner = m_owner;
  if (owner->IsDestroyed()) return S_OK;
  (void)owner->SetAttribute(u"bCancelClose", LONG{0});
  ComPtr<IZRData> data;
  if (Util::Data::CreateZRData(&data)) {
    (void)data->SetBool(u"bExitProgram", exitProgram ? TRUE : FALSE);
    (void)data->SetBool(u"bCancelClose", FALSE);
  }
  owner->RaiseEvent(LXE_CLOSEREQUEST, data);
  if (owner->IsDestroyed()) return S_OK;
  LONG cancel = 0;
  BOOL cancelData = FALSE;
  // A listener can refuse through the attribute or through the data object; either is enough. Here
  // any nonzero attribute refuses, while HideOnDeactivate accepts only 1.
  const bool refused = (SUCCEEDED(owner->GetAttributeInt(u"bCancelClose", &cancel)) && cancel != 0) ||
                       (data && SUCCEEDED(data->GetBool(u"bCancelClose", &cancelData)) && cancelData);
  // S_FALSE is a success code, so a caller must compare with it to notice a refusal.
  if (refused && !exitProgram) return S_FALSE;
  return owner->Destroy();
}

void WindowState::CloseAllForExit() {
  // References are taken before any window closes, since closing one may destroy others in the
  // list; the loop below checks each again.
  std::vector<ComPtr<ILXElement>> windows;
  for (WindowState* state : States()) {
    if (state->m_hwnd != nullptr && state->m_owns && !state->m_host) windows.emplace_back(state->m_owner->PublicFace());
  }
  for (const auto& face : windows) {
    ElementCore* core = ElementCore::FromElement(face);
    if (core != nullptr && !core->IsDestroyed() && core->Window() != nullptr) (void)core->Window()->RequestClose(true);
  }
}

namespace {

std::function<void(ILXElement*)>& ModalHook() {
  static std::function<void(ILXElement*)> hook;
  return hook;
}

}  // namespace

void WindowState::SetModalHook(std::function<void(ILXElement*)> hook) { ModalHook() = std::move(hook); }

HRESULT WindowState::RunModal(LONG* result) {
  if (result) *result = 0;
  if (m_inModalRun || m_owner->IsDestroyed()) return E_FAIL;
  ComPtr<ILXElement> keep(m_owner->PublicFace());
  ElementCore* owner = m_owner;
  // Set before the window is shown: EndModal does nothing outside a run, and a listener or the
  // hook may already call it. The loop is then never entered.
  m_inModalRun = true;
  m_modalEnded = false;
  m_modalResult = 0;
  owner->ShowCommand(SW_SHOW);
  // Calls a copy, so the hook may replace itself while it runs.
  if (auto hook = ModalHook()) hook(owner->PublicFace());
  while (!m_modalEnded && !owner->IsDestroyed()) {
    // A WM_QUIT ends the run; the loop above this one sees it too.
    const winapi::internal::ModalStep step = winapi::internal::RunOneModalMessage();
    if (step == winapi::internal::ModalStep::Quit) break;
    // Goes back to the loop condition after each message, as that message may have ended the run
    // or destroyed the element.
    if (step == winapi::internal::ModalStep::Dispatched) continue;
    if (sim::clock::IsVirtual()) {
      UIKIT_LOG(2, u"a modal run on the virtual clock has nothing left to run: it ends");
      break;
    }
    WaitMessage();
  }
  m_inModalRun = false;
  // A run that ends by WM_QUIT, by destruction or on the virtual clock without EndModal gives 0,
  // still with S_OK.
  const LONG value = m_modalEnded ? m_modalResult : 0;
  if (result) *result = value;
  return S_OK;
}

// Only records the result; the loop in RunModal leaves at its next check. A second call before
// that replaces the first value.
void WindowState::EndModal(LONG result) {
  if (!m_inModalRun) return;
  m_modalEnded = true;
  m_modalResult = result;
}

ElementCore* WindowState::RootForHandle(HWND hwnd) {
  // GA_PARENT follows parents and not owners, so an owned top-level window does not lead to its
  // owner's element.
  for (HWND h = hwnd; h != nullptr && h != GetDesktopWindow(); h = GetAncestor(h, GA_PARENT)) {
    if (ElementCore* core = RootOf(h)) return core;
  }
  return nullptr;
}

void WindowState::ForEachRoot(const std::function<void(HWND, ElementCore*)>& fn) {
  // A copy, so fn may create or close windows during the walk.
  std::vector<RootEntry> roots = Roots();
  for (const auto& e : roots) fn(e.hwnd, e.core);
}

// ---------------------------------------------------------------------------
// ElementCore's window operations

HWND ElementCore::WindowHandle() {
  ElementCore* root = WindowRoot();
  if (root == nullptr || root->m_window == nullptr) return nullptr;
  // Asking for the handle can create the window, so this is more than a plain read.
  return root->m_window->Ensure();
}

}  // namespace uikit
