// Test read-back of the threads CreateThread started.
#pragma once

#include <cstddef>

namespace sim::winapi {

// Threads started with CreateThread whose routine has not returned yet.
size_t RunningThreadCount();

}  // namespace sim::winapi
