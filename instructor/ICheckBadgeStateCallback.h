// What the badge web client reports to its owner. The client calls only
// OnBadgeState and OnFinishState; the other answers belong to other clients
// of the same listener.
#pragma once

#include <cstdint>

class ICheckBadgeStateCallback {
 public:
  virtual ~ICheckBadgeStateCallback() = default;
  // -1 error, 0 new to the service, 1 badge earned but not taken, 2 has the
  // badge; other values are the service's.
  virtual void OnBadgeState(int32_t state) = 0;
  virtual void OnTextAnswer(const char* text) = 0;
  // Always 0.
  virtual void OnFinishState(uint8_t state) = 0;
  virtual void OnBoolAnswer(uint8_t value) = 0;
  virtual void OnSecondBoolAnswer(uint8_t value) = 0;
};
