/*
 * Takes the host's hotkeys away and gives them back. Suspend marks each id that was really
 * unregistered; Restore walks those marks and reads the settings afresh, so a key changed in
 * between takes effect.
 */
#include "instructor/GuideHotkeys.h"

#include "core/Log.h"
#include "infohub/infohub.h"
#include "winapi/hotkey.h"
#include "winapi/window.h"

namespace {

constexpr LPCWSTR kTag = u"NewerTeach";

// The account's roaming numbers; a value never written answers 0, so nothing
// is registered that the user did not set.
DWORD RoamNumber(int index) { return DLW_stGetRoamNumber(static_cast<DWORD>(index)); }

GuideHotkeys::RoamNumberReader g_reader = &RoamNumber;

}  // namespace

UINT GuideHotkeys::ToModFlags(UINT hotkeyFlags) {
  UINT mods = 0;
  // The bits need mapping because the orders differ: 1 is Shift here but MOD_ALT in Windows.
  if (hotkeyFlags & 4) mods |= MOD_ALT;
  if (hotkeyFlags & 2) mods |= MOD_CONTROL;
  if (hotkeyFlags & 1) mods |= MOD_SHIFT;
  return mods;
}

HWND GuideHotkeys::HostWindow() { return FindWindowW(kWindowName, kWindowName); }

void GuideHotkeys::Suspend() {
  HWND window = HostWindow();
  if (!window) return;
  for (int id = kFirstId; id <= kLastId; ++id) {
    if (UnregisterHotKey(window, id)) m_suspended |= Bit(id);
  }
}

void GuideHotkeys::Restore() {
  const uint32_t suspended = m_suspended;
  // Cleared before the window is looked up, so a missing window also forgets the ids.
  m_suspended = 0;
  if (suspended == 0) return;
  HWND window = HostWindow();
  if (!window) return;
  for (int id = kFirstId; id <= kLastId; ++id) {
    if ((suspended & Bit(id)) == 0) continue;
    const DWORD value = g_reader ? g_reader(id) : 0;
    // Low byte key, next byte modifiers: 0x0341 gives key 0x41 and flags 3, Ctrl with Shift.
    const UINT key = value & 0xFF;
    if (key == 0) continue;
    if (!RegisterHotKey(window, id, ToModFlags((value >> 8) & 0xFF), key)) {
      LogWrite(u"file", __LINE__, u"func", 3, kTag, u"hotkey %d not registered again", id);
    }
  }
}

GuideHotkeys::RoamNumberReader GuideHotkeys::SetRoamNumberReader(RoamNumberReader reader) {
  const RoamNumberReader old = g_reader;
  g_reader = reader;
  return old;
}
