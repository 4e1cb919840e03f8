// Test and host control of the platform core.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "orvixcore/orvixcore.h"

namespace sim::orvixcore {

// Nothing running, nothing started, results back to 1, no start hook.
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

// Called after every start (application or service) with its record, on the
// thread that asked for it and outside the core's lock: what a host does to
// really bring a service up and to tell the system that it runs. Null removes
// it.
using StartHook = std::function<void(const Start&)>;
void SetStartHook(StartHook hook);

}  // namespace sim::orvixcore
