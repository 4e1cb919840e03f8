#include <cstring>
#include <mutex>

#include "sharebroker/sharebroker.h"
#include "sharebroker/sharebroker_sim.h"

namespace {

struct State {
  std::mutex mutex;
  std::vector<sim::sharebroker::ShareCall> calls;
};

State& GetState() {
  static State state;
  return state;
}

}  // namespace

namespace sharebroker {

void ShowShareWindow(const ShareRecord& record, DWORD first, DWORD second, DWORD third) {
  sim::sharebroker::ShareCall call{};
  std::memcpy(call.bytes.data(), &record, sizeof(record));
  call.first = first;
  call.second = second;
  call.third = third;
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.calls.push_back(call);
}

}  // namespace sharebroker

namespace sim::sharebroker {

void Reset() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.calls.clear();
}

std::vector<ShareCall> ShareCalls() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  return state.calls;
}

}  // namespace sim::sharebroker
