// A table of entries that a service library hands over through one export
// (svcengine.dll "GetOrvixEngine", prefsync.dll "SettingRoam", datahub.dll
// "OrvixDataCenter"): pointer-sized slots of plain functions, each null or
// an entry of the library. The wrappers that keep the tables use this.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "winapi/types.h"

typedef void (*ServiceTableEntry)();

// The export's type: fills the table it is given.
typedef BOOL (*ServiceTableFiller)(ServiceTableEntry* table);

namespace ServiceTable {

// Loads the library at libraryPath (a full Windows path; empty loads
// nothing), finds the export, gives it a zeroed table of slotCount slots and
// returns the filled table. Null when the library cannot be loaded, or when
// the export is missing (the library is then freed again). A loaded library
// with a table stays loaded.
std::unique_ptr<ServiceTableEntry[]> Load(const std::u16string& libraryPath, const char* exportName,
                                          size_t slotCount);

}  // namespace ServiceTable
