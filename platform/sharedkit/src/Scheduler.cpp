#include "sharedkit/Scheduler.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "sharedkit/PlatformLog.h"
#include "winapi/clock.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace sharedkit::internal {

namespace {

constexpr LPCWSTR kWindowClass = u"PandrelSharedkitScheduler";
constexpr UINT_PTR kWakeTimerId = 1;
constexpr LPCWSTR kTag = u"ZRTimer";

bool OnUiThread() {
  const DWORD ui = winapi::internal::UiThreadId();
  return ui != 0 && ui == GetCurrentThreadId();
}

// The registrations and the one winapi timer that wakes them, all on the UI
// thread. The message-only window carries the timer. When sim::winapi::Reset
// forgets everything, the registrations of that run are dropped (through the
// reset handler, and, should a reset slip past it, because the window's handle
// then fails IsWindow: handles are never reused) instead of firing into the
// next run.
class Scheduler {
 public:
  static Scheduler& Instance() {
    // Never destroyed: at process exit the targets' code may be unloaded already.
    static Scheduler* instance = [] {
      auto* created = new Scheduler();
      // sim::winapi::Reset forgets the window, its timer and the queued
      // calls: what they would have fired is dropped with them.
      winapi::internal::AddResetHandler([] { Instance().OnWinapiReset(); });
      return created;
    }();
    return *instance;
  }

  void OnWinapiReset() {
    ForgetWindow(/*destroy=*/false);
    DropState();
  }

  bool SetTimer(ScheduleKey key, uint64_t due, uint32_t period,
                std::shared_ptr<ScheduledTarget> target) {
    if (!Ready()) return false;
    std::shared_ptr<ScheduledTarget> replaced;
    auto [it, inserted] = m_timers.try_emplace(key);
    if (!inserted) replaced = std::move(it->second.target);
    it->second = TimerEntry{std::move(target), due, period, m_nextSeq++};
    // A new timer due no sooner than the armed wake leaves the wake as it
    // is: no walk of every timer for each of a thousand started at once.
    if (inserted && m_armedDue && due >= *m_armedDue) return true;
    ArmWake();
    return true;  // the replaced target is released here, with the state consistent
  }

  bool SetAsync(ScheduleKey key, std::shared_ptr<ScheduledTarget> target) {
    if (!Ready()) return false;
    const uint64_t seq = m_nextSeq++;
    if (!winapi::internal::PostUiTask([key, seq] { Instance().RunAsync(key, seq); })) {
      LogPlatform(1, kTag, u"the UI thread's queue refused an asynchronous call (id %u)", key.id);
      return false;
    }
    std::shared_ptr<ScheduledTarget> replaced;
    auto [it, inserted] = m_async.try_emplace(key);
    if (!inserted) replaced = std::move(it->second.target);
    it->second = AsyncEntry{std::move(target), seq};
    return true;
  }

  void Erase(ScheduleKey key, EraseMatch match) {
    if (DropIfStale()) return;
    std::vector<std::shared_ptr<ScheduledTarget>> released;
    if (IsAsync(key.channel)) {
      EraseFrom(m_async, key, match, released);
    } else {
      EraseFrom(m_timers, key, match, released);
      ArmWake();
    }
  }

  void Drop(Channel channel, bool allChannels) {
    std::vector<std::shared_ptr<ScheduledTarget>> released;
    auto keep = [&](const ScheduleKey& key) { return !allChannels && key.channel != channel; };
    for (auto it = m_timers.begin(); it != m_timers.end();) {
      if (keep(it->first)) {
        ++it;
        continue;
      }
      released.push_back(std::move(it->second.target));
      it = m_timers.erase(it);
    }
    for (auto it = m_async.begin(); it != m_async.end();) {
      if (keep(it->first)) {
        ++it;
        continue;
      }
      released.push_back(std::move(it->second.target));
      it = m_async.erase(it);
    }
    if (allChannels) {
      ForgetWindow(/*destroy=*/true);
    } else {
      ArmWake();
    }
    // The targets go last: a target's release may call back into the scheduler.
  }

  size_t Pending(Channel channel) {
    DropIfStale();
    size_t count = 0;
    for (const auto& [key, entry] : m_timers) count += key.channel == channel ? 1 : 0;
    for (const auto& [key, entry] : m_async) count += key.channel == channel ? 1 : 0;
    return count;
  }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Scheduler& self = Instance();
    if (message == WM_TIMER && wParam == kWakeTimerId && hwnd == self.m_hwnd) {
      self.RunDueTimers();
      return 0;
    }
    if (message == WM_NCDESTROY && hwnd == self.m_hwnd && !self.m_destroying) {
      // Someone else destroyed the window: what it woke can no longer fire.
      self.m_hwnd = nullptr;
      self.DropState();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

 private:
  struct TimerEntry {
    std::shared_ptr<ScheduledTarget> target;
    uint64_t due = 0;
    uint32_t period = 0;  // 0: once
    uint64_t seq = 0;     // registration order; identifies this registration
  };
  struct AsyncEntry {
    std::shared_ptr<ScheduledTarget> target;
    uint64_t seq = 0;
  };

  static bool IsAsync(Channel channel) {
    return channel == Channel::ZRAsync || channel == Channel::RootAsync;
  }

  template <class Table>
  static void EraseFrom(Table& table, ScheduleKey key, EraseMatch match,
                        std::vector<std::shared_ptr<ScheduledTarget>>& released) {
    if (match == EraseMatch::ZeroMeansAll && key.id == 0) {
      auto first = table.lower_bound(ScheduleKey{key.channel, key.owner, 0});
      auto last = table.upper_bound(ScheduleKey{key.channel, key.owner, UINT(~0u)});
      for (auto it = first; it != last; ++it) released.push_back(std::move(it->second.target));
      table.erase(first, last);
      return;
    }
    auto it = table.find(key);
    if (it == table.end()) return;
    released.push_back(std::move(it->second.target));
    table.erase(it);
  }

  // True when the window of an earlier winapi run is gone; the registrations
  // of that run are then dropped.
  bool DropIfStale() {
    if (!m_hwnd) return false;
    if (m_thread == winapi::internal::UiThreadId() && IsWindow(m_hwnd)) return false;
    ForgetWindow(/*destroy=*/false);
    DropState();
    return true;
  }

  // On the UI thread with a live window, made on first need.
  bool Ready() {
    if (!OnUiThread()) return false;
    DropIfStale();
    if (m_hwnd) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Scheduler::WndProc;
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);  // fails harmlessly when the class exists
    m_hwnd = CreateWindowExW(0, kWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
    if (!m_hwnd) {
      LogPlatform(1, kTag, u"cannot create the timer window (error %lu)", GetLastError());
      return false;
    }
    m_thread = GetCurrentThreadId();
    return true;
  }

  void ForgetWindow(bool destroy) {
    HWND hwnd = std::exchange(m_hwnd, nullptr);
    m_armedDue.reset();
    m_kickPosted = false;
    if (destroy && hwnd && m_thread == GetCurrentThreadId() && IsWindow(hwnd)) {
      m_destroying = true;
      KillTimer(hwnd, kWakeTimerId);
      DestroyWindow(hwnd);
      m_destroying = false;
    }
  }

  void DropState() {
    auto timers = std::move(m_timers);
    auto async = std::move(m_async);
    m_timers.clear();
    m_async.clear();
    m_armedDue.reset();
    m_kickPosted = false;
    // timers and async release their targets here, after the state is clean.
  }

  // Keeps exactly one wake-up pending for the earliest due timer: a posted
  // task when it is due already (the next turn), else the window's timer.
  void ArmWake() {
    if (!m_hwnd) return;
    std::optional<uint64_t> earliest;
    for (const auto& [key, entry] : m_timers) {
      if (!earliest || entry.due < *earliest) earliest = entry.due;
    }
    if (!earliest) {
      if (m_armedDue) KillTimer(m_hwnd, kWakeTimerId);
      m_armedDue.reset();
      return;
    }
    const uint64_t now = GetTickCount64();
    if (*earliest <= now) {
      if (m_armedDue) KillTimer(m_hwnd, kWakeTimerId);
      m_armedDue.reset();
      PostKick();
      return;
    }
    if (m_armedDue == earliest) return;
    const uint64_t delay = std::min<uint64_t>(*earliest - now, USER_TIMER_MAXIMUM);
    if (!winapi::internal::SetPreciseTimer(m_hwnd, kWakeTimerId, delay)) {
      LogPlatform(1, kTag, u"SetTimer failed (error %lu)", GetLastError());
      m_armedDue.reset();
      return;
    }
    m_armedDue = earliest;
  }

  void PostKick() {
    if (m_kickPosted) return;
    HWND hwnd = m_hwnd;
    m_kickPosted = winapi::internal::PostUiTask([hwnd] {
      Scheduler& self = Instance();
      if (hwnd != self.m_hwnd) return;  // a kick of an earlier window
      self.m_kickPosted = false;
      self.RunDueTimers();
    });
  }

  void RunDueTimers() {
    if (DropIfStale() || !m_hwnd) return;
    if (m_armedDue) KillTimer(m_hwnd, kWakeTimerId);
    m_armedDue.reset();
    const uint64_t now = GetTickCount64();
    struct Due {
      uint64_t due;
      uint64_t seq;
      ScheduleKey key;
    };
    std::vector<Due> batch;
    for (const auto& [key, entry] : m_timers) {
      if (entry.due <= now) batch.push_back(Due{entry.due, entry.seq, key});
    }
    std::sort(batch.begin(), batch.end(), [](const Due& a, const Due& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (const Due& item : batch) {
      // Earlier calls of this batch may have erased, replaced or (in a nested
      // message loop) already run this registration.
      auto it = m_timers.find(item.key);
      if (it == m_timers.end() || it->second.seq != item.seq || it->second.due > now) continue;
      std::shared_ptr<ScheduledTarget> target = it->second.target;
      if (it->second.period == 0) {
        m_timers.erase(it);
      } else {
        // From the due time, skipping periods missed while the thread was busy.
        const uint64_t period = it->second.period;
        const uint64_t missed = (now - it->second.due) / period;
        it->second.due += (missed + 1) * period;
      }
      Fire(*target, item.key.id);
      if (!m_hwnd) return;  // the call reset the scheduler
    }
    ArmWake();
  }

  void RunAsync(ScheduleKey key, uint64_t seq) {
    if (DropIfStale()) return;
    auto it = m_async.find(key);
    if (it == m_async.end() || it->second.seq != seq) return;  // erased or replaced
    std::shared_ptr<ScheduledTarget> target = std::move(it->second.target);
    m_async.erase(it);
    Fire(*target, key.id);
  }

  static void Fire(ScheduledTarget& target, UINT id) {
    try {
      target.Fire(id);
    } catch (...) {
      LogPlatform(1, kTag, u"a callback threw (id %u)", id);
    }
  }

  std::map<ScheduleKey, TimerEntry> m_timers;
  std::map<ScheduleKey, AsyncEntry> m_async;
  HWND m_hwnd = nullptr;
  DWORD m_thread = 0;
  std::optional<uint64_t> m_armedDue;
  bool m_kickPosted = false;
  bool m_destroying = false;
  uint64_t m_nextSeq = 1;
};

// Runs fn on the UI thread: now when this is the UI thread, else posted there.
template <class Fn>
bool OnUi(Fn fn) {
  if (OnUiThread()) return fn();
  if (winapi::internal::UiThreadId() == 0) {
    LogPlatform(1, kTag, u"no UI thread to run a timer request on");
    return false;
  }
  return winapi::internal::PostUiTask([fn]() mutable { (void)fn(); });
}

}  // namespace

bool ScheduleTimer(ScheduleKey key, UINT delayMs, Repeat repeat,
                   std::shared_ptr<ScheduledTarget> target) {
  if (!target) return false;
  try {
    const uint64_t due = GetTickCount64() + delayMs;
    const uint32_t period = repeat == Repeat::Interval ? std::max<UINT>(delayMs, 1) : 0;
    return OnUi([key, due, period, target = std::move(target)]() mutable {
      return Scheduler::Instance().SetTimer(key, due, period, std::move(target));
    });
  } catch (...) {
    return false;
  }
}

bool ScheduleAsync(ScheduleKey key, std::shared_ptr<ScheduledTarget> target) {
  if (!target) return false;
  try {
    return OnUi([key, target = std::move(target)]() mutable {
      return Scheduler::Instance().SetAsync(key, std::move(target));
    });
  } catch (...) {
    return false;
  }
}

void Erase(ScheduleKey key, EraseMatch match) {
  try {
    (void)OnUi([key, match] {
      Scheduler::Instance().Erase(key, match);
      return true;
    });
  } catch (...) {
  }
}

void DropRegistrations(Channel channel, bool allChannels) {
  Scheduler::Instance().Drop(channel, allChannels);
}

size_t PendingCount(Channel channel) { return Scheduler::Instance().Pending(channel); }

}  // namespace sharedkit::internal
