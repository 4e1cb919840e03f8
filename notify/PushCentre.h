// The message lists and unread counts of the platform's push centre
// (notifybridge.dll, through the shared binding of core/NotifyBridgeBinding.h):
// each entry is looked up by name once; a missing library or entry answers 0
// and hands out no list, and the free functions then do nothing.
//
// UI thread only.
#pragma once

#include "notifybridge/notifybridge.h"
#include "winapi/types.h"

namespace PushCentre {

// Up to `most` records; 0 (and *list null) when there is nothing.
DWORD GetDynamicMsg(DWORD most, DynamicMsgGroup** list);
DWORD GetShareMsg(DWORD most, ShareMsgGroup** list);
DWORD GetSystemMsg(DWORD most, SystemMsgRecord** list);
void FreeDynamicMsgGroupList(DynamicMsgGroup* list);
void FreeShareMsgGroupList(ShareMsgGroup* list);
void FreeSystemMsgList(SystemMsgRecord* list);

DWORD GetAllUnreadDynamicMsgCount();
DWORD GetAllUnreadShareMsgNum();
DWORD GetNewSystemMsgNum();

// The link (it may carry a web ticket) goes to the push centre and nowhere
// else.
void InsertTextSystemMsg(DWORD id, LPCWSTR body, LPCWSTR title, LPCWSTR link);

}  // namespace PushCentre
