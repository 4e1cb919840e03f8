// datahub: the platform's data-centre library, which the system loads by
// name ("<bin>\datahub.dll") and never links. Its one export hands over a
// whole table of entries:
//   "OrvixDataCenter"  BOOL (DataHubEntry* table)
// fills the caller's table of DATAHUB_SLOT_COUNT pointer-sized slots, every
// slot, the unused ones and the ones switched off through sim with null.
//
// libdatahub.so (this module) holds the entries and the change callbacks;
// the data itself is infohub's data-centre store (the same records that
// infohub's DataCenterQueryUserInfo answers). datahub.dll
// (dll/datahub_dll.cpp) forwards the export here.
#pragma once

#include "winapi/types.h"

typedef void (*DataHubEntry)();

inline constexpr int DATAHUB_SLOT_COUNT = 31;

inline constexpr int DATAHUB_SLOT_ADD_USERINFO_CALLBACK = 3;
inline constexpr int DATAHUB_SLOT_REMOVE_USERINFO_CALLBACK = 4;
inline constexpr int DATAHUB_SLOT_QUERY_USERINFO = 13;
inline constexpr int DATAHUB_SLOT_CONTACTS = 14;
inline constexpr int DATAHUB_SLOT_HAS_DATA = 17;
inline constexpr int DATAHUB_SLOT_ADD_CONTACTS_CALLBACK = 24;
inline constexpr int DATAHUB_SLOT_REMOVE_CONTACTS_CALLBACK = 25;
inline constexpr int DATAHUB_SLOT_GET_DATA = 26;
inline constexpr int DATAHUB_SLOT_GET_PRIVACY = 29;
inline constexpr int DATAHUB_SLOT_SET_PRIVACY = 30;

// The contact list of slot 14: a u32 count followed by up to 2051 account
// numbers, in a buffer of this many bytes that the caller reserves. The list
// never writes past it; its count word is not to be trusted beyond it.
inline constexpr DWORD DATAHUB_CONTACTS_BUFFER_BYTES = 8208;

// Change callbacks, called on the UI thread.
typedef void (*DataHubUserInfoCallback)(DWORD first, DWORD second, void* user);
typedef void (*DataHubContactsCallback)(DWORD value, void* user);

typedef void (*DataHubAddUserInfoCallback)(DataHubUserInfoCallback callback, void* user);     // slot 3
typedef void (*DataHubRemoveUserInfoCallback)(DataHubUserInfoCallback callback);              // slot 4
typedef BOOL (*DataHubQueryUserInfo)(DWORD account, void* record);                            // slot 13
typedef BOOL (*DataHubContacts)(void* list);                                                  // slot 14
typedef BOOL (*DataHubHasData)(DWORD account, DWORD kind);                                    // slot 17
typedef void (*DataHubAddContactsCallback)(DataHubContactsCallback callback, void* user);     // slot 24
typedef void (*DataHubRemoveContactsCallback)(DataHubContactsCallback callback, void* user);  // slot 25
// Slot 26: the custom head picture's bytes as a block from malloc (the
// caller frees it with free); outputs untouched when there is none.
typedef void (*DataHubGetData)(DWORD account, BYTE** data, DWORD* length);
typedef void (*DataHubGetPrivacy)(BYTE* flag);  // slot 29
typedef void (*DataHubSetPrivacy)(DWORD flag);  // slot 30

namespace datahub {

BOOL FillTable(DataHubEntry* table);

}  // namespace datahub
