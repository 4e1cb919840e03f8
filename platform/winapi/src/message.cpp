// Sending, posting and retrieving messages.
#include <algorithm>
#include <chrono>
#include <memory>

#include "message_pump.h"
#include "message_queue.h"
#include "winapi/clock.h"
#include "winapi/error.h"
#include "winapi/thread.h"
#include "winapi/window.h"
#include "window_atoms.h"
#include "window_internal.h"
#include "window_table.h"

using winapi::detail::CrossThreadSendDepth;
using winapi::detail::CurrentCursorPoint;
using winapi::detail::MakeFilter;
using winapi::detail::MessageQueue;
using winapi::detail::PumpOnce;
using winapi::detail::PumpOptions;
using winapi::detail::PumpStep;
using winapi::detail::QueueRegistry;
using winapi::detail::SentMessage;
using winapi::detail::ServeOneSent;
using winapi::detail::SteadyTime;
using winapi::detail::TimerWakeDeadline;
using winapi::detail::WindowTable;
using winapi::detail::WindowThread;

namespace {

// How often MsgWaitForMultipleObjects looks at its kernel objects again
// while it waits on the queue.
constexpr auto kObjectPoll = std::chrono::milliseconds(2);

template <class T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// Messages whose lParam points into the sender's memory: they cannot be
// posted, or sent to another thread without waiting, as on Windows.
bool CarriesPointer(UINT message) {
  switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_COPYDATA:
    case WM_NCCALCSIZE:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      return true;
    default:
      return false;
  }
}

std::vector<HWND> TopLevelWindows() {
  auto& table = WindowTable::Instance();
  return table.Children(table.Desktop());
}

std::shared_ptr<SentMessage> MakeSent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  if (message == WM_COPYDATA && lParam != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    sent->copyData.dwData = data->dwData;
    if (data->lpData != nullptr && data->cbData > 0) {
      const auto* bytes = static_cast<const BYTE*>(data->lpData);
      sent->copyBytes.assign(bytes, bytes + data->cbData);
      sent->copyData.cbData = data->cbData;
      sent->copyData.lpData = sent->copyBytes.data();
    }
  }
  return sent;
}

// SendMessageW and SendMessageTimeoutW: a direct call on the window's own
// thread; otherwise the message waits in the target's queue while this
// thread serves what is sent to it (unless SMTO_BLOCK), so that two threads
// sending to each other do not deadlock. 0 or an error code.
DWORD Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
           LRESULT* result) {
  *result = 0;
  auto thread = WindowThread(hwnd);
  if (!thread) return ERROR_INVALID_WINDOW_HANDLE;
  if (*thread == 0 || *thread == GetCurrentThreadId()) {
    *result = winapi::detail::CallWindowProcedure(hwnd, message, wParam, lParam);
    return 0;
  }
  auto& registry = QueueRegistry::Instance();
  auto target = registry.Find(*thread);
  if (!target) return ERROR_INVALID_WINDOW_HANDLE;
  auto self = registry.Current();
  auto sent = MakeSent(hwnd, message, wParam, lParam);
  sent->replyTo = self;
  if (!target->PostSent(sent)) return ERROR_INVALID_WINDOW_HANDLE;

  std::optional<SteadyTime> deadline;
  if (timeoutMs != INFINITE) {
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  }
  for (;;) {
    const uint64_t seen = self->Version();
    if (self->IsReplied(*sent)) break;
    if (!(flags & SMTO_BLOCK) && ServeOneSent(*self)) continue;
    if (!self->WaitForChange(seen, deadline)) {
      if (self->IsReplied(*sent)) break;
      target->CancelSent(sent);
      return ERROR_TIMEOUT;
    }
  }
  *result = sent->result;
  return 0;
}

bool HasTimerDue(const MessageQueue& queue) {
  auto next = queue.NextTimerDue(nullptr);
  return next && *next <= GetTickCount64();
}

DWORD StatusBits(const MessageQueue& queue) {
  const auto status = queue.Status();
  DWORD bits = 0;
  if (status.posted || status.quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (status.sent) bits |= QS_SENDMESSAGE;
  if (HasTimerDue(queue)) bits |= QS_TIMER;
  return bits;
}

std::optional<SteadyTime> Earliest(std::optional<SteadyTime> a, std::optional<SteadyTime> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (name == nullptr || *name == u'\0') return Fail<UINT>(ERROR_INVALID_PARAMETER, 0);
  const ATOM atom = winapi::detail::AtomTable::Instance().Add(name);
  if (atom == 0) return Fail<UINT>(ERROR_NOT_ENOUGH_MEMORY, 0);
  return atom;
}

LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND target : TopLevelWindows()) SendMessageW(target, message, wParam, lParam);
    return 0;
  }
  LRESULT result = 0;
  if (DWORD error = Send(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result)) {
    return Fail<LRESULT>(error, 0);
  }
  return result;
}

LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT flags, UINT timeoutMs, PDWORD_PTR result) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND target : TopLevelWindows()) {
      SendMessageTimeoutW(target, message, wParam, lParam, flags, timeoutMs, nullptr);
    }
    if (result != nullptr) *result = 0;
    return TRUE;
  }
  LRESULT value = 0;
  if (DWORD error = Send(hwnd, message, wParam, lParam, flags, timeoutMs, &value)) {
    return Fail<LRESULT>(error, 0);
  }
  if (result != nullptr) *result = static_cast<DWORD_PTR>(value);
  return TRUE;
}

BOOL WINAPI SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND target : TopLevelWindows()) SendNotifyMessageW(target, message, wParam, lParam);
    return TRUE;
  }
  auto thread = WindowThread(hwnd);
  if (!thread) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (*thread == 0 || *thread == GetCurrentThreadId()) {
    winapi::detail::CallWindowProcedure(hwnd, message, wParam, lParam);
    return TRUE;
  }
  if (CarriesPointer(message)) return Fail<BOOL>(ERROR_MESSAGE_SYNC_ONLY, FALSE);
  auto target = QueueRegistry::Instance().Find(*thread);
  if (!target || !target->PostSent(MakeSent(hwnd, message, wParam, lParam))) {
    return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  }
  return TRUE;
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CarriesPointer(message)) return Fail<BOOL>(ERROR_MESSAGE_SYNC_ONLY, FALSE);
  if (hwnd == HWND_BROADCAST) {
    for (HWND target : TopLevelWindows()) PostMessageW(target, message, wParam, lParam);
    return TRUE;
  }
  std::shared_ptr<MessageQueue> queue;
  if (hwnd == nullptr) {
    queue = QueueRegistry::Instance().Current();  // a thread message to the caller itself
  } else {
    auto thread = WindowThread(hwnd);
    if (!thread) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (*thread == 0) return Fail<BOOL>(ERROR_ACCESS_DENIED, FALSE);
    queue = QueueRegistry::Instance().Find(*thread);
    if (!queue) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  }
  const MSG msg{hwnd, message, wParam, lParam, GetTickCount(), CurrentCursorPoint()};
  if (DWORD error = queue->PostMessage(msg)) return Fail<BOOL>(error, FALSE);
  return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CarriesPointer(message)) return Fail<BOOL>(ERROR_MESSAGE_SYNC_ONLY, FALSE);
  auto queue = QueueRegistry::Instance().Find(threadId);
  if (!queue) return Fail<BOOL>(ERROR_INVALID_THREAD_ID, FALSE);
  const MSG msg{nullptr, message, wParam, lParam, GetTickCount(), CurrentCursorPoint()};
  if (DWORD error = queue->PostMessage(msg)) return Fail<BOOL>(error, FALSE);
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  QueueRegistry::Instance().Current()->PostQuit(exitCode);
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, -1);
  const auto filter = MakeFilter(hwnd, filterMin, filterMax);
  if (!filter) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, -1);
  for (;;) {
    // Looked up each time: after a reset the thread carries on with a new queue.
    auto queue = QueueRegistry::Instance().Current();
    const uint64_t seen = queue->Version();
    switch (PumpOnce(*queue, *filter, PumpOptions{}, msg)) {
      case PumpStep::Message:
        return msg->message == WM_QUIT ? FALSE : TRUE;
      case PumpStep::Work:
        break;
      case PumpStep::Nothing:
        queue->WaitForChange(seen, TimerWakeDeadline(*queue, &*filter));
        break;
    }
  }
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) return Fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  const auto filter = MakeFilter(hwnd, filterMin, filterMax);
  if (!filter) return Fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  auto queue = QueueRegistry::Instance().Current();
  const PumpOptions options{(removeMsg & PM_REMOVE) != 0, false};
  for (;;) {
    switch (PumpOnce(*queue, *filter, options, msg)) {
      case PumpStep::Message:
        return TRUE;
      case PumpStep::Nothing:
        return FALSE;
      case PumpStep::Work:
        break;
    }
  }
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  (void)msg;
  return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only a procedure that this thread's timer registered is called: a
    // posted WM_TIMER must not make the dispatcher jump to any address.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    auto queue = QueueRegistry::Instance().CurrentIfAny();
    if (queue && queue->HasTimer(msg->hwnd, msg->wParam, proc)) {
      proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
      return 0;
    }
  }
  if (msg->hwnd == nullptr) return 0;
  auto thread = WindowThread(msg->hwnd);
  if (!thread) return Fail<LRESULT>(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (*thread != 0 && *thread != GetCurrentThreadId()) {
    return Fail<LRESULT>(ERROR_WINDOW_OF_OTHER_THREAD, 0);
  }
  return winapi::detail::CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG WINAPI GetMessageTime() {
  auto queue = QueueRegistry::Instance().CurrentIfAny();
  return queue ? static_cast<LONG>(queue->m_lastTime) : 0;
}

DWORD WINAPI GetMessagePos() {
  auto queue = QueueRegistry::Instance().CurrentIfAny();
  if (!queue) return 0;
  return static_cast<DWORD>(MAKELONG(queue->m_lastPoint.x, queue->m_lastPoint.y));
}

DWORD WINAPI GetQueueStatus(UINT flags) {
  const DWORD bits = StatusBits(*QueueRegistry::Instance().Current()) & flags;
  return static_cast<DWORD>(MAKELONG(bits, bits));
}

BOOL WINAPI WaitMessage() {
  auto queue = QueueRegistry::Instance().Current();
  for (;;) {
    const uint64_t seen = queue->Version();
    if (StatusBits(*queue) != 0) return TRUE;
    queue->WaitForChange(seen, TimerWakeDeadline(*queue, nullptr));
  }
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask) {
  if ((count > 0 && handles == nullptr) || count >= MAXIMUM_WAIT_OBJECTS || waitAll) {
    return Fail<DWORD>(ERROR_INVALID_PARAMETER, WAIT_FAILED);
  }
  std::optional<SteadyTime> deadline;
  if (milliseconds != INFINITE) {
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  }
  auto queue = QueueRegistry::Instance().Current();
  for (;;) {
    const uint64_t seen = queue->Version();
    if (count > 0) {
      const DWORD result = WaitForMultipleObjects(count, handles, FALSE, 0);
      if (result == WAIT_FAILED) return WAIT_FAILED;
      if (result < WAIT_OBJECT_0 + count) return result;
    }
    if (StatusBits(*queue) & wakeMask) return WAIT_OBJECT_0 + count;
    const auto now = std::chrono::steady_clock::now();
    if (deadline && now >= *deadline) return WAIT_TIMEOUT;
    auto wake = Earliest(deadline, TimerWakeDeadline(*queue, nullptr));
    // Kernel objects do not wake the queue: look at them again shortly.
    if (count > 0) wake = Earliest(wake, now + kObjectPoll);
    queue->WaitForChange(seen, wake);
  }
}

BOOL WINAPI InSendMessage() { return CrossThreadSendDepth() > 0 ? TRUE : FALSE; }
