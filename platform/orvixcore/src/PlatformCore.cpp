#include <mutex>
#include <set>

#include "orvixcore/orvixcore.h"
#include "orvixcore/orvixcore_sim.h"

namespace orvixcore {

namespace {

struct State {
  std::mutex mutex;
  std::vector<sim::orvixcore::Start> starts;
  std::set<DWORD> running;
  int runAppResult = 1;
  int runServiceResult = 1;
  sim::orvixcore::StartHook hook;
};

State& GetState() {
  static State state;
  return state;
}

}  // namespace

// Records the start and calls the hook with it, outside the lock.
int Started(const sim::orvixcore::Start& start) {
  auto& state = GetState();
  sim::orvixcore::StartHook hook;
  {
    std::lock_guard guard(state.mutex);
    state.starts.push_back(start);
    hook = state.hook;
  }
  if (hook) hook(start);
  return start.result;
}

int RunApp(DWORD appId, LPCWSTR parameters) {
  auto& state = GetState();
  int result = 0;
  {
    std::lock_guard guard(state.mutex);
    result = state.runAppResult;
    if (result != 0) state.running.insert(appId);
  }
  return Started(
      {sim::orvixcore::Start::Kind::App, appId, parameters ? std::u16string(parameters) : u"", 0, 0, 0, result});
}

int RunService(DWORD appId, LPCWSTR modulePath, DWORD first, DWORD second, DWORD third) {
  auto& state = GetState();
  int result = 0;
  {
    std::lock_guard guard(state.mutex);
    result = state.runServiceResult;
  }
  return Started({sim::orvixcore::Start::Kind::Service, appId, modulePath ? std::u16string(modulePath) : u"",
                  first, second, third, result});
}

BOOL IsExistAnyApp() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  return state.running.empty() ? FALSE : TRUE;
}

BOOL IsExistApp(DWORD appId) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  return state.running.count(appId) ? TRUE : FALSE;
}

}  // namespace orvixcore

namespace sim::orvixcore {

using ::orvixcore::GetState;

void Reset() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.starts.clear();
  state.running.clear();
  state.runAppResult = 1;
  state.runServiceResult = 1;
  state.hook = nullptr;
}

std::vector<Start> Starts() {
  std::lock_guard guard(GetState().mutex);
  return GetState().starts;
}

void SetRunAppResult(int result) {
  std::lock_guard guard(GetState().mutex);
  GetState().runAppResult = result;
}

void SetRunServiceResult(int result) {
  std::lock_guard guard(GetState().mutex);
  GetState().runServiceResult = result;
}

void SetStartHook(StartHook hook) {
  std::lock_guard guard(GetState().mutex);
  GetState().hook = std::move(hook);
}

void SetRunning(DWORD appId, bool running) {
  std::lock_guard guard(GetState().mutex);
  if (running) {
    GetState().running.insert(appId);
  } else {
    GetState().running.erase(appId);
  }
}

}  // namespace sim::orvixcore
