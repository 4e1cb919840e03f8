// svcengine: the platform's service engine, which the system loads by name
// ("<bin>\svcengine.dll") and never links. Its one export hands over a whole
// table of entries:
//   "GetOrvixEngine"  BOOL (SvcEngineEntry* table)
// fills the caller's table of SVCENGINE_SLOT_COUNT pointer-sized slots, every
// slot, the unused ones and the ones switched off through sim with null.
//
// libsvcengine.so (this module) holds the entries and their state;
// svcengine.dll (dll/svcengine_dll.cpp) forwards the export here. The entries
// answer from infohub (account, login status, web ticket), so both libraries
// tell the same story.
#pragma once

#include "winapi/types.h"

// A slot of the table: a plain function, cast to its slot's type below.
typedef void (*SvcEngineEntry)();

inline constexpr int SVCENGINE_SLOT_COUNT = 44;

// The slots that the engine fills, with their types.
inline constexpr int SVCENGINE_SLOT_ADD_STATUS_CALLBACK = 2;
inline constexpr int SVCENGINE_SLOT_REMOVE_STATUS_CALLBACK = 3;
inline constexpr int SVCENGINE_SLOT_CURRENT_ACCOUNT = 6;
inline constexpr int SVCENGINE_SLOT_LOGIN_STATUS = 7;
inline constexpr int SVCENGINE_SLOT_MESSENGER_COMMAND = 15;
inline constexpr int SVCENGINE_SLOT_WEB_TICKET = 16;
inline constexpr int SVCENGINE_SLOT_MESSENGER_ACCEPTS = 27;

// Called on the UI thread at every login-status change with the status
// record's first word, the new status, the record's third word and the user
// value.
typedef void (*SvcEngineStatusCallback)(DWORD first, DWORD status, DWORD third, void* user);
// Slot 2: registers a callback with a user value (a pair once).
typedef void (*SvcEngineAddStatusCallback)(SvcEngineStatusCallback callback, void* user);
// Slot 3: removes every registration of the callback.
typedef void (*SvcEngineRemoveStatusCallback)(SvcEngineStatusCallback callback);
// Slot 6: the signed-in account, 0 when none. Slot 7: the login status.
typedef DWORD (*SvcEngineCurrentAccount)();
typedef int (*SvcEngineLoginStatus)();
// Slot 15: hands a command with its parameter text (UTF-8) to the running
// messenger of the account.
typedef void (*SvcEngineMessengerCommand)(DWORD account, LPCSTR command, LPCSTR parameters);
// Slot 16: the web ticket's length; with a buffer of at least that length,
// the ticket's bytes are copied into it too.
typedef int (*SvcEngineWebTicket)(BYTE* buffer, int length);
// Slot 27: whether the running messenger of the account takes commands.
typedef BOOL (*SvcEngineMessengerAccepts)(DWORD account);

namespace svcengine {

BOOL FillTable(SvcEngineEntry* table);

}  // namespace svcengine
