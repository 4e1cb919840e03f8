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
//
// A push command is four 32-bit words; the push centre calls every
// registered callback with them and the registration's user value, on the
// UI thread, in registration order. A registration removed before or during
// a delivery is not called again. The three numbers of a registration are
// the push centre's own business (kept, shown by sim).
#pragma once

#include "winapi/types.h"

// words: the four words, valid for the duration of the call.
typedef void (*PushCommandCallback)(const DWORD* words, void* user);

namespace notifybridge {

DWORD GetUnreadDynamicMsgCount(DWORD appId);
// FALSE for a null callback; registering the same callback and user value
// again keeps one registration (with the new numbers).
BOOL AddPushCommandCallback(PushCommandCallback callback, void* user, DWORD first, DWORD second, DWORD third);
// Removes every registration of the callback; TRUE when there was one.
BOOL RemovePushCommandCallback(PushCommandCallback callback);

}  // namespace notifybridge
