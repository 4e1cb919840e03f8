// datahub.dll: the one export the system finds by name, forwarded to the
// data-centre module (libdatahub.so), which holds the entries.
#include "datahub/datahub.h"

extern "C" __attribute__((visibility("default"))) BOOL OrvixDataCenter(DataHubEntry* table) {
  return datahub::FillTable(table);
}
