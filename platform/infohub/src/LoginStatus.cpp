#include <cstdint>
#include <mutex>

#include "Log.h"
#include "Modules.h"
#include "infohub/CallbackList.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/dispatch.h"

namespace infohub {

namespace {

struct LoginState {
  std::mutex mutex;
  DWORD status = LOGIN_STATUS_NOTLOGIN;
  DWORD account = 0;
  // Bumped by Reset: a delivery queued before it belongs to a service that
  // no longer exists and is dropped.
  uint64_t generation = 0;
  CallbackList<LoginStatusChangedCallback> callbacks;
};

LoginState& State() {
  static LoginState state;
  return state;
}

void Deliver(uint64_t generation, DWORD before, DWORD status, LoginStatusRecord record) {
  auto& state = State();
  {
    std::lock_guard guard(state.mutex);
    if (generation != state.generation) return;
  }
  state.callbacks.Fire(before, status, static_cast<const LoginStatusRecord*>(&record));
}

}  // namespace

void ResetLogin() {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.status = LOGIN_STATUS_NOTLOGIN;
  state.account = 0;
  ++state.generation;
  state.callbacks.Clear();
}

}  // namespace infohub

using infohub::State;

extern "C" {

DWORD GetLoginStatus() {
  std::lock_guard guard(State().mutex);
  return State().status;
}

DWORD GetCurrentAccount() {
  std::lock_guard guard(State().mutex);
  return State().account;
}

BOOL AddLoginStatusChangedCallback(LoginStatusChangedCallback fn, void* context) {
  return State().callbacks.Add(fn, context);
}

BOOL DelLoginStatusChangedCallback(LoginStatusChangedCallback fn) {
  return State().callbacks.RemoveAll(fn) > 0;
}

}  // extern "C"

namespace sim::infohub {

void SetLoginStatus(DWORD status, DWORD account, DWORD reason) {
  LoginStatusRecord record{};
  record.reason = reason;
  SetLoginStatus(status, account, record);
}

void SetLoginStatus(DWORD status, DWORD account, const LoginStatusRecord& record) {
  auto& state = State();
  DWORD before;
  uint64_t generation;
  {
    std::lock_guard guard(state.mutex);
    before = state.status;
    state.status = status;
    state.account = account;
    generation = state.generation;
  }
  bool posted = ::winapi::internal::PostUiTask(
      [generation, before, status, record] { ::infohub::Deliver(generation, before, status, record); });
  if (!posted) ::infohub::LogLine("infohub: no UI thread; the login-status change is not delivered");
}

size_t LoginCallbackCount() { return State().callbacks.Count(); }

std::vector<void*> LoginCallbackFunctions() {
  std::vector<void*> out;
  for (LoginStatusChangedCallback fn : State().callbacks.Functions()) out.push_back(reinterpret_cast<void*>(fn));
  return out;
}

}  // namespace sim::infohub
