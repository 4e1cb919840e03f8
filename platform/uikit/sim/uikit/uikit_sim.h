// Control of the GUI framework for tests and the host: reset, input
// injection at screen points, the popup menus, and looking into element
// trees.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atl/atlbase.h"
#include "uikit/uikit.h"

namespace sim::uikit {

// Back to a fresh process: open menus closed and animations stopped without
// reports, every framework window destroyed, the input state, the parsed
// layouts and the registered services forgotten. Elements still referenced
// stay usable without their windows. Call it before sim::winapi::Reset.
void Reset();

// ---- input. Each answers whether a framework window took it: a point
// outside every framework window reaches nothing. keys: MK_SHIFT,
// MK_CONTROL held during the input.
bool MouseMove(POINT screen, DWORD keys = 0);
bool LeftDown(POINT screen, DWORD keys = 0);
bool LeftUp(POINT screen, DWORD keys = 0);
bool RightDown(POINT screen, DWORD keys = 0);
bool RightUp(POINT screen, DWORD keys = 0);
// Move, press, release at one point.
bool Click(POINT screen, DWORD keys = 0);
bool RightClick(POINT screen, DWORD keys = 0);
// Two clicks; the second is the double click (message 113).
bool DoubleClick(POINT screen, DWORD keys = 0);
bool Wheel(POINT screen, int delta, DWORD keys = 0);
// Keys go to the focused element of the window with the keyboard focus
// (else of the active window).
bool KeyDown(UINT vk);
bool KeyUp(UINT vk);
bool Char(WCHAR ch);
// Message 201 for each character, to the same element as Char.
bool TypeText(std::u16string_view text);

POINT CursorPos();
// The name of the cursor over the pointer's element ("arrow" when none is set).
std::u16string CurrentCursor();
// The element under the pointer (null when none), with a reference.
ATL::CComPtr<ILXElement> HoveredElement();

inline constexpr DWORD kDoubleClickMs = 500;

// While one lives, the input injected is taken as having happened at tick
// (GetTickCount's count), as a source that stamps its events gives them.
class ScopedInputTime {
 public:
  explicit ScopedInputTime(DWORD tick);
  ~ScopedInputTime();
  ScopedInputTime(const ScopedInputTime&) = delete;
  ScopedInputTime& operator=(const ScopedInputTime&) = delete;
};

// ---- popup menus
// The balloon tips shown now (ILXBalloonTip), oldest first.
struct BalloonTipInfo {
  std::u16string text;
  POINT point{0, 0};
  LONG mode = 0;
};
std::vector<BalloonTipInfo> ShownBalloonTips();
// The tip of the element under the resting pointer, while it shows: its
// text and the plate's top left on the screen. It shows once the pointer has
// rested this long and goes after the second time (the Win32 defaults).
inline constexpr UINT kTooltipRestMs = 500;
inline constexpr UINT kTooltipShownMs = 5000;
struct TooltipInfo {
  std::u16string text;
  POINT point{0, 0};
};
std::optional<TooltipInfo> ShownTooltip();

struct MenuItemInfo {
  std::u16string name;
  std::u16string text;
  std::u16string icon;
  bool enabled = true;
  bool separator = false;
  bool checked = false;
  bool hasSubMenu = false;
};
bool IsMenuOpen();
// The items of the last opened menu; empty when none is open.
std::vector<MenuItemInfo> OpenMenuItems();
// Chooses an item of the last opened menu by name or place, as a click on
// it would: false when no menu is open, there is no such item, or it is
// disabled or a separator (nothing happens then).
bool ChooseMenuItem(std::u16string_view name);
bool ChooseMenuItemAt(size_t index);
// Closes every open menu as a press outside would (event 546 each).
void DismissMenus();

// ---- trees
// The element at a path of names below root: "a/b/c" is the child named c
// of the child b of the child a (each looked up among direct children
// first, then in the subtree). Null when any step is missing.
ATL::CComPtr<ILXElement> FindElement(ILXElement* root, std::u16string_view path);
// The framework window element of a window handle (or of its host).
ATL::CComPtr<ILXElement> WindowElement(HWND hwnd);
// The element keys go to now: the focus of the window with the keyboard
// focus (null when none).
ATL::CComPtr<ILXElement> KeysElement();
// The message raised on the element as the framework raises the messages of
// its input: the element's hooks and handler, then up its ancestors. For
// elements that input cannot reach (a window under another). False for a
// null or foreign element.
bool RaiseMessage(ILXElement* element, UINT id, LXWORD word4 = 0, LXWORD word5 = 0);
// The element tree as indented lines: class, name, rectangle, flags.
std::string DumpTree(ILXElement* root);
std::string DumpWindow(HWND hwnd);
// Whether anything of the element's subtree awaits painting, and the
// renderer's clearing of it.
bool IsDirty(ILXElement* element);
void ClearDirty(ILXElement* element);

// ---- services and counts
// While refused, a framework class cannot be made: Util::LX::CreateObject
// and layouts fail for it as in a framework without it. Reset ends it.
void RefuseClass(const GUID& clsid, bool refuse);
// Makes the platform core answer object for service (null removes it).
void RegisterPlatformService(const GUID& service, IUnknown* object);
// Called with the window at the start of every modal run (ILXPopupWin::
// RunModal), after it is shown: what the user does while the run lasts
// (clicks at screen points, closes). Null removes it; Reset does too.
void SetModalHook(std::function<void(ILXElement* window)> hook);
size_t LiveElementCount();
size_t RunningAnimationCount();

}  // namespace sim::uikit
