// Window and thread timers. A timer lives in the queue of the thread that
// owns its window (or, for a thread timer, of the calling thread); WM_TIMER
// is made when the queue is read and the timer is due, never stored, so a
// killed timer cannot fire.
#include <algorithm>

#include "message_queue.h"
#include "winapi/clock.h"
#include "winapi/error.h"
#include "winapi/thread.h"
#include "winapi/dispatch.h"
#include "winapi/window.h"
#include "window_internal.h"

using winapi::detail::MessageQueue;
using winapi::detail::QueueRegistry;
using winapi::detail::WindowThread;

namespace {

// The queue that holds the timers of hwnd (the calling thread's for null);
// empty with the error set when there is none.
std::shared_ptr<MessageQueue> TimerQueue(HWND hwnd, bool create) {
  auto& registry = QueueRegistry::Instance();
  if (hwnd == nullptr) return create ? registry.Current() : registry.CurrentIfAny();
  auto thread = WindowThread(hwnd);
  if (!thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (*thread == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto queue = registry.Find(*thread);
  if (!queue) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return queue;
}

}  // namespace

namespace {

UINT_PTR SetTimerWithFloor(HWND hwnd, UINT_PTR idEvent, uint64_t elapseMs, TIMERPROC timerProc,
                           uint64_t floorMs) {
  auto queue = TimerQueue(hwnd, true);
  if (!queue) return 0;
  const uint64_t interval = std::clamp<uint64_t>(elapseMs, floorMs, USER_TIMER_MAXIMUM);
  const UINT_PTR id = queue->SetTimer(hwnd, idEvent, timerProc, interval, GetTickCount64());
  // A window timer is named by the caller's id, which may be 0; the result
  // only has to say that it worked.
  return hwnd != nullptr && id == 0 ? 1 : id;
}

}  // namespace

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC timerProc) {
  return SetTimerWithFloor(hwnd, idEvent, elapseMs, timerProc, USER_TIMER_MINIMUM);
}

namespace winapi::internal {

UINT_PTR SetPreciseTimer(HWND hwnd, UINT_PTR idEvent, uint64_t elapseMs) {
  return SetTimerWithFloor(hwnd, idEvent, elapseMs, nullptr, 1);
}

}  // namespace winapi::internal

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR idEvent) {
  auto queue = TimerQueue(hwnd, false);
  if (!queue) {
    if (hwnd == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!queue->KillTimer(hwnd, idEvent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
