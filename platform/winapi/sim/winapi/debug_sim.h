// Test view of the debugger calls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sim::winapi {

// Every text written to the debugger output since the last reset, in order.
std::vector<std::u16string> DebugOutput();
size_t DebugBreakCount();

}  // namespace sim::winapi
