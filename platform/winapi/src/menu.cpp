// Win32 popup menus, kept as lists of entries; TrackPopupMenu answers the
// test's scripted choice, with the menu on the screen while its hook runs.
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/menu.h"
#include "winapi/menu_sim.h"
#include "winapi/rect.h"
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
  std::vector<sim::menus::ShownMenu> shown;
  // What the user chose while the innermost menu was up (AnswerTrackedMenu).
  std::optional<UINT> answer;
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

// A rough width of a text in the UI font: wide (CJK) characters twice as
// wide as the others, generous so that the text fits.
LONG TextWidth(std::u16string_view text) {
  LONG width = 0;
  for (char16_t c : text) width += c >= 0x2E80 ? 13 : 7;
  return width;
}

// Where a menu's entries stand when its top left is at (x, y): each entry's
// rectangle and the whole menu's. sizes holds the measured size of each
// owner-drawn entry (0 x 0 for the others).
void LayOut(sim::menus::ShownMenu& shown, const std::vector<SIZE>& sizes, LONG x, LONG y) {
  LONG width = sim::menus::kMenuMinWidth;
  for (size_t i = 0; i < shown.entries.size(); ++i) {
    const sim::menus::MenuEntry& entry = shown.entries[i];
    if ((entry.flags & MF_OWNERDRAW) != 0) {
      width = std::max<LONG>(width, sizes[i].cx + 2);
      continue;
    }
    const size_t tab = entry.text.find(u'\t');
    const std::u16string_view text = std::u16string_view(entry.text).substr(0, tab);
    LONG needed = 32 + TextWidth(text) + 24;  // check column, text, arrow column
    if (tab != std::u16string::npos) needed += 16 + TextWidth(std::u16string_view(entry.text).substr(tab + 1));
    width = std::max(width, needed);
  }
  LONG top = y + 1;
  shown.entryRects.clear();
  for (size_t i = 0; i < shown.entries.size(); ++i) {
    const sim::menus::MenuEntry& entry = shown.entries[i];
    LONG height = sim::menus::kMenuEntryHeight;
    if ((entry.flags & MF_SEPARATOR) != 0) height = sim::menus::kMenuSeparatorHeight;
    if ((entry.flags & MF_OWNERDRAW) != 0) height = std::max<LONG>(1, sizes[i].cy);
    shown.entryRects.push_back(RECT{x + 1, top, x + width - 1, top + height});
    top += height;
  }
  shown.rect = RECT{x, y, x + width, top + 1};
}

void MoveBy(sim::menus::ShownMenu& shown, LONG dx, LONG dy) {
  OffsetRect(&shown.rect, dx, dy);
  for (RECT& r : shown.entryRects) OffsetRect(&r, dx, dy);
}

// Moved onto the screen: a menu past the right or bottom edge goes left or
// up by as much, never past the left or top edge.
void KeepOnScreen(sim::menus::ShownMenu& shown) {
  const RECT screen = winapi::internal::DesktopRect();
  LONG dx = 0;
  LONG dy = 0;
  if (shown.rect.right > screen.right) dx = screen.right - shown.rect.right;
  if (shown.rect.bottom > screen.bottom) dy = screen.bottom - shown.rect.bottom;
  if (shown.rect.left + dx < screen.left) dx = screen.left - shown.rect.left;
  if (shown.rect.top + dy < screen.top) dy = screen.top - shown.rect.top;
  MoveBy(shown, dx, dy);
}

// The owner hears of each owner-drawn entry (measured, then drawn, as the
// system does when it shows the menu); their sizes.
std::vector<SIZE> MeasureOwnerDrawn(HMENU menu, HWND owner, const std::vector<Entry>& entries) {
  std::vector<SIZE> sizes(entries.size(), SIZE{0, 0});
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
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
    sizes[i] = SIZE{static_cast<LONG>(measure.itemWidth), static_cast<LONG>(measure.itemHeight)};
  }
  return sizes;
}

std::vector<sim::menus::MenuEntry> Record(const std::vector<Entry>& entries) {
  std::vector<sim::menus::MenuEntry> record;
  for (const Entry& e : entries) {
    record.push_back(sim::menus::MenuEntry{e.id, e.text, e.flags, e.submenu != nullptr});
  }
  return record;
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
  const std::vector<SIZE> sizes = MeasureOwnerDrawn(menu, owner, entries);
  size_t shownBefore = 0;
  {
    std::lock_guard lock(state.mutex);
    sim::menus::ShownMenu shown;
    shown.menu = menu;
    shown.owner = owner;
    shown.entries = Record(entries);
    LayOut(shown, sizes, x, y);
    KeepOnScreen(shown);
    shownBefore = state.shown.size();
    state.shown.push_back(std::move(shown));
  }
  std::optional<UINT> outerAnswer;
  {
    std::lock_guard lock(state.mutex);
    outerAnswer = std::exchange(state.answer, std::nullopt);
  }
  if (hook) hook(menu, owner);
  {
    // Gone from the screen with its submenus before the answer.
    std::lock_guard lock(state.mutex);
    if (state.shown.size() > shownBefore) state.shown.resize(shownBefore);
    if (state.answer) choice = Choice{*state.answer, std::nullopt};
    state.answer = outerAnswer;
  }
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
    record.entries = Record(entries);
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

void AnswerTrackedMenu(UINT id) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.answer = id;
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

std::vector<ShownMenu> ShownMenus() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.shown;
}

bool OpenSubmenu(HMENU menu, int position) {
  State& state = TheState();
  HMENU submenu = nullptr;
  HWND owner = nullptr;
  std::vector<Entry> entries;
  {
    std::lock_guard lock(state.mutex);
    auto shown = std::find_if(state.shown.begin(), state.shown.end(),
                              [menu](const ShownMenu& m) { return m.menu == menu; });
    auto it = state.menus.find(menu);
    if (shown == state.shown.end() || it == state.menus.end() || position < 0 ||
        static_cast<size_t>(position) >= it->second.size()) {
      return false;
    }
    submenu = it->second[static_cast<size_t>(position)].submenu;
    auto sub = state.menus.find(submenu);
    if (submenu == nullptr || sub == state.menus.end()) return false;
    // The submenus open under this menu close first.
    shown->openPosition = -1;
    state.shown.erase(shown + 1, state.shown.end());
    owner = state.shown.back().owner;
    entries = sub->second;
  }
  (void)SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu),
                     MAKELPARAM(static_cast<WORD>(position), 0));
  const std::vector<SIZE> sizes = MeasureOwnerDrawn(submenu, owner, entries);
  std::lock_guard lock(state.mutex);
  if (state.shown.empty() || state.shown.back().menu != menu) return false;  // closed meanwhile
  ShownMenu& parent = state.shown.back();
  const RECT entry = parent.entryRects[static_cast<size_t>(position)];
  ShownMenu opened;
  opened.menu = submenu;
  opened.owner = owner;
  opened.entries = Record(entries);
  // Beside the entry, its first entry level with it; to the parent's left
  // when it would pass the screen's right edge.
  LayOut(opened, sizes, parent.rect.right - 2, entry.top - 1);
  if (opened.rect.right > winapi::internal::DesktopRect().right) {
    MoveBy(opened, parent.rect.left + 2 - opened.rect.right, 0);
  }
  KeepOnScreen(opened);
  parent.openPosition = position;
  state.shown.push_back(std::move(opened));
  return true;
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
  state.shown.clear();
  state.hook = nullptr;
}

}  // namespace sim::menus
