// Test and host control of the platform core.
#pragma once

#include <string>
#include <vector>

#include "orvixcore/orvixcore.h"

namespace sim::orvixcore {

// Nothing running, nothing started, results back to 1.
void Reset();

struct Start {
  enum class Kind { App, Service } kind;
  DWORD appId;
  std::u16string text;  // App: the parameters; Service: the module path ("" for null)
  DWORD first;          // Service only
  DWORD second;
  DWORD third;
  int result;
};
// Every start asked for, in order.
std::vector<Start> Starts();

void SetRunAppResult(int result);
void SetRunServiceResult(int result);
void SetRunning(DWORD appId, bool running);

}  // namespace sim::orvixcore
