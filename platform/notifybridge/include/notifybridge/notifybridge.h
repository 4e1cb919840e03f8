// notifybridge: the platform's push centre, which the system loads by name
// ("<bin>\notifybridge.dll") and never links. It delivers push commands for
// applications (new messages, updates) and keeps the unread counts of the
// applications' dynamic messages.
//
// libnotifybridge.so (this module) keeps the state; notifybridge.dll
// (dll/notifybridge_dll.cpp) exports, with C linkage and forwarding here:
//   "PushGetUnreadDynamicMsgCountForApp"  DWORD (DWORD appId)
//   "AddPushCommandCallback"              BOOL (PushCommandCallback callback, void* user,
//                                               DWORD first, DWORD second, DWORD third)
//   "RemovePushCommandCallback"           BOOL (PushCommandCallback callback)
//   "PushGetDynamicMsg"                   DWORD (DWORD most, DWORD, DynamicMsgGroup** list, DWORD)
//   "PushGetShareMsg"                     DWORD (DWORD most, DWORD, ShareMsgGroup** list, DWORD)
//   "PushGetSystemMsg"                    DWORD (DWORD most, SystemMsgRecord** list, DWORD)
//   "PushFreeDynamicMsgGroupList", "PushFreeShareMsgGroupList",
//   "PushFreeSystemMsgList"               void (list)
//   "PushGetAllUnreadDynamicMsgCount", "PushGetAllUnreadShareMsgNum",
//   "PushGetNewSystemMsgNum"              DWORD ()
//   "PushInsertTextSystemMsg"             void (DWORD id, LPCWSTR body, LPCWSTR title, LPCWSTR link)
//
// The getters hand out the newest messages first: dynamic messages grouped
// by application (a group points to its newest message), shares grouped by
// friend and kind, system messages one record each. A list stays valid until
// its free function; a count of 0 hands out no list.
//
// A push command is four 32-bit words; the push centre calls every
// registered callback with them and the registration's user value, on the
// UI thread, in registration order. A registration removed before or during
// a delivery is not called again. The three numbers of a registration are
// the push centre's own business (kept, shown by sim).
#pragma once

#include <cstddef>

#include "winapi/types.h"

// words: the four words, valid for the duration of the call.
typedef void (*PushCommandCallback)(const DWORD* words, void* user);

// The records of the message lists. Offsets are the wire's; the pointer at 16
// is pointer-sized, so arrays are walked by sizeof.
struct DynamicMsg {
  DWORD id;
  DWORD time;
  DWORD flags;
  char title[240];     // UTF-8, terminated
  char content[1024];  // UTF-8, terminated
};
static_assert(offsetof(DynamicMsg, title) == 12);
static_assert(offsetof(DynamicMsg, content) == 252);

struct DynamicMsgGroup {
  DWORD unread;
  DWORD appId;
  DWORD total;
  DWORD reserved;
  DynamicMsg* newest;  // null: nothing to show
};
static_assert(offsetof(DynamicMsgGroup, appId) == 4);
static_assert(offsetof(DynamicMsgGroup, newest) == 16);

struct ShareMsg {
  DWORD id;
  DWORD time;
  DWORD flags;
  DWORD account;     // the friend who shared
  DWORD reserved;
  char text[1200];   // UTF-8, terminated
  char url[1024];    // UTF-8, terminated: the picture of a picture share
};
static_assert(offsetof(ShareMsg, account) == 12);
static_assert(offsetof(ShareMsg, text) == 20);
static_assert(offsetof(ShareMsg, url) == 1220);

struct ShareMsgGroup {
  DWORD unread;
  DWORD kind;   // 1 application, 2 picture
  DWORD appId;  // kind 1
  DWORD reserved;
  ShareMsg* newest;
};
static_assert(offsetof(ShareMsgGroup, kind) == 4);
static_assert(offsetof(ShareMsgGroup, appId) == 8);
static_assert(offsetof(ShareMsgGroup, newest) == 16);

struct SystemMsgRecord {
  DWORD id;
  DWORD time;
  DWORD unread;
  DWORD reserved;
  char title[240];     // UTF-8, terminated
  char content[1872];  // UTF-8, terminated
  DWORD appId;
  BYTE rest[608];
};
static_assert(offsetof(SystemMsgRecord, title) == 16);
static_assert(offsetof(SystemMsgRecord, content) == 256);
static_assert(offsetof(SystemMsgRecord, appId) == 2128);
static_assert(sizeof(SystemMsgRecord) == 2740);

namespace notifybridge {

DWORD GetUnreadDynamicMsgCount(DWORD appId);
// FALSE for a null callback; registering the same callback and user value
// again keeps one registration (with the new numbers).
BOOL AddPushCommandCallback(PushCommandCallback callback, void* user, DWORD first, DWORD second, DWORD third);
// Removes every registration of the callback; TRUE when there was one.
BOOL RemovePushCommandCallback(PushCommandCallback callback);

DWORD GetDynamicMsg(DWORD most, DynamicMsgGroup** list);
DWORD GetShareMsg(DWORD most, ShareMsgGroup** list);
DWORD GetSystemMsg(DWORD most, SystemMsgRecord** list);
void FreeDynamicMsgGroupList(DynamicMsgGroup* list);
void FreeShareMsgGroupList(ShareMsgGroup* list);
void FreeSystemMsgList(SystemMsgRecord* list);
DWORD GetAllUnreadDynamicMsgCount();
DWORD GetAllUnreadShareMsgNum();
DWORD GetNewSystemMsgNum();
// Texts UTF-16 (null as empty); the link is kept, never logged.
void InsertTextSystemMsg(DWORD id, LPCWSTR body, LPCWSTR title, LPCWSTR link);

}  // namespace notifybridge
