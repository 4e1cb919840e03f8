// The US keyboard layout's scan codes and key names, and the machine's
// hotkey table.
#include "winapi/hotkey.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/hotkey_sim.h"
#include "winapi/input.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

struct KeyRow {
  UINT vk;
  UINT scan;
  const char16_t* name;          // the name of the plain scan code
  const char16_t* extendedName;  // with bit 24 set, or null
};

// One row per virtual key that has a scan code; the navigation keys share
// the keypad's codes and are told apart by the extended bit.
const KeyRow kKeys[] = {
    {VK_ESCAPE, 0x01, u"Esc", nullptr},
    {'1', 0x02, u"1", nullptr}, {'2', 0x03, u"2", nullptr}, {'3', 0x04, u"3", nullptr},
    {'4', 0x05, u"4", nullptr}, {'5', 0x06, u"5", nullptr}, {'6', 0x07, u"6", nullptr},
    {'7', 0x08, u"7", nullptr}, {'8', 0x09, u"8", nullptr}, {'9', 0x0A, u"9", nullptr},
    {'0', 0x0B, u"0", nullptr}, {VK_OEM_MINUS, 0x0C, u"-", nullptr}, {VK_OEM_PLUS, 0x0D, u"=", nullptr},
    {VK_BACK, 0x0E, u"Backspace", nullptr}, {VK_TAB, 0x0F, u"Tab", nullptr},
    {'Q', 0x10, u"Q", nullptr}, {'W', 0x11, u"W", nullptr}, {'E', 0x12, u"E", nullptr},
    {'R', 0x13, u"R", nullptr}, {'T', 0x14, u"T", nullptr}, {'Y', 0x15, u"Y", nullptr},
    {'U', 0x16, u"U", nullptr}, {'I', 0x17, u"I", nullptr}, {'O', 0x18, u"O", nullptr},
    {'P', 0x19, u"P", nullptr}, {VK_OEM_4, 0x1A, u"[", nullptr}, {VK_OEM_6, 0x1B, u"]", nullptr},
    {VK_RETURN, 0x1C, u"Enter", u"Num Enter"}, {VK_CONTROL, 0x1D, u"Ctrl", u"Right Ctrl"},
    {'A', 0x1E, u"A", nullptr}, {'S', 0x1F, u"S", nullptr}, {'D', 0x20, u"D", nullptr},
    {'F', 0x21, u"F", nullptr}, {'G', 0x22, u"G", nullptr}, {'H', 0x23, u"H", nullptr},
    {'J', 0x24, u"J", nullptr}, {'K', 0x25, u"K", nullptr}, {'L', 0x26, u"L", nullptr},
    {VK_OEM_1, 0x27, u";", nullptr}, {VK_OEM_7, 0x28, u"'", nullptr}, {VK_OEM_3, 0x29, u"`", nullptr},
    {VK_SHIFT, 0x2A, u"Shift", nullptr}, {VK_OEM_5, 0x2B, u"\\", nullptr},
    {'Z', 0x2C, u"Z", nullptr}, {'X', 0x2D, u"X", nullptr}, {'C', 0x2E, u"C", nullptr},
    {'V', 0x2F, u"V", nullptr}, {'B', 0x30, u"B", nullptr}, {'N', 0x31, u"N", nullptr},
    {'M', 0x32, u"M", nullptr}, {VK_OEM_COMMA, 0x33, u",", nullptr}, {VK_OEM_PERIOD, 0x34, u".", nullptr},
    {VK_OEM_2, 0x35, u"/", u"Num /"}, {VK_RSHIFT, 0x36, u"Right Shift", nullptr},
    {VK_MULTIPLY, 0x37, u"Num *", u"Prnt Scrn"}, {VK_MENU, 0x38, u"Alt", u"Right Alt"},
    {VK_SPACE, 0x39, u"Space", nullptr}, {VK_CAPITAL, 0x3A, u"Caps Lock", nullptr},
    {VK_F1, 0x3B, u"F1", nullptr}, {VK_F2, 0x3C, u"F2", nullptr}, {VK_F3, 0x3D, u"F3", nullptr},
    {VK_F4, 0x3E, u"F4", nullptr}, {VK_F5, 0x3F, u"F5", nullptr}, {VK_F6, 0x40, u"F6", nullptr},
    {VK_F7, 0x41, u"F7", nullptr}, {VK_F8, 0x42, u"F8", nullptr}, {VK_F9, 0x43, u"F9", nullptr},
    {VK_F10, 0x44, u"F10", nullptr}, {VK_PAUSE, 0x45, u"Pause", u"Num Lock"},
    {VK_SCROLL, 0x46, u"Scroll Lock", nullptr},
    {VK_NUMPAD7, 0x47, u"Num 7", u"Home"}, {VK_NUMPAD8, 0x48, u"Num 8", u"Up"},
    {VK_NUMPAD9, 0x49, u"Num 9", u"Page Up"}, {VK_SUBTRACT, 0x4A, u"Num -", nullptr},
    {VK_NUMPAD4, 0x4B, u"Num 4", u"Left"}, {VK_NUMPAD5, 0x4C, u"Num 5", nullptr},
    {VK_NUMPAD6, 0x4D, u"Num 6", u"Right"}, {VK_ADD, 0x4E, u"Num +", nullptr},
    {VK_NUMPAD1, 0x4F, u"Num 1", u"End"}, {VK_NUMPAD2, 0x50, u"Num 2", u"Down"},
    {VK_NUMPAD3, 0x51, u"Num 3", u"Page Down"}, {VK_NUMPAD0, 0x52, u"Num 0", u"Insert"},
    {VK_DECIMAL, 0x53, u"Num Del", u"Delete"}, {VK_SNAPSHOT, 0x54, u"Sys Req", nullptr},
    {VK_F11, 0x57, u"F11", nullptr}, {VK_F12, 0x58, u"F12", nullptr},
    {VK_LWIN, 0x5B, nullptr, u"Left Windows"}, {VK_RWIN, 0x5C, nullptr, u"Right Windows"},
    {VK_APPS, 0x5D, nullptr, u"Application"},
    {VK_F13, 0x64, u"F13", nullptr}, {VK_F14, 0x65, u"F14", nullptr}, {VK_F15, 0x66, u"F15", nullptr},
    {VK_F16, 0x67, u"F16", nullptr}, {VK_F17, 0x68, u"F17", nullptr}, {VK_F18, 0x69, u"F18", nullptr},
    {VK_F19, 0x6A, u"F19", nullptr}, {VK_F20, 0x6B, u"F20", nullptr}, {VK_F21, 0x6C, u"F21", nullptr},
    {VK_F22, 0x6D, u"F22", nullptr}, {VK_F23, 0x6E, u"F23", nullptr}, {VK_F24, 0x76, u"F24", nullptr},
};

// Virtual keys that share another key's scan code.
struct Alias {
  UINT vk;
  UINT scan;
};
const Alias kAliases[] = {
    {VK_LSHIFT, 0x2A}, {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38}, {VK_RMENU, 0x38},
    {VK_HOME, 0x47},   {VK_UP, 0x48},       {VK_PRIOR, 0x49},    {VK_LEFT, 0x4B},  {VK_RIGHT, 0x4D},
    {VK_END, 0x4F},    {VK_DOWN, 0x50},     {VK_NEXT, 0x51},     {VK_INSERT, 0x52}, {VK_DELETE, 0x53},
    {VK_DIVIDE, 0x35}, {VK_NUMLOCK, 0x45},
};

const KeyRow* RowOfScan(UINT scan) {
  for (const auto& row : kKeys) {
    if (row.scan == scan) return &row;
  }
  return nullptr;
}

UINT ScanOf(UINT vk) {
  for (const auto& row : kKeys) {
    if (row.vk == vk) return row.scan;
  }
  for (const auto& alias : kAliases) {
    if (alias.vk == vk) return alias.scan;
  }
  return 0;
}

struct Hotkey {
  HWND hwnd;
  DWORD thread;
  int id;
  UINT modifiers;
  UINT vk;
};

struct HotkeyTable {
  std::mutex mutex;
  std::vector<Hotkey> own;
  std::vector<std::pair<UINT, UINT>> elsewhere;
};

HotkeyTable& Table() {
  static HotkeyTable* table = new HotkeyTable;
  return *table;
}

constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

// A destroyed window's hotkeys are gone.
void DropDeadLocked(HotkeyTable& table) {
  table.own.erase(std::remove_if(table.own.begin(), table.own.end(),
                                 [](const Hotkey& h) { return h.hwnd != nullptr && !IsWindow(h.hwnd); }),
                  table.own.end());
}

[[maybe_unused]] const bool g_resetRegistered = [] {
  winapi::internal::AddResetHandler([] {
    auto& table = Table();
    std::lock_guard guard(table.mutex);
    table.own.clear();
    table.elsewhere.clear();
  });
  return true;
}();

}  // namespace

UINT WINAPI MapVirtualKeyW(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC:
      return ScanOf(code);
    case MAPVK_VSC_TO_VK: {
      const KeyRow* row = RowOfScan(code);
      return row != nullptr ? row->vk : 0;
    }
    case MAPVK_VK_TO_CHAR: {
      if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return code;
      for (const auto& row : kKeys) {
        if (row.vk == code && row.vk >= VK_OEM_1 && row.name != nullptr) return row.name[0];
      }
      return 0;
    }
    default:
      return 0;
  }
}

int WINAPI GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  const UINT scan = (static_cast<DWORD>(lParam) >> 16) & 0xFF;
  const bool extended = (static_cast<DWORD>(lParam) & (1u << 24)) != 0;
  const KeyRow* row = RowOfScan(scan);
  const char16_t* name = nullptr;
  if (row != nullptr) name = extended && row->extendedName != nullptr ? row->extendedName : row->name;
  if (name == nullptr) return 0;
  const std::u16string_view text(name);
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL WINAPI RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  if (hwnd != nullptr && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const UINT mods = modifiers & kModifierMask;
  auto& table = Table();
  std::lock_guard guard(table.mutex);
  DropDeadLocked(table);
  const DWORD thread = GetCurrentThreadId();
  for (const auto& h : table.own) {
    const bool sameOwner = h.hwnd == hwnd && (hwnd != nullptr || h.thread == thread);
    if ((h.modifiers == mods && h.vk == virtualKey) || (sameOwner && h.id == id)) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  for (const auto& [m, vk] : table.elsewhere) {
    if (m == mods && vk == virtualKey) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  table.own.push_back(Hotkey{hwnd, thread, id, mods, virtualKey});
  return TRUE;
}

BOOL WINAPI UnregisterHotKey(HWND hwnd, int id) {
  auto& table = Table();
  std::lock_guard guard(table.mutex);
  DropDeadLocked(table);
  const DWORD thread = GetCurrentThreadId();
  for (auto it = table.own.begin(); it != table.own.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id && (hwnd != nullptr || it->thread == thread)) {
      table.own.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
  return FALSE;
}

namespace sim::winapi {

void HoldHotkeyElsewhere(UINT modifiers, UINT virtualKey, bool held) {
  auto& table = Table();
  std::lock_guard guard(table.mutex);
  const std::pair<UINT, UINT> key{modifiers & kModifierMask, virtualKey};
  auto& list = table.elsewhere;
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
  if (held) list.push_back(key);
}

std::vector<RegisteredHotkey> RegisteredHotkeys() {
  auto& table = Table();
  std::lock_guard guard(table.mutex);
  DropDeadLocked(table);
  std::vector<RegisteredHotkey> out;
  for (const auto& h : table.own) out.push_back(RegisteredHotkey{h.hwnd, h.id, h.modifiers, h.vk});
  return out;
}

bool PressHotkey(UINT modifiers, UINT virtualKey) {
  Hotkey found{};
  {
    auto& table = Table();
    std::lock_guard guard(table.mutex);
    DropDeadLocked(table);
    const UINT mods = modifiers & kModifierMask;
    auto it = std::find_if(table.own.begin(), table.own.end(),
                           [&](const Hotkey& h) { return h.modifiers == mods && h.vk == virtualKey; });
    if (it == table.own.end()) return false;
    found = *it;
  }
  const LPARAM lParam = static_cast<LPARAM>((static_cast<DWORD>(virtualKey) << 16) | (modifiers & 0xFFFF));
  const WPARAM wParam = static_cast<WPARAM>(found.id);
  if (found.hwnd != nullptr) return PostMessageW(found.hwnd, WM_HOTKEY, wParam, lParam) != FALSE;
  return PostThreadMessageW(found.thread, WM_HOTKEY, wParam, lParam) != FALSE;
}

}  // namespace sim::winapi
