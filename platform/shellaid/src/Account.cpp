#include "Account.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "infohub/infohub.h"
#include "shellaid/shellaid.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/dispatch.h"

namespace shellaid {

namespace {

struct Pending {
  UINT_PTR value;
  ODOfflineLogicCallback callback;
  void* context;
};

struct AccountState {
  std::mutex mutex;
  int offlineAnswer = 1;
  std::vector<sim::shellaid::OfflineLogicCall> offlineCalls;
  std::vector<Pending> pending;
  std::vector<UINT_PTR> unregisterCalls;
  // Bumped by every unregister and by Reset: a callback posted by an earlier
  // resolve is not called once its registration was dropped.
  uint64_t generation = 0;
  size_t logins = 0;
  std::vector<sim::shellaid::KickOutCall> kickOuts;
  size_t gradePages = 0;
  size_t feedbacks = 0;
  size_t relogins = 0;
  std::vector<std::string> resets;
};

AccountState& State() {
  static AccountState state;
  return state;
}

}  // namespace

void ResetAccount() {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.offlineAnswer = 1;
  state.offlineCalls.clear();
  state.pending.clear();
  state.unregisterCalls.clear();
  ++state.generation;
  state.logins = 0;
  state.kickOuts.clear();
  state.gradePages = 0;
  state.feedbacks = 0;
  state.relogins = 0;
  state.resets.clear();
}

int OfflineLogic(int mode, UINT_PTR value, ODOfflineLogicCallback callback, void* context) {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  const int answer = state.offlineAnswer;
  state.offlineCalls.push_back({mode, value, callback != nullptr, context, answer});
  if (answer == 0 && mode == 1 && callback) state.pending.push_back({value, callback, context});
  return answer;
}

void UnregisterOfflineLogic(UINT_PTR value) {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.unregisterCalls.push_back(value);
  state.pending.erase(std::remove_if(state.pending.begin(), state.pending.end(),
                                     [value](const Pending& entry) { return value == 0 || entry.value == value; }),
                      state.pending.end());
  ++state.generation;
}

void Login() {
  std::lock_guard guard(State().mutex);
  ++State().logins;
}

void KickOut(DWORD first, DWORD second, DWORD third) {
  std::lock_guard guard(State().mutex);
  State().kickOuts.push_back({first, second, third});
}

void JumpGradeUrl() {
  std::lock_guard guard(State().mutex);
  ++State().gradePages;
}

DWORD GetCurrentAccount() { return ::GetCurrentAccount(); }

void Feedback() {
  std::lock_guard guard(State().mutex);
  ++State().feedbacks;
}

void Relogin() {
  std::lock_guard guard(State().mutex);
  ++State().relogins;
}

void ResetAccountSwitch(LPCSTR utf8Prompt) {
  std::lock_guard guard(State().mutex);
  State().resets.push_back(utf8Prompt ? utf8Prompt : "");
}

}  // namespace shellaid

namespace sim::shellaid {

using ::shellaid::State;

void SetOfflineLogicAnswer(int answer) {
  std::lock_guard guard(State().mutex);
  State().offlineAnswer = answer;
}

std::vector<OfflineLogicCall> OfflineLogicCalls() {
  std::lock_guard guard(State().mutex);
  return State().offlineCalls;
}

size_t PendingOfflineCallbackCount() {
  std::lock_guard guard(State().mutex);
  return State().pending.size();
}

bool ResolveOfflineLogic() {
  std::vector<::shellaid::Pending> pending;
  uint64_t generation;
  {
    std::lock_guard guard(State().mutex);
    pending.swap(State().pending);
    generation = State().generation;
  }
  bool posted = true;
  for (const auto& entry : pending) {
    posted = ::winapi::internal::PostUiTask([entry, generation] {
      {
        std::lock_guard guard(State().mutex);
        if (generation != State().generation) return;
      }
      entry.callback(entry.context);
    }) && posted;
  }
  return posted;
}

std::vector<UINT_PTR> UnregisterOfflineLogicCalls() {
  std::lock_guard guard(State().mutex);
  return State().unregisterCalls;
}

size_t LoginCount() {
  std::lock_guard guard(State().mutex);
  return State().logins;
}

std::vector<KickOutCall> KickOuts() {
  std::lock_guard guard(State().mutex);
  return State().kickOuts;
}

size_t FeedbackCount() {
  std::lock_guard guard(State().mutex);
  return State().feedbacks;
}

size_t ReloginCount() {
  std::lock_guard guard(State().mutex);
  return State().relogins;
}

std::vector<std::string> ResetPrompts() {
  std::lock_guard guard(State().mutex);
  return State().resets;
}

size_t JumpGradeUrlCount() {
  std::lock_guard guard(State().mutex);
  return State().gradePages;
}

}  // namespace sim::shellaid
