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

// The MessageBox type bits the boxes read and the answers they give, with
// their Windows values.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

namespace shellaid {

// Keeps the handler (null clears it). The last one set is the one called.
void SetGetAnimationTargetHandler(ODGetAnimationTargetHandler handler);
void SetSwitchDesktopPageHandler(ODSwitchDesktopPageHandler handler);

// Shows a message box in the platform's style and waits for its answer: a
// modal top-level window of the dialog class "#32770" owned by the owner's
// top-level window, which stays disabled while the box is up, centred on it
// (on the work area without one), with the caption, the text wrapped, the
// icon and the buttons of `type` (MessageBox type bits) and its default
// button. Texts in UTF-8. Answers the button that closed it (1 OK, 2 Cancel,
// 6 Yes, 7 No ...): a click on it, Enter (the focused button, at first the
// default one), Escape or the close box (Cancel, else No, else the only OK).
// 0 when the box could not be shown (off the UI thread) or, on the virtual
// clock, when nothing was left to run that could answer it. An answer the
// host or a test scripted (sim::shellaid) closes it instead.
int ShowMessageBox(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type);
// The same box at a size of its own (pixels, at least what its buttons need).
int ShowMessageBox2(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type, int width, int height);
// The platform's box that tells of a failed network request, with its own
// text; `caption` and `type` as for a message box. Answers as ShowMessageBox,
// a scripted answer from a queue of its own.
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
