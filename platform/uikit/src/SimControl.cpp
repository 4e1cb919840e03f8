/*
 * Drives the framework without a real user: it feeds in pointer and key input, operates open
 * menus, and reports elements, tips and repaint marks. Input calls go to the same input core that
 * the queries for cursor, hover and keys read, so an action can be followed directly by a look at
 * its result. Elements cross this boundary as counted ILXElement pointers and are turned into
 * ElementCore inside. The state belongs to the framework's shared objects and lasts from one call
 * to the next until Reset clears it.
 */
#include <sstream>

#include "Animator.h"
#include "ClassRegistry.h"
#include "ElementCore.h"
#include "Input.h"
#include "Layout.h"
#include "Menu.h"
#include "Objects.h"
#include "PictureCache.h"
#include "PlatformCore.h"
#include "Tooltip.h"
#include "Window.h"
#include "uikit/uikit_sim.h"
#include "winapi/text.h"

namespace sim::uikit {

namespace core = ::uikit;
using ::uikit::ElementCore;

// The leading :: is needed, because within sim::uikit a plain uikit names this namespace and not
// the framework's.
void SetModalHook(std::function<void(ILXElement* window)> hook) {
  ::uikit::WindowState::SetModalHook(std::move(hook));
}

// Puts the shared state back between runs. The modal hook goes first, so the steps after it,
// closing the windows among them, cannot call into a caller's hook. Element pointers that a caller
// still holds are not released here.
void Reset() {
  ::uikit::WindowState::SetModalHook(nullptr);
  core::PictureCache::Instance().Clear();
  core::menu::Reset();
  core::Animator::Instance().Reset();
  core::input::Reset();
  core::WindowState::CloseAll();
  core::ClearLayoutCache();
  // The second core is a namespace inside the framework; the first is only the alias declared
  // above.
  core::core::Reset();
  core::ClearRefusedFrameworkClasses();
}

void RefuseClass(const GUID& clsid, bool refuse) { core::RefuseFrameworkClass(clsid, refuse); }

bool MouseMove(POINT screen, DWORD keys) { return core::input::MouseMove(screen, keys); }
bool LeftDown(POINT screen, DWORD keys) {
  return core::input::MouseDown(screen, core::input::Button::Left, keys);
}
bool LeftUp(POINT screen, DWORD keys) {
  return core::input::MouseUp(screen, core::input::Button::Left, keys);
}
bool RightDown(POINT screen, DWORD keys) {
  return core::input::MouseDown(screen, core::input::Button::Right, keys);
}
bool RightUp(POINT screen, DWORD keys) {
  return core::input::MouseUp(screen, core::input::Button::Right, keys);
}

// Moves the pointer only when it is elsewhere, so a repeated click on one spot sends no extra
// move. Press and release are kept in separate variables because a direct || would skip the
// release once the press returned true.
bool Click(POINT screen, DWORD keys) {
  const POINT at = core::input::CursorPoint();
  if (at.x != screen.x || at.y != screen.y) (void)MouseMove(screen, keys);
  const bool down = LeftDown(screen, keys);
  const bool up = LeftUp(screen, keys);
  return down || up;
}

bool RightClick(POINT screen, DWORD keys) {
  const POINT at = core::input::CursorPoint();
  if (at.x != screen.x || at.y != screen.y) (void)MouseMove(screen, keys);
  const bool down = RightDown(screen, keys);
  const bool up = RightUp(screen, keys);
  return down || up;
}

// Two full clicks at the same point, with no move before the second unless the first changed the
// cursor position. The time between them is whatever the input core reads, which ScopedInputTime
// can hold at a fixed tick.
bool DoubleClick(POINT screen, DWORD keys) {
  const bool first = Click(screen, keys);
  const bool second = Click(screen, keys);
  return first || second;
}

ScopedInputTime::ScopedInputTime(DWORD tick) { core::input::SetInputTime(tick); }
// Sets no time at all and does not bring back an earlier one, so the end of an inner scope also
// ends the outer scope's fixed time.
ScopedInputTime::~ScopedInputTime() { core::input::SetInputTime(std::nullopt); }

bool Wheel(POINT screen, int delta, DWORD keys) { return core::input::Wheel(screen, delta, keys); }
bool KeyDown(UINT vk) { return core::input::KeyDown(vk); }
bool KeyUp(UINT vk) { return core::input::KeyUp(vk); }
bool Char(WCHAR ch) { return core::input::Char(ch); }

bool TypeText(std::u16string_view text) {
  bool any = false;
  // Char stands before the ||, so each unit is sent even after an earlier one returned true. Only
  // characters are sent, without key presses, and a character outside the basic plane goes as its
  // two surrogates.
  for (char16_t ch : text) any = core::input::Char(ch) || any;
  return any;
}

POINT CursorPos() { return core::input::CursorPoint(); }
std::u16string CurrentCursor() { return core::input::CurrentCursor(); }

ATL::CComPtr<ILXElement> HoveredElement() {
  ElementCore* e = core::input::Hovered();
  // The smart pointer takes a reference of its own, so the caller can keep the element after the
  // pointer has moved on.
  return ATL::CComPtr<ILXElement>(e ? e->PublicFace() : nullptr);
}

bool IsMenuOpen() { return !core::menu::OpenMenus().empty(); }

// Reads the last of the open menus only; the items of the menus before it are not listed. The
// entries are copies, which stay valid after the menu closes.
std::vector<MenuItemInfo> OpenMenuItems() {
  std::vector<MenuItemInfo> items;
  auto menus = core::menu::OpenMenus();
  if (menus.empty()) return items;
  for (core::MenuItemElement* item : menus.back()->Items()) {
    MenuItemInfo info;
    info.name = item->Name();
    info.text = item->Text();
    info.icon = item->Icon();
    info.enabled = item->IsEnabled();
    info.separator = item->Separator();
    info.checked = item->Checked();
    info.hasSubMenu = item->SubMenu() != nullptr;
    items.push_back(std::move(info));
  }
  return items;
}

bool ChooseMenuItem(std::u16string_view name) {
  auto menus = core::menu::OpenMenus();
  if (menus.empty()) return false;
  for (core::MenuItemElement* item : menus.back()->Items()) {
    // The first item with exactly this name is chosen, case included. An item of another open menu
    // is not found.
    if (item->Name() == name) return core::menu::Choose(item);
  }
  return false;
}

// The index counts as in OpenMenuItems, separators included: in a menu of Open, a separator and
// Close, Close has index 2.
bool ChooseMenuItemAt(size_t index) {
  auto menus = core::menu::OpenMenus();
  if (menus.empty()) return false;
  auto items = menus.back()->Items();
  if (index >= items.size()) return false;
  return core::menu::Choose(items[index]);
}

std::vector<BalloonTipInfo> ShownBalloonTips() {
  std::vector<BalloonTipInfo> out;
  for (const core::BalloonTipObject* tip : core::BalloonTipObject::All()) {
    // All() also holds tips that are not on show, so each one is asked.
    if (tip->Shown()) out.push_back(BalloonTipInfo{tip->Text(), tip->Point(), tip->Mode()});
  }
  return out;
}

std::optional<TooltipInfo> ShownTooltip() {
  const std::optional<core::tooltip::Shown> tip = core::tooltip::Current();
  if (!tip) return std::nullopt;
  return TooltipInfo{tip->text, tip->at};
}

void DismissMenus() { core::menu::PressOutsideOf(nullptr); }

// Follows the names between slashes down from the root: "panel/ok" looks for panel first and then
// for ok starting at panel. An empty path gives the root itself, and a name that is not found ends
// the walk with an empty pointer.
ATL::CComPtr<ILXElement> FindElement(ILXElement* root, std::u16string_view path) {
  ElementCore* e = ElementCore::FromElement(root);
  size_t start = 0;
  while (e != nullptr && start < path.size()) {
    size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view name = path.substr(start, end - start);
    ElementCore* next = nullptr;
    for (size_t i = 0; i < e->ChildCount() && next == nullptr; ++i) {
      if (e->ChildAt(i)->Name() == name) next = e->ChildAt(i);
    }
    // Direct children win; FindByName is asked only when none of them has the name.
    if (next == nullptr) next = e->FindByName(name);
    e = next;
    // Steps over the slash. After the last name this is beyond the path's end, which stops the
    // loop; after a trailing slash it equals the length, so "panel/" finds the same as "panel".
    start = end + 1;
  }
  return ATL::CComPtr<ILXElement>(e ? e->PublicFace() : nullptr);
}

ATL::CComPtr<ILXElement> WindowElement(HWND hwnd) {
  ElementCore* e = core::WindowState::RootForHandle(hwnd);
  return ATL::CComPtr<ILXElement>(e ? e->PublicFace() : nullptr);
}

ATL::CComPtr<ILXElement> KeysElement() {
  ElementCore* focus = core::input::KeysElement();
  return ATL::CComPtr<ILXElement>(focus ? focus->PublicFace() : nullptr);
}

namespace {

// Writes one line per element and then its children, two spaces deeper each level. Only what
// differs from the ordinary is added: an enabled, visible, opaque element shows just its class,
// name and rectangle, as in "ok" (0,0,80,24) after the class name. Children of a hidden element
// are written too. Text that compares dumps depends on this wording and order.
void Dump(ElementCore* e, int depth, std::ostringstream& out) {
  const RECT r = e->Rect();
  out << std::string(static_cast<size_t>(depth) * 2, ' ')
      << winapi::internal::ToUtf8(core::ClassNameOf(e->ClassId()));
  if (!e->Name().empty()) out << " \"" << winapi::internal::ToUtf8(e->Name()) << "\"";
  out << " (" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
  if (e->IsHidden()) out << " hidden";
  if (!e->IsEnabled()) out << " disabled";
  if (e->IsMouseTransparent()) out << " transparent";
  if ((e->ControlState() & LXSTATE_FOCUSED) != 0) out << " focused";
  if (e->Alpha() != 255) out << " alpha=" << e->Alpha();
  if (e->Outer() != nullptr) out << " custom";
  if (!e->Text().empty()) out << " text=\"" << winapi::internal::ToUtf8(e->Text()) << "\"";
  out << "\n";
  for (size_t i = 0; i < e->ChildCount(); ++i) Dump(e->ChildAt(i), depth + 1, out);
}

}  // namespace

std::string DumpTree(ILXElement* root) {
  std::ostringstream out;
  if (ElementCore* e = ElementCore::FromElement(root)) Dump(e, 0, out);
  return out.str();
}

// A handle without a framework window gives an empty string, as does DumpTree for an element that
// is not the framework's.
std::string DumpWindow(HWND hwnd) {
  ATL::CComPtr<ILXElement> root = WindowElement(hwnd);
  return root ? DumpTree(root) : std::string();
}

// True says only that the element was the framework's and the message was raised, not that anyone
// handled it. The two values become words 4 and 5 of the message.
bool RaiseMessage(ILXElement* element, UINT id, LXWORD word4, LXWORD word5) {
  ElementCore* e = ElementCore::FromElement(element);
  if (e == nullptr) return false;
  (void)e->RaiseMessage(id, word4, word5);
  return true;
}

// Asks about the whole subtree, the counterpart of ClearDirty: clear the marks, act, then ask here
// whether the act called for a repaint. An element that is not the framework's reports false.
bool IsDirty(ILXElement* element) {
  ElementCore* e = ElementCore::FromElement(element);
  return e != nullptr && e->AnyDirty();
}

void ClearDirty(ILXElement* element) {
  if (ElementCore* e = ElementCore::FromElement(element)) e->ClearDirtyTree();
}

void RegisterPlatformService(const GUID& service, IUnknown* object) {
  core::core::RegisterService(service, object);
}

// The qualifier matters: without it the function would call itself.
size_t LiveElementCount() { return core::LiveElementCount(); }
size_t RunningAnimationCount() { return core::Animator::Instance().RunningCount(); }

}  // namespace sim::uikit
