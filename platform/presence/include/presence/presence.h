// presence: the platform's messenger status service, which the system loads
// by name ("<bin>\presence.dll") and never links. Its one export hands over
// a table of entries:
//   "GetOrvixStatus"  BOOL (PresenceEntry* table)
// fills the caller's table of PRESENCE_SLOT_COUNT pointer-sized slots: the
// four entries below, every other slot and a slot switched off through sim
// with null.
//
// libpresence.so (this module) holds the status and the callbacks;
// presence.dll (dll/presence_dll.cpp) forwards the export here.
#pragma once

#include "winapi/types.h"

typedef void (*PresenceEntry)();

inline constexpr int PRESENCE_SLOT_COUNT = 32;

inline constexpr int PRESENCE_SLOT_ADD_CALLBACK = 3;
inline constexpr int PRESENCE_SLOT_REMOVE_CALLBACK = 4;
inline constexpr int PRESENCE_SLOT_ACCOUNT = 9;
inline constexpr int PRESENCE_SLOT_LOGIN_STATUS = 10;

// The login status that means signed in.
inline constexpr DWORD PRESENCE_LOGGED_IN = 2;

// A status change: three values (the second the new login status) and the
// context given at registration. Called on the UI thread.
typedef void (*PresenceStatusCallback)(DWORD first, DWORD status, DWORD third, void* context);
// Slot 3: registers a callback with its context (a callback registered
// again keeps one registration with the new context).
typedef void (*PresenceAddCallback)(PresenceStatusCallback callback, void* context);
// Slot 4: removes the callback's registration.
typedef void (*PresenceRemoveCallback)(PresenceStatusCallback callback);
// Slot 9: the messenger's account number, 0 when nobody is signed in.
typedef DWORD (*PresenceAccount)();
// Slot 10: the login status (PRESENCE_LOGGED_IN when signed in).
typedef DWORD (*PresenceLoginStatus)();

namespace presence {

BOOL FillTable(PresenceEntry* table);

}  // namespace presence
