#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "shellaid/shellaid.h"
#include "shellaid/shellaid_sim.h"
#include "Account.h"
#include "MessageBoxWindow.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch.h"
#include "winapi/text.h"
#include "winapi/thread.h"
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
  // The boxes up now, the innermost last.
  std::vector<MessageBoxWindow*> shown;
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

constexpr char16_t kNetErrorText[] = u"网络连接失败，请检查网络设置后重试。";

std::function<void(const sim::shellaid::MessageBoxRecord&)> CurrentHook() {
  std::lock_guard guard(GetState().mutex);
  return GetState().boxHook;
}

std::optional<int> TakeScripted(std::deque<int>& answers) {
  std::lock_guard guard(GetState().mutex);
  if (answers.empty()) return std::nullopt;
  return TakeAnswer(answers);
}

void Log(const char* what) { std::fprintf(stderr, "shellaid: %s\n", what); }

// The modal run of one box: the owner's top-level window disabled while it
// is up (unless something else had already disabled it), the box answered by
// its input or by a scripted answer, the activation and the keyboard focus
// given back afterwards.
int RunBox(std::deque<int>& answers, const sim::shellaid::MessageBoxRecord& shown, const std::u16string& text,
           const std::u16string& caption) {
  auto hook = CurrentHook();
  // Without anyone at the screen a scripted answer is taken at once.
  if (!hook) {
    if (auto answer = TakeScripted(answers)) return *answer;
  }
  if (winapi::internal::UiThreadId() == 0 || GetCurrentThreadId() != winapi::internal::UiThreadId()) {
    Log("a message box off the UI thread is not shown");
    return TakeScripted(answers).value_or(0);
  }
  HWND owner = shown.owner != nullptr && IsWindow(shown.owner) ? GetAncestor(shown.owner, GA_ROOT) : nullptr;
  MessageBoxWindow box(owner, text, caption, shown.type, shown.width, shown.height);
  const HWND focus = GetFocus();
  const HWND active = GetActiveWindow();
  const bool disables = owner != nullptr && IsWindowEnabled(owner);
  if (disables) (void)EnableWindow(owner, FALSE);
  if (!box.Show()) {
    if (disables) (void)EnableWindow(owner, TRUE);
    Log("the message box's window could not be made");
    return TakeScripted(answers).value_or(0);
  }
  {
    std::lock_guard guard(GetState().mutex);
    GetState().shown.push_back(&box);
  }
  if (hook) hook(shown);
  int answer = 0;
  while (!box.Answered() && box.Handle() != nullptr) {
    // A WM_QUIT ends the box unanswered; the loop above this one sees it too.
    const winapi::internal::ModalStep step = winapi::internal::RunOneModalMessage();
    if (step == winapi::internal::ModalStep::Quit) break;
    if (step == winapi::internal::ModalStep::Dispatched) continue;
    if (auto scripted = TakeScripted(answers)) {
      answer = *scripted;
      break;
    }
    if (sim::clock::IsVirtual()) {
      Log("a message box on the virtual clock has nothing left to run that could answer it: it answers 0");
      break;
    }
    WaitMessage();
  }
  if (box.Answered()) {
    answer = box.Answer();
  } else if (box.Handle() == nullptr && answer == 0) {
    // Its owner took it away: what was scripted meanwhile still answers.
    answer = TakeScripted(answers).value_or(0);
  }
  {
    std::lock_guard guard(GetState().mutex);
    auto& list = GetState().shown;
    list.erase(std::remove(list.begin(), list.end(), &box), list.end());
  }
  // The owner comes back before the box goes, so that the activation
  // returns to it, as a dialog's end does.
  if (disables && IsWindow(owner)) (void)EnableWindow(owner, TRUE);
  if (box.Handle() != nullptr) (void)DestroyWindow(box.Handle());
  if (active != nullptr && IsWindow(active)) (void)SetActiveWindow(active);
  if (focus != nullptr && IsWindow(focus)) (void)SetFocus(focus);
  return answer;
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
  const int answer = RunBox(state.scriptedAnswers, shown, winapi::internal::FromUtf8(shown.text),
                            winapi::internal::FromUtf8(shown.caption));
  std::lock_guard guard(state.mutex);
  if (index < state.boxes.size()) state.boxes[index].answer = answer;
  return answer;
}

int ShowNetErrorMessageBox(HWND owner, LPCWSTR caption, UINT type) {
  auto& state = GetState();
  const std::u16string wideCaption = caption ? std::u16string(caption) : std::u16string();
  const sim::shellaid::MessageBoxRecord shown{owner, "", winapi::internal::ToUtf8(wideCaption), type, 0};
  size_t index = 0;
  {
    std::lock_guard guard(state.mutex);
    index = state.netErrorBoxes.size();
    state.netErrorBoxes.push_back(shown);
  }
  const int answer = RunBox(state.netErrorAnswers, shown, kNetErrorText, wideCaption);
  std::lock_guard guard(state.mutex);
  if (index < state.netErrorBoxes.size()) state.netErrorBoxes[index].answer = answer;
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

std::vector<ShownMessageBox> ShownMessageBoxes() {
  std::vector<::shellaid::MessageBoxWindow*> boxes;
  {
    std::lock_guard guard(GetState().mutex);
    boxes = GetState().shown;
  }
  std::vector<ShownMessageBox> out;
  for (const ::shellaid::MessageBoxWindow* box : boxes) {
    RECT rect{};
    (void)GetWindowRect(box->Handle(), &rect);
    auto onScreen = [&](RECT r) {
      OffsetRect(&r, rect.left, rect.top);
      return r;
    };
    const auto& layout = box->Layout();
    ShownMessageBox shown{box->Handle(), GetWindow(box->Handle(), GW_OWNER), rect, box->Caption(), box->Text(),
                          box->Type(), onScreen(layout.closeBox), {}, 0, 0};
    for (const auto& button : layout.buttons) shown.buttons.push_back({button.id, button.label, onScreen(button.rect)});
    if (!layout.buttons.empty()) {
      shown.defaultButton = layout.buttons[static_cast<size_t>(box->DefaultButton())].id;
      shown.focusedButton = layout.buttons[static_cast<size_t>(box->FocusedButton())].id;
    }
    out.push_back(std::move(shown));
  }
  return out;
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
