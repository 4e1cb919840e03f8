// A thread's message queue: posted messages and tasks in one FIFO, messages
// sent from other threads, the quit flag, and the thread's timers.
//
// Any thread may post to a queue; only its owner thread takes from it. The
// queue's lock is held for the queue's own bookkeeping only: nothing is
// called out of it with the lock held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "winapi/window.h"

namespace winapi::detail {

using Task = std::function<void()>;
using SteadyTime = std::chrono::steady_clock::time_point;

class MessageQueue;

// A message sent from another thread, waiting for the target thread to serve it.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // The sender's queue, which the reply wakes; null when nobody waits
  // (SendNotifyMessageW).
  std::shared_ptr<MessageQueue> replyTo;
  // WM_COPYDATA's block travels as a copy owned by the message, so that the
  // receiver never reads the sender's memory after the sender gave up.
  COPYDATASTRUCT copyData{};
  std::vector<BYTE> copyBytes;
  // Guarded by replyTo's lock.
  bool replied = false;
  LRESULT result = 0;
};

// Which messages a retrieval takes: GetMessageW's and PeekMessageW's window
// and range filter. WM_QUIT passes every filter, as on Windows.
struct MessageFilter {
  enum class Windows { Any, ThreadOnly, These };
  Windows which = Windows::Any;
  std::vector<HWND> windows;  // the window and its descendants, for These
  UINT min = 0;
  UINT max = 0;

  bool Matches(HWND hwnd, UINT message) const;
  // Tasks are thread work without a message number: only an unfiltered
  // retrieval runs them.
  bool AcceptsTasks() const;
};

struct PostedItem {
  uint64_t seq = 0;
  MSG msg{};
  Task task;  // set for a task, whose msg holds only the post time and point
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  TIMERPROC proc = nullptr;
  uint64_t intervalMs = 0;
  uint64_t dueMs = 0;
  uint64_t seq = 0;  // creation order, for timers due at the same time
};

struct QueueStatus {
  bool posted = false;
  bool sent = false;
  bool quit = false;
};

class MessageQueue {
 public:
  explicit MessageQueue(DWORD threadId) : m_threadId(threadId) {}
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  DWORD ThreadId() const { return m_threadId; }

  // From any thread. PostMessage returns 0 or an error code.
  DWORD PostMessage(const MSG& msg);
  bool PostTask(Task task, DWORD time, POINT point);
  bool PostSent(std::shared_ptr<SentMessage> sent);
  // Takes a sent message back when its target has not begun serving it.
  void CancelSent(const std::shared_ptr<SentMessage>& sent);
  void PostQuit(int exitCode);
  // Called on the sender's queue (sent->replyTo) by the thread that served it.
  void Reply(SentMessage& sent, LRESULT result);
  bool IsReplied(const SentMessage& sent) const;

  // Owner thread.
  std::shared_ptr<SentMessage> TakeSent();
  // The first posted item that the filter takes. A task is always removed;
  // a message only with remove. leaveQuit passes over posted WM_QUIT messages.
  std::optional<PostedItem> TakePosted(const MessageFilter& filter, bool remove, bool leaveQuit);
  void DropPosted(uint64_t seq);
  std::optional<int> TakeQuit(bool remove);

  // Timers. SetTimer returns the timer's id; with hwnd null an id that is not
  // a timer of this thread gets a new one.
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc, uint64_t intervalMs, uint64_t nowMs);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillWindowTimers(HWND hwnd);
  // The earliest due timer that the filter takes (then the earliest made).
  // With reschedule its next due time is the first step of its interval
  // after now: time that passed unseen gives one WM_TIMER, not a burst.
  std::optional<Timer> TakeDueTimer(const MessageFilter& filter, uint64_t nowMs, bool reschedule);
  std::optional<uint64_t> NextTimerDue(const MessageFilter* filter) const;
  bool HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;

  QueueStatus Status() const;

  // Every change (a post, a send, a reply, a timer set or killed, closing)
  // moves the version. A waiter reads it before looking at the queue and
  // then waits for it to move, so no wake-up is lost between the two.
  uint64_t Version() const;
  // False when the deadline passed first.
  bool WaitForChange(uint64_t seen, std::optional<SteadyTime> deadline);

  // Drops everything queued (tasks are destroyed outside the lock) and lets
  // the senders waiting on it go with a result of 0. Posting fails afterwards.
  void Close();

  // The last retrieved message's post time and point (owner thread only).
  DWORD m_lastTime = 0;
  POINT m_lastPoint{};

 private:
  void ChangedLocked();

  const DWORD m_threadId;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<PostedItem> m_posted;
  size_t m_postedMessages = 0;  // messages in m_posted (tasks are not counted)
  std::deque<std::shared_ptr<SentMessage>> m_sent;
  std::vector<Timer> m_timers;
  uint64_t m_nextSeq = 1;
  uint64_t m_nextTimerSeq = 1;
  UINT_PTR m_nextThreadTimerId = 1;
  uint64_t m_version = 0;
  bool m_quit = false;
  int m_quitCode = 0;
  bool m_closed = false;
};

// Every thread's queue. A thread gets its queue on first need and loses it
// when it exits (its windows and timers go with it) or at Reset.
class QueueRegistry {
 public:
  static QueueRegistry& Instance();

  std::shared_ptr<MessageQueue> Find(DWORD threadId) const;
  // The calling thread's queue, made when it has none.
  std::shared_ptr<MessageQueue> Current();
  std::shared_ptr<MessageQueue> CurrentIfAny() const;
  // Removes every queue; the caller closes them.
  std::vector<std::shared_ptr<MessageQueue>> TakeAll();
  // Closes and removes one thread's queue and removes its windows.
  void ForgetThread(DWORD threadId);

  DWORD UiThread() const;
  void SetUiThread(DWORD threadId);

 private:
  QueueRegistry() = default;

  mutable std::mutex m_mutex;
  std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> m_queues;
  DWORD m_uiThread = 0;
};

}  // namespace winapi::detail
