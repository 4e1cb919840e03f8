// The process's resident memory, as the system counts it (VmRSS, VmHWM and
// RssAnon of /proc/self/status), for the benchmarks and the demo's figures. Tests
// count surfaces through sim::pixmill instead: resident sizes depend on the
// allocator and the sanitizers.
#pragma once

#include <cstdint>

namespace sim {

struct ResidentMemory {
  uint64_t currentKb = 0;
  uint64_t peakKb = 0;  // the most since the process started or the last ResetResidentPeak
  uint64_t privateKb = 0;  // the anonymous part now: the process's own, shared with no other
};

// Zeros when /proc/self/status cannot be read.
ResidentMemory ReadResidentMemory();

// Starts the peak again from the current size (/proc/self/clear_refs);
// false where the system does not allow it.
bool ResetResidentPeak();

}  // namespace sim
