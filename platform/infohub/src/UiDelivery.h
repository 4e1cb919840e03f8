// Deliveries of events to the UI thread that a reset of the service drops.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace infohub {

class UiDelivery {
 public:
  // Runs fire later on the UI thread unless DropPending comes in between.
  // False, with the log line `what`, when there is no UI thread.
  bool Post(const char* what, std::function<void()> fire);
  // What was posted and has not run yet never runs.
  void DropPending();

 private:
  std::atomic<uint64_t> m_generation{0};
};

}  // namespace infohub
