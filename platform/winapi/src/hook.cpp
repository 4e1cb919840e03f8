// Thread mouse hooks: one chain per thread, run by the input layer for every
// injected mouse message of that thread.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/hook.h"
#include "winapi/input_state.h"
#include "winapi/thread.h"

namespace {

struct Hook {
  uintptr_t id = 0;
  DWORD thread = 0;
  HOOKPROC proc = nullptr;
  bool alive = true;
};
using HookPtr = std::shared_ptr<Hook>;

struct Hooks {
  std::mutex mutex;
  uintptr_t nextId = 0x4000;
  std::vector<HookPtr> all;  // oldest first
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;
  return *hooks;
}

// The chain the calling thread is running (nested chains stack).
struct Run {
  std::vector<HookPtr> chain;  // newest first
  size_t next = 0;
};
thread_local std::vector<Run*> t_runs;

LRESULT CallFrom(Run& run, int code, WPARAM wParam, LPARAM lParam) {
  while (run.next < run.chain.size()) {
    HookPtr hook = run.chain[run.next++];
    bool alive;
    {
      std::lock_guard lock(TheHooks().mutex);
      alive = hook->alive;
    }
    if (alive) return hook->proc(code, wParam, lParam);
  }
  return 0;
}

const bool kResetRegistered = [] {
  winapi::internal::AddResetHandler([] {
    Hooks& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    for (auto& hook : hooks.all) hook->alive = false;
    hooks.all.clear();
  });
  return true;
}();

}  // namespace

HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (idHook != WH_MOUSE) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (threadId == 0) {
    SetLastError(ERROR_GLOBAL_ONLY_HOOK);
    return nullptr;
  }
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  auto hook = std::make_shared<Hook>();
  hook->id = hooks.nextId++;
  hook->thread = threadId;
  hook->proc = proc;
  hooks.all.push_back(hook);
  return reinterpret_cast<HHOOK>(hook->id);
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK handle) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  for (auto it = hooks.all.begin(); it != hooks.all.end(); ++it) {
    if (reinterpret_cast<HHOOK>((*it)->id) != handle) continue;
    (*it)->alive = false;
    hooks.all.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

LRESULT WINAPI CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  if (t_runs.empty()) return 0;
  return CallFrom(*t_runs.back(), code, wParam, lParam);
}

namespace winapi::internal {

bool RunMouseHooks(UINT message, POINT point, HWND hwnd) {
  Run run;
  {
    Hooks& hooks = TheHooks();
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard lock(hooks.mutex);
    for (auto it = hooks.all.rbegin(); it != hooks.all.rend(); ++it) {
      if ((*it)->thread == thread) run.chain.push_back(*it);
    }
  }
  if (run.chain.empty()) return false;
  MOUSEHOOKSTRUCT data{};
  data.pt = point;
  data.hwnd = hwnd;
  t_runs.push_back(&run);
  const LRESULT answer =
      CallFrom(run, HC_ACTION, static_cast<WPARAM>(message), reinterpret_cast<LPARAM>(&data));
  t_runs.pop_back();
  return answer != 0;
}

}  // namespace winapi::internal
