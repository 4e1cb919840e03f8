// Test and host control of the share window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sharebroker/sharebroker.h"

namespace sim::sharebroker {

// Forgets every recorded call.
void Reset();

struct ShareCall {
  std::array<uint8_t, sizeof(::sharebroker::ShareRecord)> bytes;
  DWORD first;
  DWORD second;
  DWORD third;
};
// Every ODShowMBlogShareWindowEx, in order.
std::vector<ShareCall> ShareCalls();

}  // namespace sim::sharebroker
