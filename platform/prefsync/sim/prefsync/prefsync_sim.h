// Test and host control of the setting-roaming library.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "prefsync/prefsync.h"

namespace sim::prefsync {

// Every slot on, no roamed list, no install beyond the limit.
void Reset();

// A slot switched off is handed over as null by the next fill.
void SetEntryEnabled(int slot, bool enabled);
size_t FillCount();

// The roamed list; nullopt: not known (slot 31 answers FALSE).
void SetRoamedApps(std::optional<std::vector<DWORD>> ids);
void SetAllowBeyondLimit(bool allow);
// Every application slot 33 was asked about.
std::vector<DWORD> BeyondLimitQueries();

}  // namespace sim::prefsync
