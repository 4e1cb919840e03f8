// The framework's check button, tab buttons with their tab panel, and the
// hotkey edit.
//
// Check button: a button with a ticked state. A user click flips it, then
// raises 0x1003 and LXE_CHECKCHANGED ("bChecked"); SetChecked raises
// nothing. Layout: "checked". It draws a box (ticked or not) and its text.
//
// Tab button and tab panel: the tab buttons in a panel's subtree, in tree
// order, are its tabs; at most one is pushed. A click on a tab that is not
// pushed pushes it. Every change of a pushed state raises LXE_TABPUSHED
// ("bPushed") on that button: first the one let go, then the one pushed. The
// panel can be bound to the frame that holds the pages; its owner shows and
// hides them. Layout: "pushed" on a tab button.
//
// Hotkey edit: a key combination as (virtual key, HOTKEYF_* modifiers),
// shown by the key names ("Ctrl + Alt + D", "None" when empty). A key down
// while it has the focus takes that key with the modifiers held (Shift, Ctrl
// and Alt by GetKeyState; HOTKEYF_EXT for the extended keys); a modifier
// alone shows the modifiers and takes nothing; Backspace or Delete alone
// empties it; Escape and Tab are left to the window. The rules are those of
// the Windows hotkey control (HKM_SETRULES): a combination whose HKCOMB_*
// bit is set is given the default modifiers instead. Losing the focus is
// message 1003 with word 4 = 0 as for every control.
#pragma once

#include "uikit/LXObjects.h"

struct ILXCheckButton : ILXButton {
  STDMETHOD(SetChecked)(BOOL checked) PURE;
  STDMETHOD(GetChecked)(BOOL* checked) PURE;
};
PANDREL_INTERFACE_ID(ILXCheckButton, "3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D801")

struct ILXTabButton : ILXButton {
  // Pushing a tab lets go of the panel's other tabs.
  STDMETHOD(SetPushed)(BOOL pushed) PURE;
  STDMETHOD(GetPushed)(BOOL* pushed) PURE;
};
PANDREL_INTERFACE_ID(ILXTabButton, "3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D802")

struct ILXTabPanel : ILXPanel {
  // The frame of the pages (null unbinds); kept with a reference.
  STDMETHOD(BindPageContainer)(ILXFrame* container) PURE;
  STDMETHOD(GetPageContainer)(ILXFrame** container) PURE;
  STDMETHOD(GetTabCount)(LONG* count) PURE;
  // Pushes the tab of that index (tree order); E_INVALIDARG outside.
  STDMETHOD(SelectTab)(LONG index) PURE;
  // -1 when no tab is pushed.
  STDMETHOD(GetSelectedTab)(LONG* index) PURE;
};
PANDREL_INTERFACE_ID(ILXTabPanel, "3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D803")

inline constexpr WORD HOTKEYF_SHIFT = 0x01;
inline constexpr WORD HOTKEYF_CONTROL = 0x02;
inline constexpr WORD HOTKEYF_ALT = 0x04;
inline constexpr WORD HOTKEYF_EXT = 0x08;

inline constexpr WORD HKCOMB_NONE = 0x0001;
inline constexpr WORD HKCOMB_S = 0x0002;
inline constexpr WORD HKCOMB_C = 0x0004;
inline constexpr WORD HKCOMB_A = 0x0008;
inline constexpr WORD HKCOMB_SC = 0x0010;
inline constexpr WORD HKCOMB_SA = 0x0020;
inline constexpr WORD HKCOMB_CA = 0x0040;
inline constexpr WORD HKCOMB_SCA = 0x0080;

struct ILXHotkeyEdit : ILXTextElement {
  STDMETHOD(SetHotKey)(WORD virtualKey, WORD modifiers) PURE;
  STDMETHOD(GetHotKey)(WORD* virtualKey, WORD* modifiers) PURE;
  // HKCOMB_* bits of the combinations refused, and the modifiers they get.
  STDMETHOD(SetRules)(WORD invalidCombinations, WORD defaultModifiers) PURE;
};
PANDREL_INTERFACE_ID(ILXHotkeyEdit, "3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D804")

namespace uikit::clsid {
inline constexpr CLSID CheckButton = winapi::MakeGuid("{3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D801}");
inline constexpr CLSID TabButton = winapi::MakeGuid("{3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D802}");
inline constexpr CLSID TabPanel = winapi::MakeGuid("{3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D803}");
inline constexpr CLSID HotkeyEdit = winapi::MakeGuid("{3B9F6A52-1C47-4E0B-9E7D-52A1C0F6D804}");
}  // namespace uikit::clsid
