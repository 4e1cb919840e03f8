#include "winapi/hotkey.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/hotkey_sim.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

struct Entry {
  sim::winapi::RegisteredHotkey key;
  DWORD thread = 0;  // the registering thread, for a null window
};

struct Table {
  std::mutex mutex;
  std::vector<Entry> entries;
};

Table& TheTable() {
  static Table table;
  return table;
}

constexpr UINT kKnownModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN | MOD_NOREPEAT;

// Drops the registrations of windows that are gone (handles are never reused).
void PruneLocked(Table& table) {
  std::erase_if(table.entries, [](const Entry& e) { return e.key.hwnd && !IsWindow(e.key.hwnd); });
}

const bool kResetRegistered = [] {
  winapi::internal::AddResetHandler([] {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.entries.clear();
  });
  return true;
}();

}  // namespace

BOOL WINAPI RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if ((modifiers & ~kKnownModifiers) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  if (virtualKey == 0 || virtualKey > 0xFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UINT mods = modifiers & ~static_cast<UINT>(MOD_NOREPEAT);
  const DWORD thread = GetCurrentThreadId();
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  PruneLocked(table);
  for (const Entry& e : table.entries) {
    const bool sameCombination = e.key.modifiers == mods && e.key.key == virtualKey;
    const bool sameId = e.key.hwnd == hwnd && e.key.id == id && (hwnd || e.thread == thread);
    if (sameCombination || sameId) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  table.entries.push_back(Entry{{hwnd, id, mods, virtualKey}, thread});
  return TRUE;
}

BOOL WINAPI UnregisterHotKey(HWND hwnd, int id) {
  const DWORD thread = GetCurrentThreadId();
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  PruneLocked(table);
  const auto it = std::find_if(table.entries.begin(), table.entries.end(), [&](const Entry& e) {
    return e.key.hwnd == hwnd && e.key.id == id && (hwnd || e.thread == thread);
  });
  if (it == table.entries.end()) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  table.entries.erase(it);
  return TRUE;
}

namespace sim::winapi {

std::vector<RegisteredHotkey> RegisteredHotkeys() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  PruneLocked(table);
  std::vector<RegisteredHotkey> out;
  for (const Entry& e : table.entries) out.push_back(e.key);
  return out;
}

bool PressHotkey(UINT modifiers, UINT key) {
  Entry found;
  {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    PruneLocked(table);
    const UINT mods = modifiers & ~static_cast<UINT>(MOD_NOREPEAT);
    const auto it = std::find_if(table.entries.begin(), table.entries.end(),
                                 [&](const Entry& e) { return e.key.modifiers == mods && e.key.key == key; });
    if (it == table.entries.end()) return false;
    found = *it;
  }
  const LPARAM lParam = static_cast<LPARAM>((found.key.key << 16) | found.key.modifiers);
  const WPARAM wParam = static_cast<WPARAM>(found.key.id);
  if (found.key.hwnd) return PostMessageW(found.key.hwnd, WM_HOTKEY, wParam, lParam) != FALSE;
  return PostThreadMessageW(found.thread, WM_HOTKEY, wParam, lParam) != FALSE;
}

}  // namespace sim::winapi
