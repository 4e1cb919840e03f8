// The dispatcher: the internal task API and the sim control of queues,
// timers and the UI thread.
#include "winapi/dispatch.h"
#include "winapi/input.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "error_log.h"
#include "message_pump.h"
#include "message_queue.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/thread.h"
#include "window_table.h"

using winapi::detail::MessageQueue;
using winapi::detail::PumpUntilIdle;
using winapi::detail::QueueRegistry;
using winapi::detail::SteadyTime;
using winapi::detail::WindowTable;

namespace {

// How often RunUntil looks at its predicate while nothing arrives: the
// predicate may watch state that worker threads change without posting.
constexpr auto kPredicatePoll = std::chrono::milliseconds(5);

struct ResetHandlers {
  std::mutex mutex;
  std::vector<std::function<void()>> handlers;
};

ResetHandlers& TheResetHandlers() {
  static ResetHandlers* handlers = new ResetHandlers;
  return *handlers;
}

}  // namespace

namespace winapi::internal {

DWORD UiThreadId() { return QueueRegistry::Instance().UiThread(); }

bool PostTask(DWORD threadId, Task task) {
  if (!task) return false;
  auto queue = QueueRegistry::Instance().Find(threadId);
  if (!queue) return false;
  return queue->PostTask(std::move(task), GetTickCount(), winapi::detail::CurrentCursorPoint());
}

ModalStep RunOneModalMessage() {
  MSG msg{};
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return ModalStep::Nothing;
  if (msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    return ModalStep::Quit;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return ModalStep::Dispatched;
}

bool PostUiTask(Task task) {
  const DWORD ui = UiThreadId();
  if (ui == 0) return false;
  return PostTask(ui, std::move(task));
}

void SetCursorPoint(POINT point) { winapi::detail::StoreCursorPoint(point); }

RECT DesktopRect() { return WindowTable::Instance().DesktopRect(); }

void SetDesktopRect(const RECT& rect) { WindowTable::Instance().SetDesktopRect(rect); }

void AddResetHandler(std::function<void()> handler) {
  auto& handlers = TheResetHandlers();
  std::lock_guard lock(handlers.mutex);
  handlers.handlers.push_back(std::move(handler));
}

}  // namespace winapi::internal

namespace sim::winapi {

void SetUiThread() {
  auto& registry = QueueRegistry::Instance();
  (void)registry.Current();
  registry.SetUiThread(GetCurrentThreadId());
}

size_t RunUntilIdle() { return PumpUntilIdle(*QueueRegistry::Instance().Current()); }

bool RunUntil(const std::function<bool()>& pred, uint32_t realTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  for (;;) {
    auto queue = QueueRegistry::Instance().Current();
    const uint64_t seen = queue->Version();
    PumpUntilIdle(*queue);
    if (pred()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    SteadyTime wake = std::min(deadline, now + kPredicatePoll);
    if (auto timer = ::winapi::detail::TimerWakeDeadline(*queue, nullptr)) {
      wake = std::min(wake, *timer);
    }
    queue->WaitForChange(seen, wake);
  }
}

void AdvanceAndRun(uint64_t ms) {
  if (!sim::clock::IsVirtual()) {
    (void)RunUntil([] { return false; }, static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX)));
    return;
  }
  const uint64_t end = sim::clock::NowMs() + ms;
  auto queue = QueueRegistry::Instance().Current();
  PumpUntilIdle(*queue);
  for (;;) {
    queue = QueueRegistry::Instance().Current();
    auto next = queue->NextTimerDue(nullptr);
    if (!next || *next > end) break;
    const uint64_t now = sim::clock::NowMs();
    if (*next <= now) {
      // Every due timer fired in the last run unless it stopped at its limit.
      ::winapi::detail::LogFault("AdvanceAndRun: timers stay due at %llu; stopping",
                                 static_cast<unsigned long long>(now));
      return;
    }
    sim::clock::Advance(*next - now);
    PumpUntilIdle(*queue);
  }
  const uint64_t now = sim::clock::NowMs();
  if (now < end) sim::clock::Advance(end - now);
  PumpUntilIdle(*QueueRegistry::Instance().Current());
}

void Reset() {
  // Windows first, silently: a task destroyed below that still holds a
  // window finds it gone instead of running its procedure mid-reset.
  auto queues = QueueRegistry::Instance().TakeAll();
  WindowTable::Instance().Reset();
  for (auto& queue : queues) queue->Close();
  queues.clear();
  (void)ClipCursor(nullptr);
  ::winapi::detail::StoreCursorPoint(POINT{0, 0});
  sim::clock::ClearTimeZoneBias();

  std::vector<std::function<void()>> handlers;
  {
    auto& all = TheResetHandlers();
    std::lock_guard lock(all.mutex);
    handlers = all.handlers;
  }
  for (auto& handler : handlers) handler();
  // Class objects registered in process and the cache of loaded servers
  // belong to the run being reset, like the windows.
  sim::com::Reset();
}

}  // namespace sim::winapi
