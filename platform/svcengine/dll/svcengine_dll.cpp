// svcengine.dll: the one export the system finds by name, forwarded to the
// service-engine module (libsvcengine.so), which holds the entries.
#include "svcengine/svcengine.h"

extern "C" __attribute__((visibility("default"))) BOOL GetOrvixEngine(SvcEngineEntry* table) {
  return svcengine::FillTable(table);
}
