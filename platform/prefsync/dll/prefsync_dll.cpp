// prefsync.dll: the one export the system finds by name, forwarded to the
// setting-roaming module (libprefsync.so), which holds the entries.
#include "prefsync/prefsync.h"

extern "C" __attribute__((visibility("default"))) BOOL SettingRoam(PrefSyncEntry* table) {
  return prefsync::FillTable(table);
}
