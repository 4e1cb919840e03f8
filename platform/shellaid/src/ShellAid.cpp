#include <deque>
#include <mutex>

#include "shellaid/shellaid.h"
#include "shellaid/shellaid_sim.h"
#include "Account.h"

namespace shellaid {

namespace {

struct State {
  std::mutex mutex;
  ODGetAnimationTargetHandler animationTarget = nullptr;
  ODSwitchDesktopPageHandler switchDesktopPage = nullptr;
  std::deque<int> scriptedAnswers;
  std::vector<sim::shellaid::MessageBoxRecord> boxes;
};

State& GetState() {
  static State state;
  return state;
}

}  // namespace

void SetGetAnimationTargetHandler(ODGetAnimationTargetHandler handler) {
  std::lock_guard guard(GetState().mutex);
  GetState().animationTarget = handler;
}

void SetSwitchDesktopPageHandler(ODSwitchDesktopPageHandler handler) {
  std::lock_guard guard(GetState().mutex);
  GetState().switchDesktopPage = handler;
}

int ShowMessageBox(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  int answer = 0;
  if (!state.scriptedAnswers.empty()) {
    answer = state.scriptedAnswers.front();
    state.scriptedAnswers.pop_front();
  }
  state.boxes.push_back({owner, utf8Text ? utf8Text : "", utf8Caption ? utf8Caption : "", type, answer});
  return answer;
}

}  // namespace shellaid

namespace sim::shellaid {

using ::shellaid::GetState;

void Reset() {
  {
    auto& state = GetState();
    std::lock_guard guard(state.mutex);
    state.animationTarget = nullptr;
    state.switchDesktopPage = nullptr;
    state.scriptedAnswers.clear();
    state.boxes.clear();
  }
  ::shellaid::ResetAccount();
}

bool HasGetAnimationTargetHandler() {
  std::lock_guard guard(GetState().mutex);
  return GetState().animationTarget != nullptr;
}

bool HasSwitchDesktopPageHandler() {
  std::lock_guard guard(GetState().mutex);
  return GetState().switchDesktopPage != nullptr;
}

// The handlers are called without the lock: they reach back into the desktop,
// which may well ask this library for something.
int GetAnimationTarget(int screenId, RECT* rect) {
  ODGetAnimationTargetHandler handler;
  {
    std::lock_guard guard(GetState().mutex);
    handler = GetState().animationTarget;
  }
  return handler ? handler(screenId, rect) : 0;
}

int CallSwitchDesktopPage(int screenId) {
  ODSwitchDesktopPageHandler handler;
  {
    std::lock_guard guard(GetState().mutex);
    handler = GetState().switchDesktopPage;
  }
  return handler ? handler(screenId) : 0;
}

void ScriptMessageBox(int answer) {
  std::lock_guard guard(GetState().mutex);
  GetState().scriptedAnswers.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxes() {
  std::lock_guard guard(GetState().mutex);
  return GetState().boxes;
}

}  // namespace sim::shellaid
