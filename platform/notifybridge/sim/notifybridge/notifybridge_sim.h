// Test and host control of the push centre.
#pragma once

#include <cstddef>
#include <vector>

#include "notifybridge/notifybridge.h"

namespace sim::notifybridge {

// No counts, no registrations; pushes still queued are dropped.
void Reset();

void SetUnreadCount(DWORD appId, DWORD count);

// Posts the delivery of a push command to the UI thread. False when there is
// no UI thread.
bool Push(DWORD word0, DWORD word1, DWORD word2, DWORD word3);

struct Registration {
  PushCommandCallback callback;
  void* user;
  DWORD first;
  DWORD second;
  DWORD third;
};
std::vector<Registration> Registrations();

}  // namespace sim::notifybridge
