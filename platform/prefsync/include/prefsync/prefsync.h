// prefsync: the platform's setting-roaming library, which the system loads
// by name ("<bin>\prefsync.dll") and never links. Its one export hands over a
// whole table of entries:
//   "SettingRoam"  BOOL (PrefSyncEntry* table)
// fills the caller's table of PREFSYNC_SLOT_COUNT pointer-sized slots, every
// slot, the unused ones and the ones switched off through sim with null.
//
// libprefsync.so (this module) holds the entries and the roamed settings;
// prefsync.dll (dll/prefsync_dll.cpp) forwards the export here.
#pragma once

#include "winapi/types.h"

typedef void (*PrefSyncEntry)();

inline constexpr int PREFSYNC_SLOT_COUNT = 34;

inline constexpr int PREFSYNC_SLOT_ROAMED_APPS = 31;
inline constexpr int PREFSYNC_SLOT_ALLOW_BEYOND_LIMIT = 33;

// Slot 31: the user's roamed application ids. TRUE with *ids an array of
// *count ids allocated with new[] (the caller frees it with delete[]; null
// when the list is empty); FALSE (outputs null and 0) when the list is not
// known.
typedef BOOL (*PrefSyncRoamedApps)(DWORD** ids, int* count);
// Slot 33: whether an install of the application may go beyond the app
// screen's limit.
typedef BOOL (*PrefSyncAllowBeyondLimit)(DWORD appId);

namespace prefsync {

BOOL FillTable(PrefSyncEntry* table);

}  // namespace prefsync
