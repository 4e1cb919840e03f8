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
