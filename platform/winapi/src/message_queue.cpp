#include "message_queue.h"

#include <algorithm>
#include <utility>

#include "error_log.h"
#include "winapi/thread.h"
#include "window_table.h"

namespace winapi::detail {
namespace {

// As Windows' default per-queue limit: a runaway poster fails instead of
// eating the memory of a desktop that runs for days.
constexpr size_t kMaxPostedMessages = 10000;

// Forgets the thread's queue and windows when the thread ends, so that a
// sender waiting on it is let go and no window of a dead thread lingers.
struct ThreadExitHook {
  DWORD threadId = 0;
  ~ThreadExitHook() {
    if (threadId != 0) QueueRegistry::Instance().ForgetThread(threadId);
  }
};

void ArmThreadExitHook(DWORD threadId) {
  thread_local ThreadExitHook hook;
  hook.threadId = threadId;
}

}  // namespace

bool MessageFilter::Matches(HWND hwnd, UINT message) const {
  if (message == WM_QUIT) return true;
  if (min != 0 || max != 0) {
    const bool inRange =
        min <= max ? (message >= min && message <= max) : (message >= min || message <= max);
    if (!inRange) return false;
  }
  switch (which) {
    case Windows::Any:
      return true;
    case Windows::ThreadOnly:
      return hwnd == nullptr;
    case Windows::These:
      return std::find(windows.begin(), windows.end(), hwnd) != windows.end();
  }
  return false;
}

bool MessageFilter::AcceptsTasks() const { return which != Windows::These && min == 0 && max == 0; }

void MessageQueue::ChangedLocked() {
  ++m_version;
  m_changed.notify_all();
}

DWORD MessageQueue::PostMessage(const MSG& msg) {
  std::lock_guard lock(m_mutex);
  if (m_closed) return ERROR_INVALID_THREAD_ID;
  if (m_postedMessages >= kMaxPostedMessages) return ERROR_NOT_ENOUGH_QUOTA;
  m_posted.push_back(PostedItem{m_nextSeq++, msg, {}});
  ++m_postedMessages;
  ChangedLocked();
  return 0;
}

bool MessageQueue::PostTask(Task task, DWORD time, POINT point) {
  std::unique_lock lock(m_mutex);
  if (m_closed) {
    lock.unlock();
    return false;  // the task is destroyed here, outside the lock
  }
  PostedItem item;
  item.seq = m_nextSeq++;
  item.msg.time = time;
  item.msg.pt = point;
  item.task = std::move(task);
  m_posted.push_back(std::move(item));
  ChangedLocked();
  return true;
}

bool MessageQueue::PostSent(std::shared_ptr<SentMessage> sent) {
  std::lock_guard lock(m_mutex);
  if (m_closed) return false;
  m_sent.push_back(std::move(sent));
  ChangedLocked();
  return true;
}

void MessageQueue::CancelSent(const std::shared_ptr<SentMessage>& sent) {
  std::lock_guard lock(m_mutex);
  m_sent.erase(std::remove(m_sent.begin(), m_sent.end(), sent), m_sent.end());
}

void MessageQueue::PostQuit(int exitCode) {
  std::lock_guard lock(m_mutex);
  m_quit = true;
  m_quitCode = exitCode;
  ChangedLocked();
}

void MessageQueue::Reply(SentMessage& sent, LRESULT result) {
  std::lock_guard lock(m_mutex);
  if (sent.replied) return;
  sent.replied = true;
  sent.result = result;
  ChangedLocked();
}

bool MessageQueue::IsReplied(const SentMessage& sent) const {
  std::lock_guard lock(m_mutex);
  return sent.replied;
}

std::shared_ptr<SentMessage> MessageQueue::TakeSent() {
  std::lock_guard lock(m_mutex);
  if (m_sent.empty()) return nullptr;
  auto sent = std::move(m_sent.front());
  m_sent.pop_front();
  return sent;
}

std::optional<PostedItem> MessageQueue::TakePosted(const MessageFilter& filter, bool remove,
                                                   bool leaveQuit) {
  std::lock_guard lock(m_mutex);
  const bool tasks = filter.AcceptsTasks();
  for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
    if (it->task) {
      if (!tasks) continue;
      PostedItem item = std::move(*it);
      m_posted.erase(it);
      return item;
    }
    if (leaveQuit && it->msg.message == WM_QUIT) continue;
    if (!filter.Matches(it->msg.hwnd, it->msg.message)) continue;
    PostedItem item = *it;
    if (remove) {
      m_posted.erase(it);
      --m_postedMessages;
    }
    return item;
  }
  return std::nullopt;
}

void MessageQueue::DropPosted(uint64_t seq) {
  std::lock_guard lock(m_mutex);
  auto it = std::find_if(m_posted.begin(), m_posted.end(),
                         [&](const PostedItem& item) { return item.seq == seq; });
  if (it == m_posted.end()) return;
  if (!it->task) --m_postedMessages;
  m_posted.erase(it);
}

std::optional<int> MessageQueue::TakeQuit(bool remove) {
  std::lock_guard lock(m_mutex);
  if (!m_quit) return std::nullopt;
  if (remove) m_quit = false;
  return m_quitCode;
}

UINT_PTR MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc, uint64_t intervalMs,
                                uint64_t nowMs) {
  std::lock_guard lock(m_mutex);
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == m_timers.end() && hwnd == nullptr) {
    // A thread timer gets an id of its own unless it names one of this thread's.
    auto inUse = [&](UINT_PTR candidate) {
      return std::any_of(m_timers.begin(), m_timers.end(),
                         [&](const Timer& t) { return t.hwnd == nullptr && t.id == candidate; });
    };
    do {
      id = m_nextThreadTimerId++;
      if (m_nextThreadTimerId == 0) m_nextThreadTimerId = 1;
    } while (id == 0 || inUse(id));
  }
  Timer timer{hwnd, id, proc, intervalMs, nowMs + intervalMs, m_nextTimerSeq++};
  if (it != m_timers.end()) {
    *it = timer;  // replacing a timer starts it again
  } else {
    m_timers.push_back(timer);
  }
  ChangedLocked();
  return id;
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(m_mutex);
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  ChangedLocked();
  return true;
}

void MessageQueue::KillWindowTimers(HWND hwnd) {
  std::lock_guard lock(m_mutex);
  auto end = std::remove_if(m_timers.begin(), m_timers.end(),
                            [&](const Timer& t) { return t.hwnd == hwnd; });
  if (end == m_timers.end()) return;
  m_timers.erase(end, m_timers.end());
  ChangedLocked();
}

std::optional<Timer> MessageQueue::TakeDueTimer(const MessageFilter& filter, uint64_t nowMs,
                                                bool reschedule) {
  std::lock_guard lock(m_mutex);
  Timer* best = nullptr;
  for (Timer& t : m_timers) {
    if (t.dueMs > nowMs || !filter.Matches(t.hwnd, WM_TIMER)) continue;
    if (best == nullptr || t.dueMs < best->dueMs || (t.dueMs == best->dueMs && t.seq < best->seq)) {
      best = &t;
    }
  }
  if (best == nullptr) return std::nullopt;
  Timer fired = *best;
  if (reschedule) {
    const uint64_t missed = (nowMs - best->dueMs) / best->intervalMs;
    best->dueMs += (missed + 1) * best->intervalMs;
  }
  return fired;
}

std::optional<uint64_t> MessageQueue::NextTimerDue(const MessageFilter* filter) const {
  std::lock_guard lock(m_mutex);
  std::optional<uint64_t> next;
  for (const Timer& t : m_timers) {
    if (filter != nullptr && !filter->Matches(t.hwnd, WM_TIMER)) continue;
    if (!next || t.dueMs < *next) next = t.dueMs;
  }
  return next;
}

bool MessageQueue::HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
  std::lock_guard lock(m_mutex);
  return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
    return t.hwnd == hwnd && t.id == id && t.proc == proc;
  });
}

QueueStatus MessageQueue::Status() const {
  std::lock_guard lock(m_mutex);
  return QueueStatus{!m_posted.empty(), !m_sent.empty(), m_quit};
}

uint64_t MessageQueue::Version() const {
  std::lock_guard lock(m_mutex);
  return m_version;
}

bool MessageQueue::WaitForChange(uint64_t seen, std::optional<SteadyTime> deadline) {
  std::unique_lock lock(m_mutex);
  auto moved = [&] { return m_version != seen; };
  if (!deadline) {
    m_changed.wait(lock, moved);
    return true;
  }
  return m_changed.wait_until(lock, *deadline, moved);
}

void MessageQueue::Close() {
  std::deque<PostedItem> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    posted.swap(m_posted);
    sent.swap(m_sent);
    m_timers.clear();
    m_postedMessages = 0;
    m_quit = false;
    ChangedLocked();
  }
  for (auto& message : sent) {
    if (message->replyTo) message->replyTo->Reply(*message, 0);
  }
  // posted (and the tasks in it) is destroyed here, with no lock held.
}

QueueRegistry& QueueRegistry::Instance() {
  // Never destroyed: threads may still post while the process exits.
  static QueueRegistry* registry = new QueueRegistry;
  return *registry;
}

std::shared_ptr<MessageQueue> QueueRegistry::Find(DWORD threadId) const {
  std::lock_guard lock(m_mutex);
  auto it = m_queues.find(threadId);
  return it == m_queues.end() ? nullptr : it->second;
}

std::shared_ptr<MessageQueue> QueueRegistry::Current() {
  const DWORD threadId = GetCurrentThreadId();
  {
    std::lock_guard lock(m_mutex);
    auto& slot = m_queues[threadId];
    if (slot) return slot;
    slot = std::make_shared<MessageQueue>(threadId);
  }
  ArmThreadExitHook(threadId);
  return Find(threadId);
}

std::shared_ptr<MessageQueue> QueueRegistry::CurrentIfAny() const {
  return Find(GetCurrentThreadId());
}

std::vector<std::shared_ptr<MessageQueue>> QueueRegistry::TakeAll() {
  std::lock_guard lock(m_mutex);
  std::vector<std::shared_ptr<MessageQueue>> all;
  all.reserve(m_queues.size());
  for (auto& [id, queue] : m_queues) all.push_back(std::move(queue));
  m_queues.clear();
  m_uiThread = 0;
  return all;
}

void QueueRegistry::ForgetThread(DWORD threadId) {
  std::shared_ptr<MessageQueue> queue;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_queues.find(threadId);
    if (it != m_queues.end()) {
      queue = std::move(it->second);
      m_queues.erase(it);
    }
    if (m_uiThread == threadId) m_uiThread = 0;
  }
  auto& table = WindowTable::Instance();
  const auto windows = table.WindowsOfThread(threadId);
  if (!windows.empty()) {
    LogFault("thread %u ended with %zu window(s) left; they are removed", threadId, windows.size());
    for (HWND hwnd : windows) table.Remove(hwnd);
  }
  if (queue) queue->Close();
}

DWORD QueueRegistry::UiThread() const {
  std::lock_guard lock(m_mutex);
  return m_uiThread;
}

void QueueRegistry::SetUiThread(DWORD threadId) {
  std::lock_guard lock(m_mutex);
  m_uiThread = threadId;
}

}  // namespace winapi::detail
