#include "message_pump.h"

#include <atomic>

#include "error_log.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "window_table.h"

namespace winapi::detail {
namespace {

// How often a pump that sleeps on the virtual clock looks whether the clock moved.
constexpr auto kVirtualClockPoll = std::chrono::milliseconds(2);
// A run that never goes idle (work that queues itself for ever) stops here
// with a log line instead of hanging the test or the host.
constexpr size_t kRunawayLimit = 1'000'000;

std::atomic<uint64_t> g_cursorPoint{0};

class DepthGuard {
 public:
  DepthGuard() { ++CrossThreadSendDepth(); }
  ~DepthGuard() { --CrossThreadSendDepth(); }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// Replies when the message has been served, also when the procedure threw:
// a sender must never wait for ever.
class ReplyGuard {
 public:
  explicit ReplyGuard(SentMessage& sent) : m_sent(sent) {}
  ~ReplyGuard() {
    if (m_sent.replyTo) m_sent.replyTo->Reply(m_sent, m_result);
  }
  ReplyGuard(const ReplyGuard&) = delete;
  ReplyGuard& operator=(const ReplyGuard&) = delete;
  void SetResult(LRESULT result) { m_result = result; }

 private:
  SentMessage& m_sent;
  LRESULT m_result = 0;
};

void NoteRetrieved(MessageQueue& queue, const MSG& msg) {
  queue.m_lastTime = msg.time;
  queue.m_lastPoint = msg.pt;
}

}  // namespace

int& CrossThreadSendDepth() {
  thread_local int depth = 0;
  return depth;
}

POINT CurrentCursorPoint() {
  const uint64_t packed = g_cursorPoint.load(std::memory_order_relaxed);
  return POINT{static_cast<LONG>(static_cast<uint32_t>(packed)),
               static_cast<LONG>(static_cast<uint32_t>(packed >> 32))};
}

void StoreCursorPoint(POINT point) {
  point = ClipCursorPoint(point);
  g_cursorPoint.store(static_cast<uint32_t>(point.x) |
                          (static_cast<uint64_t>(static_cast<uint32_t>(point.y)) << 32),
                      std::memory_order_relaxed);
}

LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto proc = WindowTable::Instance().Read(hwnd, [](const Window& w) { return w.proc; });
  if (!proc) return 0;
  WNDPROC call = *proc ? *proc : DefWindowProcW;
  return call(hwnd, message, wParam, lParam);
}

bool ServeOneSent(MessageQueue& queue) {
  auto sent = queue.TakeSent();
  if (!sent) return false;
  ReplyGuard reply(*sent);
  LPARAM lParam = sent->lParam;
  if (sent->message == WM_COPYDATA && lParam != 0) {
    lParam = reinterpret_cast<LPARAM>(&sent->copyData);
  }
  auto owner = WindowTable::Instance().Read(sent->hwnd, [](const Window& w) { return w.threadId; });
  if (owner && (*owner == queue.ThreadId() || *owner == 0)) {
    DepthGuard depth;
    reply.SetResult(CallWindowProcedure(sent->hwnd, sent->message, sent->wParam, lParam));
  }
  return true;
}

PumpStep PumpOnce(MessageQueue& queue, const MessageFilter& filter, PumpOptions options, MSG* out) {
  if (ServeOneSent(queue)) return PumpStep::Work;

  while (auto item = queue.TakePosted(filter, options.remove, options.leaveQuit)) {
    if (item->task) {
      NoteRetrieved(queue, item->msg);
      Task task = std::move(item->task);
      task();
      return PumpStep::Work;
    }
    if (item->msg.hwnd != nullptr && !WindowTable::Instance().Contains(item->msg.hwnd)) {
      // Posted to a window that has been destroyed since: dropped.
      if (!options.remove) queue.DropPosted(item->seq);
      continue;
    }
    *out = item->msg;
    NoteRetrieved(queue, *out);
    return PumpStep::Message;
  }

  if (!options.leaveQuit) {
    if (auto code = queue.TakeQuit(options.remove)) {
      *out = MSG{nullptr, WM_QUIT,        static_cast<WPARAM>(*code),
                 0,       GetTickCount(), CurrentCursorPoint()};
      NoteRetrieved(queue, *out);
      return PumpStep::Message;
    }
  }

  if (auto timer = queue.TakeDueTimer(filter, GetTickCount64(), options.remove)) {
    *out = MSG{timer->hwnd,    WM_TIMER,
               timer->id,      reinterpret_cast<LPARAM>(timer->proc),
               GetTickCount(), CurrentCursorPoint()};
    NoteRetrieved(queue, *out);
    return PumpStep::Message;
  }
  return PumpStep::Nothing;
}

std::optional<MessageFilter> MakeFilter(HWND hwnd, UINT min, UINT max) {
  MessageFilter filter;
  filter.min = min;
  filter.max = max;
  if (hwnd == nullptr) {
    filter.which = MessageFilter::Windows::Any;
  } else if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
    filter.which = MessageFilter::Windows::ThreadOnly;
  } else {
    auto& table = WindowTable::Instance();
    if (!table.Contains(hwnd)) return std::nullopt;
    filter.which = MessageFilter::Windows::These;
    filter.windows = table.Descendants(hwnd);
    filter.windows.push_back(hwnd);
  }
  return filter;
}

std::optional<SteadyTime> TimerWakeDeadline(const MessageQueue& queue,
                                            const MessageFilter* filter) {
  auto next = queue.NextTimerDue(filter);
  if (!next) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  if (sim::clock::IsVirtual()) return now + kVirtualClockPoll;
  const uint64_t tick = GetTickCount64();
  const uint64_t delay = *next > tick ? *next - tick : 0;
  return now + std::chrono::milliseconds(delay);
}

size_t PumpUntilIdle(MessageQueue& queue) {
  const MessageFilter all;
  size_t count = 0;
  for (;;) {
    MSG msg{};
    const PumpStep step = PumpOnce(queue, all, PumpOptions{true, true}, &msg);
    if (step == PumpStep::Nothing) break;
    if (step == PumpStep::Message) DispatchMessageW(&msg);
    if (++count == kRunawayLimit) {
      LogFault("the queue of thread %u never went idle: stopped after %zu items", queue.ThreadId(),
               count);
      break;
    }
  }
  return count;
}

}  // namespace winapi::detail
