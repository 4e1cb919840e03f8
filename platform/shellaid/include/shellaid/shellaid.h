// shellaid: the platform's shell-aid library, which the system loads by name
// ("<bin>\shellaid.dll", LoadLibraryW/GetProcAddress) and never links.
//
// Two binaries:
// - libshellaid.so (this module) holds the behaviour and the state: the
//   handlers the desktop handed over and the message boxes. Tests and the
//   host drive it through sim::shellaid (shellaid_sim.h).
// - shellaid.dll (dll/shellaid_dll.cpp) is a thin shim that exports the
//   entries below with C linkage and forwards each to this module. Taking the
//   file out of the bin folder makes the library missing for the system,
//   while the module and its sim API stay.
//
// The entries that the shim exports, by name:
//   "ODSetHander_GetAnimationTarget"  void (ODGetAnimationTargetHandler)
//   "ODSetHander_SwitchDesktopPage"   void (ODSwitchDesktopPageHandler)
//   "ODMessageBox"                    int (HWND owner, LPCSTR utf8Text,
//                                          LPCSTR utf8Caption, UINT type)
//   "ODMessageBox2"                   int (HWND owner, LPCSTR utf8Text,
//                                          LPCSTR utf8Caption, UINT type,
//                                          int width, int height)
//   "ODNetErrorMessageBox"            int (HWND owner, LPCWSTR caption, UINT type)
//   "ODOfflineLogic"                  int (int mode, UINT_PTR value,
//                                          ODOfflineLogicCallback callback, void* context)
//   "ODUnregisterOfflineLogic"        void (UINT_PTR value)
//   "ODLogin"                         void ()
//   "ODKickOut"                       void (DWORD first, DWORD second, DWORD third)
//   "ODGetCurrentAccount"             DWORD ()
//   "ODJumpGradeUrl"                  void ()
//   "ODFeedback"                      void ()
//   "ODRelogin"                       void ()
//   "ODReset"                         void (LPCSTR utf8Prompt)
// Every entry is an entry declared here, a function in this module and a
// forward in the shim.
#pragma once

#include "winapi/types.h"

// Fills *rect with the screen rectangle of the navigation button of a screen
// id; the result is the desktop's (0 when it has no such button).
typedef int (*ODGetAnimationTargetHandler)(int screenId, RECT* rect);
// Switches the desktop to a screen id; the result is the desktop's.
typedef int (*ODSwitchDesktopPageHandler)(int screenId);

// Called on the UI thread when an action that the offline logic held back
// may go on.
typedef void (*ODOfflineLogicCallback)(void* context);

namespace shellaid {

// Keeps the handler (null clears it). The last one set is the one called.
void SetGetAnimationTargetHandler(ODGetAnimationTargetHandler handler);
void SetSwitchDesktopPageHandler(ODSwitchDesktopPageHandler handler);

// Shows a message box in the platform's style: texts in UTF-8, `type` the
// MessageBox type bits. Answers the button that closed it (1 OK, 2 Cancel,
// 6 Yes, 7 No), 0 when the box could not be shown. Here the answer is what
// the host or a test scripted, 0 when nothing was scripted.
int ShowMessageBox(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type);
// The same box at a size of its own (pixels); answered from the same script.
int ShowMessageBox2(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type, int width, int height);
// The platform's box that tells of a failed network request, with its own
// text; `caption` and `type` as for a message box. Answers as ShowMessageBox,
// from a queue of its own.
int ShowNetErrorMessageBox(HWND owner, LPCWSTR caption, UINT type);

// The offline logic: may an action that needs the platform online go on?
// Answers nonzero when it may at once. With 0 and mode 1, a callback given is
// kept and called (once, on the UI thread) when the platform lets the action
// go on later, unless it is unregistered first. The answer is what the host
// or a test scripted (1 unless set).
int OfflineLogic(int mode, UINT_PTR value, ODOfflineLogicCallback callback, void* context);
// Drops the kept callbacks of that value; 0 drops them all.
void UnregisterOfflineLogic(UINT_PTR value);

// Account entries: start a login, handle a kick-out by the server (the three
// values of the logout record), open the grade page. Here they are recorded
// for sim.
void Login();
void KickOut(DWORD first, DWORD second, DWORD third);
void JumpGradeUrl();
// Feedback, a new login after going offline, and a switch of account with
// its UTF-8 prompt (empty for none): recorded for sim.
void Feedback();
void Relogin();
void ResetAccountSwitch(LPCSTR utf8Prompt);
// The signed-in account, as infohub knows it (0 when none).
DWORD GetCurrentAccount();

}  // namespace shellaid
