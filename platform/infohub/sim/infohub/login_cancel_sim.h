// Test and host control of infohub's login cancel entry.
#pragma once

#include <cstddef>

namespace sim::infohub {

// Every CancelLogin call since the process started, answered or refused.
size_t CancelLoginCount();

}  // namespace sim::infohub
