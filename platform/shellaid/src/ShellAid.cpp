#include <deque>
#include <functional>
#include <mutex>

#include "shellaid/shellaid.h"
#include "shellaid/shellaid_sim.h"
#include "Account.h"
#include "winapi/text.h"
#include "winapi/window.h"

namespace shellaid {

namespace {

struct State {
  std::mutex mutex;
  ODGetAnimationTargetHandler animationTarget = nullptr;
  ODSwitchDesktopPageHandler switchDesktopPage = nullptr;
  std::deque<int> scriptedAnswers;
  std::vector<sim::shellaid::MessageBoxRecord> boxes;
  std::deque<int> netErrorAnswers;
  std::vector<sim::shellaid::MessageBoxRecord> netErrorBoxes;
  std::function<void(const sim::shellaid::MessageBoxRecord&)> boxHook;
};

int TakeAnswer(std::deque<int>& answers) {
  if (answers.empty()) return 0;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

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

namespace {

// What the user and the UI thread do while a modal box is up.
void RunWhileShown(const sim::shellaid::MessageBoxRecord& box) {
  std::function<void(const sim::shellaid::MessageBoxRecord&)> hook;
  {
    std::lock_guard guard(GetState().mutex);
    hook = GetState().boxHook;
  }
  if (!hook) return;
  hook(box);
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

int ShowMessageBox(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type) {
  return ShowMessageBox2(owner, utf8Text, utf8Caption, type, 0, 0);
}

int ShowMessageBox2(HWND owner, LPCSTR utf8Text, LPCSTR utf8Caption, UINT type, int width, int height) {
  auto& state = GetState();
  const sim::shellaid::MessageBoxRecord shown{owner, utf8Text ? utf8Text : "", utf8Caption ? utf8Caption : "",
                                              type, 0, width, height};
  size_t index = 0;
  {
    std::lock_guard guard(state.mutex);
    index = state.boxes.size();
    state.boxes.push_back(shown);
  }
  RunWhileShown(shown);
  std::lock_guard guard(state.mutex);
  const int answer = TakeAnswer(state.scriptedAnswers);
  if (index < state.boxes.size()) state.boxes[index].answer = answer;
  return answer;
}

int ShowNetErrorMessageBox(HWND owner, LPCWSTR caption, UINT type) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  const int answer = TakeAnswer(state.netErrorAnswers);
  state.netErrorBoxes.push_back({owner, "", caption ? winapi::internal::ToUtf8(caption) : "", type, answer});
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
    state.netErrorAnswers.clear();
    state.netErrorBoxes.clear();
    state.boxHook = nullptr;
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

void SetMessageBoxHook(std::function<void(const MessageBoxRecord& box)> hook) {
  std::lock_guard guard(GetState().mutex);
  GetState().boxHook = std::move(hook);
}

void ScriptMessageBox(int answer) {
  std::lock_guard guard(GetState().mutex);
  GetState().scriptedAnswers.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxes() {
  std::lock_guard guard(GetState().mutex);
  return GetState().boxes;
}

void ScriptNetErrorMessageBox(int answer) {
  std::lock_guard guard(GetState().mutex);
  GetState().netErrorAnswers.push_back(answer);
}

std::vector<MessageBoxRecord> NetErrorMessageBoxes() {
  std::lock_guard guard(GetState().mutex);
  return GetState().netErrorBoxes;
}

}  // namespace sim::shellaid
