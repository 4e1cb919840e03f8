// Test and host control of the key-value storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "winapi/types.h"

namespace sim::pairvault {

// Closes every open handle (committing what a lock holder wrote), restores
// the lock time-out and lets handles count from 1 again.
void Reset();

// How many handles are open.
size_t OpenHandleCount();

// The host file behind a handle (empty for a handle that is not open).
std::filesystem::path HostFileOf(DWORD storage);

// How long the stores opened from now on wait for a lock held elsewhere
// before GetStorageLock or a write gives up (default 10000 ms).
void SetLockTimeout(uint32_t ms);

}  // namespace sim::pairvault
