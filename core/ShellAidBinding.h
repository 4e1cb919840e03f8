// The lazy binding of the platform's shell-aid library, shellaid.dll, loaded
// by name from the bin folder and never linked.
//
// One module handle is shared by every shellaid entry the system uses (the
// message box, the two desktop handlers, and later the offline logic and the
// account entries): the library is loaded when the handle is null and stays
// loaded; each entry is looked up by name on its first use and kept. A
// library that cannot be loaded, or an entry it lacks, makes the call do
// nothing and answer 0; the next call tries the load and the lookup again.
// The path is the bin folder's (Util::GetBinLibraryPath): with an empty or
// relative "OrvixBinPath" nothing is loaded, and the log says why.
//
// UI thread only; the binding's globals are not locked.
#pragma once

#include "winapi/types.h"

namespace ShellAidBinding {

// The shared handle, loading the library when there is none; null when it
// cannot be loaded.
HMODULE Module();

// The address of an entry, kept after its first lookup; null when the
// library or the entry is missing.
FARPROC Entry(const char* name);
template <class Fn>
Fn EntryAs(const char* name) {
  return reinterpret_cast<Fn>(Entry(name));
}

// Frees the library and forgets the handle and every kept entry. For the
// library's unload, and for tests: an entry kept from a library that the
// platform has since unloaded would be a dangling address.
void Unload();

}  // namespace ShellAidBinding

namespace Util {

// Shows the platform's message box: owner window or null, texts in UTF-8,
// `type` the MessageBox type bits (0x30, 0x31, 0x40, 0x41, 0x44 in use).
// Answers the button that closed it (1 OK, 2 Cancel, 6 Yes, 7 No), or 0 when
// the library or its entry "ODMessageBox" is missing, which every caller
// takes as "not confirmed".
int ShowODMessageBox(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type);
// The same for wide texts, converted to UTF-8 (null stays null).
int ShowODMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The box of "ODMessageBox2", at a size in pixels; 0 as above when missing.
int ShowODMessageBox2(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int width, int height);

}  // namespace Util

// The desktop's two handlers for the shell-aid library: where a screen's
// navigation button is (the library aims an animation at it), and a switch to
// a screen id.
typedef int (*GetAnimationTargetHandler)(int screenId, RECT* rect);
typedef int (*SwitchDesktopPageHandler)(int screenId);

// Hand a handler to "ODSetHander_GetAnimationTarget" and
// "ODSetHander_SwitchDesktopPage". When the library or the entry is missing
// the handler is not installed; start-up goes on.
void SetHandlerGetAnimationTarget(GetAnimationTargetHandler handler);
void SetHandlerSwitchDesktopPage(SwitchDesktopPageHandler handler);
