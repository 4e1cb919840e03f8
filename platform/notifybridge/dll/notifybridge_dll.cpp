// notifybridge.dll: the entries the system finds by name, each a forward to
// the push-centre module (libnotifybridge.so), which keeps all state.
#include "notifybridge/notifybridge.h"

#define NOTIFYBRIDGE_ENTRY extern "C" __attribute__((visibility("default")))

NOTIFYBRIDGE_ENTRY DWORD PushGetUnreadDynamicMsgCountForApp(DWORD appId) {
  return notifybridge::GetUnreadDynamicMsgCount(appId);
}

NOTIFYBRIDGE_ENTRY BOOL AddPushCommandCallback(PushCommandCallback callback, void* user, DWORD first, DWORD second,
                                               DWORD third) {
  return notifybridge::AddPushCommandCallback(callback, user, first, second, third);
}

NOTIFYBRIDGE_ENTRY BOOL RemovePushCommandCallback(PushCommandCallback callback) {
  return notifybridge::RemovePushCommandCallback(callback);
}
