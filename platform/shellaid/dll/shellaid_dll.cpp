// shellaid.dll: the entries the system finds by name, each a forward to the
// shell-aid module (libshellaid.so), which keeps all state.
#include "shellaid/shellaid.h"

#define SHELLAID_ENTRY extern "C" __attribute__((visibility("default")))

SHELLAID_ENTRY void ODSetHander_GetAnimationTarget(ODGetAnimationTargetHandler handler) {
  shellaid::SetGetAnimationTargetHandler(handler);
}

SHELLAID_ENTRY void ODSetHander_SwitchDesktopPage(ODSwitchDesktopPageHandler handler) {
  shellaid::SetSwitchDesktopPageHandler(handler);
}

SHELLAID_ENTRY int ODMessageBox(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type) {
  return shellaid::ShowMessageBox(owner, utf8Text, utf8Caption, type);
}

SHELLAID_ENTRY int ODMessageBox2(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type, int width,
                                 int height) {
  return shellaid::ShowMessageBox2(owner, utf8Text, utf8Caption, type, width, height);
}

SHELLAID_ENTRY int ODNetErrorMessageBox(HWND owner, LPCWSTR caption, UINT type) {
  return shellaid::ShowNetErrorMessageBox(owner, caption, type);
}

SHELLAID_ENTRY int ODOfflineLogic(int mode, UINT_PTR value, ODOfflineLogicCallback callback, void* context) {
  return shellaid::OfflineLogic(mode, value, callback, context);
}

SHELLAID_ENTRY void ODUnregisterOfflineLogic(UINT_PTR value) { shellaid::UnregisterOfflineLogic(value); }

SHELLAID_ENTRY void ODLogin() { shellaid::Login(); }

SHELLAID_ENTRY void ODKickOut(DWORD first, DWORD second, DWORD third) { shellaid::KickOut(first, second, third); }

SHELLAID_ENTRY DWORD ODGetCurrentAccount() { return shellaid::GetCurrentAccount(); }

SHELLAID_ENTRY void ODJumpGradeUrl() { shellaid::JumpGradeUrl(); }

SHELLAID_ENTRY void ODFeedback() { shellaid::Feedback(); }

SHELLAID_ENTRY void ODRelogin() { shellaid::Relogin(); }

SHELLAID_ENTRY void ODReset(LPCSTR utf8Prompt) { shellaid::ResetAccountSwitch(utf8Prompt); }
