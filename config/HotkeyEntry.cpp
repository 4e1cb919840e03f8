#include "config/HotkeyEntry.h"

#include <vector>

#include "core/ConfigString.h"
#include "core/Log.h"
#include "winapi/error.h"
#include "winapi/hotkey.h"
#include "winapi/input.h"

namespace {

constexpr WORD kShift = 0x01;
constexpr WORD kControl = 0x02;
constexpr WORD kAlt = 0x04;
constexpr WORD kExtended = 0x08;
// The trial registration's id, outside the ids the host uses.
constexpr int kTrialHotkeyId = 0xBF00;

UINT ToModFlags(WORD modifiers) {
  UINT mods = 0;
  if (modifiers & kShift) mods |= MOD_SHIFT;
  if (modifiers & kControl) mods |= MOD_CONTROL;
  if (modifiers & kAlt) mods |= MOD_ALT;
  return mods;
}

}  // namespace

HotkeyEntry HotkeyEntry::FromStored(DWORD id, DWORD stored) {
  HotkeyEntry entry;
  entry.id = id;
  entry.modifiers = static_cast<WORD>((stored >> 8) & 0xFF);
  entry.key = static_cast<WORD>(stored & 0xFF);
  return entry;
}

CZRStringW HotkeyEntry::KeyName(WORD virtualKey, bool extended) {
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  const LONG lParam = static_cast<LONG>((scan << 16) | (extended ? (1u << 24) : 0));
  // Grown while the name fills the buffer.
  for (int size = 128; size <= 4096; size *= 2) {
    std::vector<WCHAR> buffer(static_cast<size_t>(size), 0);
    const int n = GetKeyNameTextW(lParam, buffer.data(), size);
    if (n < size - 1) return CZRStringW(buffer.data(), n > 0 ? n : 0);
  }
  return CZRStringW();
}

CZRStringW HotkeyEntry::FormatText(WORD modifiers, WORD key) {
  CZRStringW text;
  if (modifiers & kControl) text += KeyName(VK_CONTROL, false) + u" + ";
  if (modifiers & kShift) text += KeyName(VK_SHIFT, false) + u" + ";
  if (modifiers & kAlt) text += KeyName(VK_MENU, false) + u" + ";
  text += KeyName(key, (modifiers & kExtended) != 0);
  if (text.IsEmpty()) text = LoadConfigString(u"HOTKEY_EMPTY_TIPS");
  return text;
}

HotkeyProblem CheckHotkey(WORD modifiers, WORD key, DWORD otherStored, HWND window) {
  if (key == 0) return modifiers == 0 ? HotkeyProblem::None : HotkeyProblem::NoKey;
  if (HotkeyEntry::Pack(modifiers, key) == (otherStored & 0xFFFF)) return HotkeyProblem::SameAsOther;
  if (!RegisterHotKey(window, kTrialHotkeyId, ToModFlags(modifiers), key)) {
    LogWrite(u"file", __LINE__, u"func", 2, u"ConfigHotkeyPanel", u"the hotkey 0x%04lx cannot be registered (error %lu)",
              HotkeyEntry::Pack(modifiers, key), GetLastError());
    return HotkeyProblem::TakenElsewhere;
  }
  (void)UnregisterHotKey(window, kTrialHotkeyId);
  return HotkeyProblem::None;
}
