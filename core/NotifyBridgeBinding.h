// The lazy binding of the platform's push centre, notifybridge.dll: one
// module handle shared by every binding of the library (these three, the
// message centre's and the new-user guide's), each entry looked up by name
// once. When the library or the entry is missing, the call answers 0 or
// false, and the next call tries again.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "winapi/types.h"

// A push command: four words, valid for the call, and the registration's
// user value. Called on the UI thread.
typedef void (*PushCommandHandler)(const DWORD* words, void* user);

// The unread count of the application's dynamic messages (0 without the
// library).
DWORD GetPushUnreadCount(DWORD appId);
bool AddPushCommandCallback(PushCommandHandler callback, void* user, DWORD first, DWORD second, DWORD third);
DWORD RemovePushCommandCallback(PushCommandHandler callback);

namespace NotifyBridgeBinding {

HMODULE Module();
// Frees the library and forgets the handle and the entries: for the
// library's unload and for tests.
void Unload();
FARPROC Entry(const char* name);

}  // namespace NotifyBridgeBinding
