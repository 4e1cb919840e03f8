// Control of rootlib for tests and the host.
#pragma once

#include <cstddef>

namespace sim::rootlib {

// Drops every rootlib timer and pending call (sim::sharedkit::Reset drops
// them too: both share one scheduler).
void Reset();

size_t PendingTimerCount();
size_t PendingAsyncCount();

}  // namespace sim::rootlib
