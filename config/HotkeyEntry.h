// A hotkey as the settings exchange it: id (the roaming number that stores
// it), title, HOTKEYF modifiers and virtual key, and the defaults; its
// stored form (modifiers low byte × 256 + key low byte) and its text.
#pragma once

#include <cstdint>

#include "sharedkit/ZRString.h"
#include "winapi/types.h"

struct HotkeyEntry {
  static constexpr DWORD kSwitchToWindows = 4;
  static constexpr DWORD kOtherHostHotkey = 3;
  static constexpr WORD kDefaultModifiers = 6;  // Ctrl and Alt
  static constexpr WORD kDefaultKey = 0x44;     // D

  DWORD id = 0;
  CZRStringW title;
  WORD modifiers = 0;
  WORD key = 0;
  WORD defaultModifiers = kDefaultModifiers;
  WORD defaultKey = kDefaultKey;

  // Bits 8 to 15 the modifiers, 0 to 7 the key.
  static HotkeyEntry FromStored(DWORD id, DWORD stored);
  static DWORD Pack(WORD modifiers, WORD key) { return ((modifiers & 0xFFu) << 8) | (key & 0xFFu); }
  DWORD Stored() const { return Pack(modifiers, key); }

  // "Ctrl + Shift + Alt + key" by the keyboard's key names, in that order;
  // the string-bundle text HOTKEY_EMPTY_TIPS when nothing is named.
  static CZRStringW FormatText(WORD modifiers, WORD key);
  // The key's name from the keyboard layout, as an extended key when asked.
  static CZRStringW KeyName(WORD virtualKey, bool extended);
};

// Why a combination cannot be the hotkey.
enum class HotkeyProblem {
  None,
  NoKey,           // modifiers without a key
  SameAsOther,     // the host's hotkey 3 has it
  TakenElsewhere,  // it cannot be registered (another program holds it)
};

// Checks a combination the user chose: 0 (no hotkey) is allowed; otherwise a
// trial registration on `window` (null: the calling thread), released at once.
HotkeyProblem CheckHotkey(WORD modifiers, WORD key, DWORD otherStored, HWND window);
