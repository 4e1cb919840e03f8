/*
 * Builds a shell context menu for one or more paths, runs it at a screen point and passes the
 * chosen command back to the menu object. Show tries ShowForItem first for a single path and
 * otherwise uses GetMenuForPaths, which asks the desktop folder for one menu over all items. Both
 * routes fill a popup, swap the owner's window procedure, track, swap back, invoke and release.
 * ShowForItem reaches HookWndProc through file-level pointers, Show reaches SubclassProc through
 * window properties, and both procedures filter messages with Forward.
 */
#include "mirrorscreen/ShellContextMenu.h"

#include <cstdio>

#include "atl/atlbase.h"
#include "core/Log.h"
#include "winapi/menu.h"
#include "winapi/shellinfo.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

// Ids start at 1 because TrackPopupMenu with TPM_RETURNCMD answers 0 when nothing is chosen.
constexpr UINT kFirstCommand = 1;
constexpr UINT kLastCommand = 0x7FFF;

// The single item's menu while it is open (at most one set).
IContextMenu2* g_menu2 = nullptr;
// Both pointers borrow the reference that GetMenuForDesktopItem returns, so ShowForItem nulls them
// after its one Release instead of releasing them too.
IContextMenu3* g_menu3 = nullptr;
// The owner's own procedure while one of ours stands in for it.
WNDPROC g_hookPrevious = nullptr;
WNDPROC g_subclassPrevious = nullptr;

// A 32-bit id needs at most 8 hex digits; id 0x1A2C gives 1a2c, and so the property name
// PCM2-1a2c.
std::u16string ThreadHex() {
  char digits[16] = {};
  std::snprintf(digits, sizeof(digits), "%lx", static_cast<unsigned long>(GetCurrentThreadId()));
  return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

// The table of forwarded menu messages; false when the message is not one
// the menu takes (or its condition does not hold).
bool Forward(IContextMenu2* menu2, IContextMenu3* menu3, UINT message, WPARAM wParam, LPARAM lParam,
             LRESULT* answer) {
  // IContextMenu3 derives from IContextMenu2, so a menu known only by its third interface can
  // still take HandleMenuMsg.
  IContextMenu2* handler = menu2 != nullptr ? menu2 : menu3;
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      // A wParam of 0 marks a request sent by a menu; other values are control ids and belong to
      // the owner's own procedure.
      if (wParam != 0 || handler == nullptr) return false;
      (void)handler->HandleMenuMsg(message, wParam, lParam);
      *answer = TRUE;
      return true;
    case WM_INITMENUPOPUP:
      if (handler == nullptr) return false;
      (void)handler->HandleMenuMsg(message, wParam, lParam);
      *answer = 0;
      return true;
    case WM_MENUCHAR: {
      // WM_MENUCHAR needs an answer, and only HandleMenuMsg2 has an out parameter for it.
      if (menu3 == nullptr) return false;
      LRESULT result = 0;
      (void)menu3->HandleMenuMsg2(message, wParam, lParam, &result);
      *answer = result;
      return true;
    }
    default:
      return false;
  }
}

LRESULT Previous(WNDPROC previous, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // SetWindowLongPtrW may return a handle instead of a callable address, so the old procedure must
  // go through CallWindowProcW.
  return previous != nullptr ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                             : DefWindowProcW(hwnd, message, wParam, lParam);
}

void Invoke(IContextMenu* menu, HWND owner, UINT chosen) {
  CMINVOKECOMMANDINFO info{};
  info.cbSize = sizeof(info);
  info.hwnd = owner;
  // InvokeCommand takes the offset from the first id given to QueryContextMenu, packed as a
  // pointer: a chosen id of 5 becomes offset 4.
  info.lpVerb = MAKEINTRESOURCEA(chosen - kFirstCommand);
  info.nShow = SW_SHOWNORMAL;
  (void)menu->InvokeCommand(&info);
}

void ReleaseOf(IUnknown*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

namespace ShellContextMenu {

std::u16string Menu2PropertyName() { return u"PCM2-" + ThreadHex(); }
std::u16string Menu3PropertyName() { return u"PCM3-" + ThreadHex(); }

bool Show(HWND owner, const std::vector<std::u16string>& paths, POINT point) {
  // False here means that no menu object was found. Closing the menu without a choice gives true,
  // so a second menu does not follow.
  if (paths.size() == 1 && ShowForItem(owner, paths[0], point)) return true;
  IContextMenu* menu = nullptr;
  IContextMenu2* menu2 = nullptr;
  IContextMenu3* menu3 = nullptr;
  if (!GetMenuForPaths(owner, paths, &menu, &menu2, &menu3)) return false;
  const std::u16string name2 = Menu2PropertyName();
  const std::u16string name3 = Menu3PropertyName();
  HMENU popup = CreatePopupMenu();
  if (popup != nullptr) (void)menu->QueryContextMenu(popup, 0, kFirstCommand, kLastCommand, CMF_EXPLORE);
  bool replaced = false;
  if (popup != nullptr && (menu2 != nullptr || menu3 != nullptr)) {
    (void)SetPropW(owner, name2.c_str(), static_cast<HANDLE>(menu2));
    (void)SetPropW(owner, name3.c_str(), static_cast<HANDLE>(menu3));
    // The properties are set before the swap because SubclassProc reads them for each message.
    // Their names carry the thread id, so Show must run on the thread that owns the window, where
    // SubclassProc computes the same names.
    g_subclassPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShellContextMenu::SubclassProc)));
    replaced = g_subclassPrevious != nullptr;
  }
  // TrackPopupMenu runs its own message loop until the menu closes; the owner's messages arrive at
  // the replaced procedure during this call.
  const UINT chosen =
      popup != nullptr ? static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD, point.x, point.y, 0, owner, nullptr))
                       : 0;
  // The owner's procedure comes back before the command runs and before the interfaces are
  // released, since the properties still hold those pointers until they are removed below.
  if (replaced) {
    (void)SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_subclassPrevious));
    g_subclassPrevious = nullptr;
  }
  if (chosen != 0) Invoke(menu, owner, chosen);
  // These are separate references, one from GetUIObjectOf and one from each successful
  // QueryInterface; ReleaseOf skips the null ones.
  IUnknown* objects[] = {menu, menu2, menu3};
  for (IUnknown*& object : objects) ReleaseOf(object);
  if (popup != nullptr) (void)DestroyMenu(popup);
  (void)RemovePropW(owner, name2.c_str());
  (void)RemovePropW(owner, name3.c_str());
  return true;
}

bool ShowForItem(HWND owner, const std::u16string& path, POINT point) {
  if (path.empty()) return false;
  IContextMenu* menu = GetMenuForDesktopItem(path);
  if (menu == nullptr) return false;
  HMENU popup = CreatePopupMenu();
  if (popup != nullptr) (void)menu->QueryContextMenu(popup, 0, kFirstCommand, kLastCommand, CMF_EXPLORE);
  bool replaced = false;
  // GetMenuForDesktopItem has set one of these if the menu offers a message-handling interface; a
  // plain menu needs no swap.
  if (popup != nullptr && (g_menu2 != nullptr || g_menu3 != nullptr)) {
    g_hookPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShellContextMenu::HookWndProc)));
    replaced = g_hookPrevious != nullptr;
  }
  const UINT chosen =
      popup != nullptr ? static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD, point.x, point.y, 0, owner, nullptr))
                       : 0;
  if (replaced) {
    (void)SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hookPrevious));
    g_hookPrevious = nullptr;
  }
  if (chosen != 0) Invoke(menu, owner, chosen);
  menu->Release();
  g_menu2 = nullptr;
  g_menu3 = nullptr;
  if (popup != nullptr) (void)DestroyMenu(popup);
  return true;
}

IContextMenu* GetMenuForDesktopItem(const std::u16string& path) {
  ATL::CComPtr<IShellFolder> desktop;
  ATL::CComPtr<IMalloc> allocator;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop || FAILED(SHGetMalloc(&allocator)) || !allocator) {
    return nullptr;
  }
  ATL::CComPtr<IEnumIDList> children;
  if (FAILED(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &children)) || !children) {
    return nullptr;
  }
  IContextMenu* kept = nullptr;
  PITEMID_CHILD child = nullptr;
  ULONG fetched = 0;
  while (kept == nullptr && children->Next(1, &child, &fetched) == S_OK && fetched == 1) {
    WCHAR childPath[MAX_PATH] = {};
    // An exact, case-sensitive comparison with the child's path. Children without a file-system
    // path fail SHGetPathFromIDListW and are passed over.
    const bool match = SHGetPathFromIDListW(child, childPath) && path.compare(0, MAX_PATH, childPath) == 0;
    if (match) {
      PCUITEMID_CHILD ids[] = {child};
      ATL::CComPtr<IContextMenu> menu;
      if (SUCCEEDED(desktop->GetUIObjectOf(nullptr, 1, ids, __uuidof(IContextMenu), nullptr,
                                           reinterpret_cast<void**>(&menu))) &&
          menu) {
        IContextMenu3* menu3 = nullptr;
        IContextMenu2* menu2 = nullptr;
        // The third interface is preferred. Here kept takes the reference QueryInterface added
        // while the smart pointer drops its own; the last branch has no such extra reference and
        // detaches the original.
        if (SUCCEEDED(menu->QueryInterface(__uuidof(IContextMenu3), reinterpret_cast<void**>(&menu3))) && menu3) {
          g_menu3 = menu3;
          kept = menu3;
        } else if (SUCCEEDED(menu->QueryInterface(__uuidof(IContextMenu2), reinterpret_cast<void**>(&menu2))) &&
                   menu2) {
          g_menu2 = menu2;
          kept = menu2;
        } else {
          kept = menu.Detach();
        }
      }
    }
    // Next hands ownership of each id list to the caller, so it is freed on a match as well as on
    // a miss.
    allocator->Free(child);
    child = nullptr;
    if (match) break;
  }
  return kept;
}

bool GetMenuForPaths(HWND owner, const std::vector<std::u16string>& paths, IContextMenu** menu,
                     IContextMenu2** menu2, IContextMenu3** menu3) {
  *menu = nullptr;
  *menu2 = nullptr;
  *menu3 = nullptr;
  if (paths.empty()) return false;
  ATL::CComPtr<IShellFolder> desktop;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return false;
  std::vector<PIDLIST_RELATIVE> absolute;
  std::vector<PCUITEMID_CHILD> last;
  bool ok = true;
  for (const std::u16string& path : paths) {
    // ParseDisplayName takes a writable string, so it gets a copy of the path.
    std::u16string text = path;
    PIDLIST_RELATIVE list = nullptr;
    if (FAILED(desktop->ParseDisplayName(owner, nullptr, text.data(), nullptr, &list, nullptr)) || list == nullptr) {
      ok = false;
      break;
    }
    absolute.push_back(list);
    ATL::CComPtr<IShellFolder> parent;
    PCUITEMID_CHILD child = nullptr;
    if (FAILED(SHBindToParent(list, __uuidof(IShellFolder), reinterpret_cast<void**>(&parent), &child))) {
      ok = false;
      break;
    }
    // The child id points into list and is no copy, so the full lists must live until
    // GetUIObjectOf has used them.
    last.push_back(child);
  }
  if (ok && FAILED(desktop->GetUIObjectOf(owner, static_cast<UINT>(last.size()), last.data(), __uuidof(IContextMenu),
                                          nullptr, reinterpret_cast<void**>(menu)))) {
    *menu = nullptr;
    ok = false;
  }
  if (ok && *menu != nullptr) {
    if (FAILED((*menu)->QueryInterface(__uuidof(IContextMenu2), reinterpret_cast<void**>(menu2)))) *menu2 = nullptr;
    if (FAILED((*menu)->QueryInterface(__uuidof(IContextMenu3), reinterpret_cast<void**>(menu3)))) *menu3 = nullptr;
  }
  // Reached after a failure too, so the lists parsed before a bad path are freed as well.
  for (PIDLIST_RELATIVE list : absolute) CoTaskMemFree(list);
  return ok && *menu != nullptr;
}

LRESULT CALLBACK HookWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  if (Forward(g_menu2, g_menu3, message, wParam, lParam, &answer)) return answer;
  return Previous(g_hookPrevious, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // GetPropW gives null for a property that is not set, and Forward then leaves the message to the
  // previous procedure.
  auto* menu2 = static_cast<IContextMenu2*>(GetPropW(hwnd, Menu2PropertyName().c_str()));
  auto* menu3 = static_cast<IContextMenu3*>(GetPropW(hwnd, Menu3PropertyName().c_str()));
  LRESULT answer = 0;
  if (Forward(menu2, menu3, message, wParam, lParam, &answer)) return answer;
  return Previous(g_subclassPrevious, hwnd, message, wParam, lParam);
}

}  // namespace ShellContextMenu
