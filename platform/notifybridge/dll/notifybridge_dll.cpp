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

NOTIFYBRIDGE_ENTRY DWORD PushGetDynamicMsg(DWORD most, DWORD, DynamicMsgGroup** list, DWORD) {
  return notifybridge::GetDynamicMsg(most, list);
}

NOTIFYBRIDGE_ENTRY DWORD PushGetShareMsg(DWORD most, DWORD, ShareMsgGroup** list, DWORD) {
  return notifybridge::GetShareMsg(most, list);
}

NOTIFYBRIDGE_ENTRY DWORD PushGetSystemMsg(DWORD most, SystemMsgRecord** list, DWORD) {
  return notifybridge::GetSystemMsg(most, list);
}

NOTIFYBRIDGE_ENTRY void PushFreeDynamicMsgGroupList(DynamicMsgGroup* list) {
  notifybridge::FreeDynamicMsgGroupList(list);
}

NOTIFYBRIDGE_ENTRY void PushFreeShareMsgGroupList(ShareMsgGroup* list) { notifybridge::FreeShareMsgGroupList(list); }

NOTIFYBRIDGE_ENTRY void PushFreeSystemMsgList(SystemMsgRecord* list) { notifybridge::FreeSystemMsgList(list); }

NOTIFYBRIDGE_ENTRY DWORD PushGetAllUnreadDynamicMsgCount() { return notifybridge::GetAllUnreadDynamicMsgCount(); }

NOTIFYBRIDGE_ENTRY DWORD PushGetAllUnreadShareMsgNum() { return notifybridge::GetAllUnreadShareMsgNum(); }

NOTIFYBRIDGE_ENTRY DWORD PushGetNewSystemMsgNum() { return notifybridge::GetNewSystemMsgNum(); }

NOTIFYBRIDGE_ENTRY void PushInsertTextSystemMsg(DWORD id, LPCWSTR body, LPCWSTR title, LPCWSTR link) {
  notifybridge::InsertTextSystemMsg(id, body, title, link);
}
