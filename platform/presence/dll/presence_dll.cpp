// presence.dll: the one export the system finds by name, forwarded to the
// status module (libpresence.so), which holds the entries.
#include "presence/presence.h"

extern "C" __attribute__((visibility("default"))) BOOL GetOrvixStatus(PresenceEntry* table) {
  return presence::FillTable(table);
}
