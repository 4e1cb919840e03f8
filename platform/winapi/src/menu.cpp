// Win32 popup menus, kept as lists of entries; TrackPopupMenu answers the
// test's scripted choice.
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/menu.h"
#include "winapi/menu_sim.h"
#include "winapi/window.h"

namespace {

struct Entry {
  UINT flags = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;  // owner-drawn entries
};

struct Choice {
  UINT id = 0;
  std::optional<std::u16string> text;
};

struct State {
  std::recursive_mutex mutex;
  std::map<HMENU, std::vector<Entry>> menus;
  uintptr_t next = 0x4D000;
  std::deque<Choice> script;
  std::vector<sim::menus::TrackedMenu> tracked;
  std::function<void(HMENU, HWND)> hook;
};

State& TheState() {
  static State* state = new State();
  return *state;
}

[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] { sim::menus::Reset(); });
  return true;
}();

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

Entry MakeEntry(UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  Entry entry;
  entry.flags = flags & ~MF_BYPOSITION;
  if ((flags & MF_POPUP) != 0) {
    entry.submenu = reinterpret_cast<HMENU>(idOrMenu);
  } else if ((flags & MF_SEPARATOR) == 0) {
    entry.id = static_cast<UINT>(idOrMenu);
  }
  if ((flags & MF_OWNERDRAW) != 0) {
    entry.data = reinterpret_cast<ULONG_PTR>(text);
  } else if (text != nullptr && (flags & MF_SEPARATOR) == 0) {
    entry.text = text;
  }
  return entry;
}

// The entry of a command id, searched through the submenus too.
const Entry* FindById(State& state, HMENU menu, UINT id, int depth = 0) {
  auto it = state.menus.find(menu);
  if (it == state.menus.end() || depth > 16) return nullptr;
  for (const Entry& entry : it->second) {
    if (entry.submenu != nullptr) {
      if (const Entry* found = FindById(state, entry.submenu, id, depth + 1)) return found;
    } else if ((entry.flags & MF_SEPARATOR) == 0 && entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

const Entry* FindByText(State& state, HMENU menu, const std::u16string& text, int depth = 0) {
  auto it = state.menus.find(menu);
  if (it == state.menus.end() || depth > 16) return nullptr;
  for (const Entry& entry : it->second) {
    if (entry.submenu != nullptr) {
      if (const Entry* found = FindByText(state, entry.submenu, text, depth + 1)) return found;
    } else if ((entry.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) == 0 && entry.text == text) {
      return &entry;
    }
  }
  return nullptr;
}

void Destroy(State& state, HMENU menu, int depth) {
  auto it = state.menus.find(menu);
  if (it == state.menus.end() || depth > 16) return;
  std::vector<Entry> entries = std::move(it->second);
  state.menus.erase(it);
  for (const Entry& entry : entries) {
    if (entry.submenu != nullptr) Destroy(state, entry.submenu, depth + 1);
  }
}

}  // namespace

HMENU WINAPI CreatePopupMenu() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  HMENU menu = reinterpret_cast<HMENU>(state.next);
  state.next += 4;
  state.menus[menu];
  return menu;
}

BOOL WINAPI DestroyMenu(HMENU menu) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (state.menus.find(menu) == state.menus.end()) return Fail(ERROR_INVALID_MENU_HANDLE);
  Destroy(state, menu, 0);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.menus.find(menu) != state.menus.end() ? TRUE : FALSE;
}

BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR uIDNewItem, LPCWSTR text) {
  return InsertMenuW(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, uIDNewItem, text);
}

BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR uIDNewItem, LPCWSTR text) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  auto it = state.menus.find(menu);
  if (it == state.menus.end()) return Fail(ERROR_INVALID_MENU_HANDLE);
  if ((flags & MF_POPUP) != 0 && state.menus.find(reinterpret_cast<HMENU>(uIDNewItem)) == state.menus.end()) {
    return Fail(ERROR_INVALID_MENU_HANDLE);
  }
  std::vector<Entry>& entries = it->second;
  size_t at = entries.size();
  if ((flags & MF_BYPOSITION) != 0) {
    if (position < entries.size()) at = position;
  } else {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].submenu == nullptr && entries[i].id == position) {
        at = i;
        break;
      }
    }
  }
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), MakeEntry(flags, uIDNewItem, text));
  return TRUE;
}

int WINAPI GetMenuItemCount(HMENU menu) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  auto it = state.menus.find(menu);
  if (it == state.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(it->second.size());
}

UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  auto it = state.menus.find(menu);
  if (it == state.menus.end() || position < 0 || static_cast<size_t>(position) >= it->second.size()) {
    return static_cast<UINT>(-1);
  }
  const Entry& entry = it->second[static_cast<size_t>(position)];
  return entry.submenu != nullptr ? static_cast<UINT>(-1) : entry.id;
}

int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int cch, UINT flags) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const Entry* entry = nullptr;
  if ((flags & MF_BYPOSITION) != 0) {
    auto it = state.menus.find(menu);
    if (it != state.menus.end() && item < it->second.size()) entry = &it->second[item];
  } else {
    entry = FindById(state, menu, item);
  }
  if (entry == nullptr) return 0;
  if (text == nullptr || cch <= 0) return static_cast<int>(entry->text.size());
  const size_t count = std::min(entry->text.size(), static_cast<size_t>(cch - 1));
  entry->text.copy(text, count);
  text[count] = 0;
  return static_cast<int>(count);
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  State& state = TheState();
  std::vector<Entry> entries;
  std::function<void(HMENU, HWND)> hook;
  Choice choice;
  {
    std::lock_guard lock(state.mutex);
    auto it = state.menus.find(menu);
    if (it == state.menus.end() || !IsWindow(owner)) return Fail(ERROR_INVALID_PARAMETER);
    entries = it->second;
    hook = state.hook;
    if (!state.script.empty()) {
      choice = state.script.front();
      state.script.pop_front();
    }
  }
  // The owner hears of the menu as it opens and of each owner-drawn entry.
  (void)SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  for (const Entry& entry : entries) {
    if ((entry.flags & MF_OWNERDRAW) == 0) continue;
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, entry.id, 0, 0, entry.data};
    (void)SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = entry.id;
    draw.hwndItem = reinterpret_cast<HWND>(menu);
    draw.rcItem = RECT{0, 0, static_cast<LONG>(measure.itemWidth), static_cast<LONG>(measure.itemHeight)};
    draw.itemData = entry.data;
    (void)SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  }
  if (hook) hook(menu, owner);
  UINT chosen = 0;
  sim::menus::TrackedMenu record;
  {
    std::lock_guard lock(state.mutex);
    const Entry* entry = nullptr;
    if (choice.text) {
      entry = FindByText(state, menu, *choice.text);
    } else if (choice.id != 0) {
      entry = FindById(state, menu, choice.id);
      if (entry != nullptr && (entry->flags & (MF_GRAYED | MF_DISABLED)) != 0) entry = nullptr;
    }
    if (entry != nullptr) chosen = entry->id;
    record.owner = owner;
    record.point = POINT{x, y};
    record.flags = flags;
    for (const Entry& e : entries) {
      record.entries.push_back(sim::menus::MenuEntry{e.id, e.text, e.flags, e.submenu != nullptr});
    }
    record.chosen = chosen;
    state.tracked.push_back(std::move(record));
  }
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
  if (chosen == 0) return FALSE;
  (void)SendMessageW(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}

namespace sim::menus {

void ChooseCommand(UINT id) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.script.push_back(Choice{id, std::nullopt});
}

void ChooseText(const std::u16string& text) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.script.push_back(Choice{0, text});
}

std::vector<TrackedMenu> TrackedMenus() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.tracked;
}

void WhileTracking(std::function<void(HMENU menu, HWND owner)> hook) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.hook = std::move(hook);
}

size_t LiveMenus() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.menus.size();
}

void Reset() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.menus.clear();
  state.script.clear();
  state.tracked.clear();
  state.hook = nullptr;
}

}  // namespace sim::menus
