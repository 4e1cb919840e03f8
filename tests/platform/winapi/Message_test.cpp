// Sending and posting messages within and across threads, the queue's order,
// retrieval filters, WM_QUIT, and what happens to messages of dead windows.
#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "DispatcherTestSupport.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;

class MessageTest : public DispatcherTest {};

// A thread with a message queue, optionally a window of the test class, and
// a GetMessageW loop that a posted WM_QUIT ends.
class Worker {
 public:
  explicit Worker(MessageHandler* handler = nullptr, bool pump = true) {
    std::promise<void> ready;
    auto readyFuture = ready.get_future();
    m_thread = std::thread([this, handler, pump, &ready] {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
      m_id = GetCurrentThreadId();
      if (handler != nullptr) {
        m_hwnd = CreateWindowExW(0, kTestWindowClass, u"worker", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, handler);
      }
      ready.set_value();
      if (!pump) m_go.get_future().wait();
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
    });
    readyFuture.wait();
  }
  ~Worker() { Stop(); }

  DWORD Id() const { return m_id; }
  HWND Window() const { return m_hwnd; }
  // For a worker made with pump = false: lets it start pumping.
  void Go() { m_go.set_value(); }
  void Stop() {
    if (!m_thread.joinable()) return;
    PostThreadMessageW(m_id, WM_QUIT, 0, 0);
    m_thread.join();
  }

 private:
  std::thread m_thread;
  std::promise<void> m_go;
  DWORD m_id = 0;
  HWND m_hwnd = nullptr;
};

TEST_F(MessageTest, SendOnTheSameThreadIsADirectCall) {
  BOOL inSend = TRUE;
  HWND hwnd = Create(u"w", WS_OVERLAPPEDWINDOW, nullptr,
                     [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
                       if (m != WM_USER) return std::nullopt;
                       inSend = InSendMessage();
                       return static_cast<LRESULT>(w + l);
                     });
  Log().Clear();
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 40, 2), 42);
  EXPECT_THAT(Log().Of(hwnd), ElementsAre(WM_USER));
  EXPECT_FALSE(inSend);
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 0u) << "nothing was queued";
}

TEST_F(MessageTest, SendFromAWorkerIsServedWhileTheUiThreadPumps) {
  std::atomic<bool> ran{false};
  DWORD servedOn = 0;
  BOOL inSend = FALSE;
  HWND hwnd = Create(u"ui", WS_OVERLAPPEDWINDOW, nullptr,
                     [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                       if (m != WM_USER) return std::nullopt;
                       servedOn = GetCurrentThreadId();
                       inSend = InSendMessage();
                       ran = true;
                       return static_cast<LRESULT>(w * 2);
                     });
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  std::thread sender([&] {
    result = SendMessageW(hwnd, WM_USER, 21, 0);
    done = true;
  });
  // Only the UI thread's own pump runs its window's procedure.
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(sim::winapi::RunUntil([&] { return done.load(); }));
  sender.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(servedOn, GetCurrentThreadId());
  EXPECT_TRUE(inSend);
}

TEST_F(MessageTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  HWND ui = Create(u"ui", WS_OVERLAPPEDWINDOW, nullptr,
                   [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                     if (m == WM_USER + 1) return static_cast<LRESULT>(w * 10);
                     return std::nullopt;
                   });
  MessageHandler workerHandler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // Served on the worker while the UI thread waits for it: sends back.
    if (m == WM_USER) return SendMessageW(ui, WM_USER + 1, w + 1, 0) + 100;
    return std::nullopt;
  };
  Worker worker(&workerHandler);
  ASSERT_NE(worker.Window(), nullptr);
  EXPECT_EQ(SendMessageW(worker.Window(), WM_USER, 1, 0), 120);
  EXPECT_EQ(Log().Count(ui, WM_USER + 1), 1u);
}

TEST_F(MessageTest, SendTimeoutTakesBackAnUnservedMessage) {
  MessageHandler handler = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return std::nullopt;
  };
  Worker worker(&handler, /*pump=*/false);
  DWORD_PTR result = 99;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(worker.Window(), WM_USER + 2, 0, 0, SMTO_NORMAL, 30, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  worker.Go();
  worker.Stop();
  EXPECT_EQ(Log().Count(worker.Window(), WM_USER + 2), 0u) << "delivered after the sender gave up";

  // Same thread: no waiting, the result comes back.
  HWND own = Create(u"own", WS_OVERLAPPEDWINDOW, nullptr,
                    [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                      if (m == WM_USER) return 7;
                      return std::nullopt;
                    });
  EXPECT_EQ(SendMessageTimeoutW(own, WM_USER, 0, 0, SMTO_BLOCK, 0, &result), TRUE);
  EXPECT_EQ(result, 7u);
}

TEST_F(MessageTest, CopyDataCrossesThreadsAsACopy) {
  std::vector<BYTE> received;
  ULONG_PTR tag = 0;
  const void* receivedAt = nullptr;
  HWND hwnd = Create(u"tray", WS_OVERLAPPEDWINDOW, nullptr,
                     [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
                       if (m != WM_COPYDATA) return std::nullopt;
                       const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
                       tag = cds->dwData;
                       receivedAt = cds->lpData;
                       const auto* bytes = static_cast<const BYTE*>(cds->lpData);
                       received.assign(bytes, bytes + cds->cbData);
                       return TRUE;
                     });
  BYTE payload[] = {1, 2, 3, 4, 5};
  std::atomic<bool> done{false};
  std::atomic<LRESULT> result{0};
  std::thread sender([&] {
    COPYDATASTRUCT cds{0x640064, sizeof(payload), payload};
    result = SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    done = true;
  });
  EXPECT_TRUE(sim::winapi::RunUntil([&] { return done.load(); }));
  sender.join();
  EXPECT_EQ(result.load(), TRUE);
  EXPECT_EQ(tag, 0x640064u);
  EXPECT_THAT(received, ElementsAre(1, 2, 3, 4, 5));
  EXPECT_NE(receivedAt, static_cast<const void*>(payload));

  // Messages that carry the sender's memory are never posted.
  COPYDATASTRUCT cds{1, sizeof(payload), payload};
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
}

TEST_F(MessageTest, NotifyToAnotherThreadDoesNotWait) {
  MessageHandler handler = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return std::nullopt;
  };
  Worker worker(&handler, /*pump=*/false);
  EXPECT_TRUE(SendNotifyMessageW(worker.Window(), WM_USER + 3, 0, 0));
  worker.Go();
  worker.Stop();
  EXPECT_EQ(Log().Count(worker.Window(), WM_USER + 3), 1u);
}

TEST_F(MessageTest, ASenderIsLetGoWhenItsTargetThreadEnds) {
  MessageHandler handler = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return std::nullopt;
  };
  std::promise<void> release;
  std::promise<HWND> made;
  std::thread target([&] {
    made.set_value(CreateWindowExW(0, kClass, u"doomed", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   nullptr, &handler));
    release.get_future().wait();
    // Ends without reading its queue (and leaves its window behind).
  });
  HWND hwnd = made.get_future().get();
  std::atomic<bool> done{false};
  std::thread sender([&] {
    SendMessageW(hwnd, WM_USER, 0, 0);
    done = true;
  });
  release.set_value();
  target.join();
  sender.join();
  EXPECT_TRUE(done.load());
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageTest, PostsFromAWorkerArriveInPostingOrder) {
  std::vector<WPARAM> order;
  std::vector<DWORD> threads;
  HWND hwnd = Create(u"ui", WS_OVERLAPPEDWINDOW, nullptr,
                     [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                       if (m != WM_USER) return std::nullopt;
                       order.push_back(w);
                       threads.push_back(GetCurrentThreadId());
                       return 0;
                     });
  constexpr int kCount = 200;
  std::thread poster([&] {
    for (int i = 0; i < kCount; ++i) {
      if (i % 10 == 5) {
        // Tasks in between keep their place.
        ASSERT_TRUE(winapi::internal::PostUiTask([&order, i] { order.push_back(1000 + i); }));
      }
      ASSERT_TRUE(PostMessageW(hwnd, WM_USER, static_cast<WPARAM>(i), 0));
    }
  });
  EXPECT_TRUE(sim::winapi::RunUntil([&] { return order.size() == kCount + kCount / 10; }));
  poster.join();
  std::vector<WPARAM> expected;
  for (int i = 0; i < kCount; ++i) {
    if (i % 10 == 5) expected.push_back(1000 + i);
    expected.push_back(static_cast<WPARAM>(i));
  }
  EXPECT_EQ(order, expected);
  for (DWORD t : threads) EXPECT_EQ(t, GetCurrentThreadId());
}

TEST_F(MessageTest, TasksAndPostedMessagesShareOneFifo) {
  std::vector<int> order;
  HWND hwnd = Create(u"ui", WS_OVERLAPPEDWINDOW, nullptr,
                     [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                       if (m != WM_USER) return std::nullopt;
                       order.push_back(static_cast<int>(w));
                       return 0;
                     });
  const DWORD ui = winapi::internal::UiThreadId();
  ASSERT_EQ(ui, GetCurrentThreadId());
  PostMessageW(hwnd, WM_USER, 1, 0);
  winapi::internal::PostTask(ui, [&] {
    order.push_back(2);
    // Queued behind what is already there.
    winapi::internal::PostUiTask([&] { order.push_back(6); });
    PostMessageW(hwnd, WM_USER, 7, 0);
  });
  PostMessageW(hwnd, WM_USER, 3, 0);
  winapi::internal::PostUiTask([&] { order.push_back(4); });
  PostMessageW(hwnd, WM_USER, 5, 0);
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 7u);
  EXPECT_THAT(order, ElementsAre(1, 2, 3, 4, 5, 6, 7));
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 0u);
}

TEST_F(MessageTest, GetMessageRunsTasksAndFiltersLeaveThem) {
  std::vector<int> order;
  HWND hwnd = Create(u"ui");
  winapi::internal::PostUiTask([&] { order.push_back(1); });
  PostMessageW(hwnd, WM_USER, 2, 0);
  winapi::internal::PostUiTask([&] { order.push_back(3); });

  // A window filter takes the message and leaves the tasks queued.
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_TRUE(order.empty());

  // An unfiltered read runs them on its way.
  PostMessageW(hwnd, WM_USER, 4, 0);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_THAT(order, ElementsAre(1, 3));
}

TEST_F(MessageTest, MessageTimeIsThePostTime) {
  HWND hwnd = Create(u"ui");
  DWORD timeInProc = 0;
  DWORD posInProc = 0;
  MessageHandler handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) {
      timeInProc = static_cast<DWORD>(GetMessageTime());
      posInProc = GetMessagePos();
    }
    return std::nullopt;
  };
  HWND withHandler = Create(u"timed", WS_OVERLAPPEDWINDOW, nullptr, handler);
  (void)hwnd;
  const DWORD posted = GetTickCount();
  winapi::internal::SetCursorPoint(POINT{300, 200});
  PostMessageW(withHandler, WM_USER, 0, 0);
  winapi::internal::SetCursorPoint(POINT{1, 1});
  sim::clock::Advance(250);
  DWORD timeInTask = 0;
  const DWORD taskPosted = GetTickCount();
  winapi::internal::PostUiTask([&] { timeInTask = static_cast<DWORD>(GetMessageTime()); });
  sim::clock::Advance(250);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(timeInProc, posted);
  EXPECT_EQ(posInProc, static_cast<DWORD>(MAKELONG(300, 200)));
  EXPECT_EQ(timeInTask, taskPosted);

  PostMessageW(withHandler, WM_USER + 1, 0, 0);
  sim::clock::Advance(100);
  MSG msg{};
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.time, taskPosted + 250);
  EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), taskPosted + 250);
}

TEST_F(MessageTest, QuitComesAfterThePostedMessages) {
  HWND hwnd = Create(u"ui");
  PostMessageW(hwnd, WM_USER, 1, 0);
  PostQuitMessage(3);
  PostMessageW(hwnd, WM_USER, 2, 0);
  // The sim run calls leave WM_QUIT for the loop that owns it.
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 2u);
  MSG msg{};
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  // Retrieved once.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  // WM_QUIT passes any filter.
  PostMessageW(hwnd, WM_USER, 5, 0);
  PostQuitMessage(4);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(MessageTest, WorkerLoopEndsOnPostedQuit) {
  std::promise<void> queued;
  std::promise<DWORD> id;
  std::atomic<int> loops{0};
  std::thread worker([&] {
    id.set_value(GetCurrentThreadId());
    queued.get_future().wait();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) ++loops;
  });
  const DWORD workerId = id.get_future().get();
  // No queue until the thread reads one: the post fails as on Windows.
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageW(workerId, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  queued.set_value();
  // Once it waits in GetMessageW it has one; the virtual clock does not keep it asleep.
  while (!PostThreadMessageW(workerId, WM_USER, 0, 0)) std::this_thread::yield();
  ASSERT_TRUE(PostThreadMessageW(workerId, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_GE(loops.load(), 1);
}

TEST_F(MessageTest, GetMessageWakesForAPostFromAnotherThread) {
  HWND hwnd = Create(u"ui");
  std::thread poster([&] {
    std::this_thread::yield();
    PostMessageW(hwnd, WM_USER, 9, 0);
  });
  MSG msg{};
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  poster.join();
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_EQ(msg.wParam, 9u);
}

TEST_F(MessageTest, MessagesOfDestroyedWindowsAreDropped) {
  HWND gone = Create(u"gone");
  PostMessageW(gone, WM_USER, 0, 0);
  ASSERT_TRUE(DestroyWindow(gone));
  MSG msg{};
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 0u);
  EXPECT_EQ(Log().Count(gone, WM_USER), 0u);

  // A window that destroys itself in its procedure: what was queued behind goes too.
  HWND self = Create(u"self", WS_OVERLAPPEDWINDOW, nullptr,
                     [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                       if (m == WM_USER) {
                         EXPECT_TRUE(DestroyWindow(h));
                         EXPECT_FALSE(IsWindow(h));
                         return 0;
                       }
                       return std::nullopt;
                     });
  Log().Clear();
  PostMessageW(self, WM_USER, 0, 0);
  PostMessageW(self, WM_USER + 1, 0, 0);
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 1u);
  EXPECT_THAT(Log().Of(self), ElementsAre(WM_USER, WM_DESTROY, WM_NCDESTROY));

  // WM_CLOSE's default handling destroys the window.
  HWND closing = Create(u"closing");
  PostMessageW(closing, WM_CLOSE, 0, 0);
  sim::winapi::RunUntilIdle();
  EXPECT_FALSE(IsWindow(closing));
}

TEST_F(MessageTest, PeekFiltersByWindowAndRange) {
  HWND a = Create(u"a");
  HWND child = Create(u"child", WS_CHILD, a);
  HWND b = Create(u"b");
  PostMessageW(b, WM_USER, 1, 0);
  PostMessageW(child, WM_USER + 1, 2, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 3, 0);
  PostMessageW(a, WM_USER + 2, 4, 0);

  MSG msg{};
  // A window's messages include its children's.
  ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_FALSE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
  // Thread messages only.
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  EXPECT_EQ(msg.hwnd, nullptr);
  // By range.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_APP, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // A filter on a window that is gone.
  DestroyWindow(b);
  SetLastError(0);
  EXPECT_FALSE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(GetMessageW(&msg, b, 0, 0), -1);
}

TEST_F(MessageTest, BroadcastReachesTopLevelWindowsOnly) {
  HWND a = Create(u"a");
  HWND b = Create(u"b", WS_POPUP);
  HWND child = Create(u"child", WS_CHILD, a);
  HWND messageOnly = Create(u"m", WS_OVERLAPPEDWINDOW, HWND_MESSAGE);
  const UINT id = RegisterWindowMessageW(u"TaskbarCreated");
  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, id, 0, 0));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Log().Count(a, id), 1u);
  EXPECT_EQ(Log().Count(b, id), 1u);
  EXPECT_EQ(Log().Count(child, id), 0u);
  EXPECT_EQ(Log().Count(messageOnly, id), 0u);
}

TEST_F(MessageTest, RegisteredMessagesAreOnePerText) {
  const UINT taskbar = RegisterWindowMessageW(u"TaskbarCreated");
  EXPECT_GE(taskbar, 0xC000u);
  EXPECT_LE(taskbar, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(u"taskbarcreated"), taskbar);
  EXPECT_NE(RegisterWindowMessageW(u"TaskbarCreated2"), taskbar);
  // Kept across a reset: a value stored in a static stays right.
  sim::winapi::Reset();
  sim::winapi::SetUiThread();
  EXPECT_EQ(RegisterWindowMessageW(u"TaskbarCreated"), taskbar);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

int g_forgedCalls = 0;
void CALLBACK ForgedTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_forgedCalls; }

TEST_F(MessageTest, APostedTimerMessageDoesNotCallItsLParam) {
  HWND hwnd = Create(u"ui");
  g_forgedCalls = 0;
  PostMessageW(hwnd, WM_TIMER, 5, reinterpret_cast<LPARAM>(&ForgedTimerProc));
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(g_forgedCalls, 0);
  EXPECT_EQ(Log().Count(hwnd, WM_TIMER), 1u) << "the window gets it instead";
}

TEST_F(MessageTest, ResetDropsQueuedTasksUnrun) {
  bool ran = false;
  auto held = std::make_shared<int>(0);
  ASSERT_TRUE(winapi::internal::PostUiTask([&ran, held] { ran = true; }));
  EXPECT_EQ(held.use_count(), 2);
  sim::winapi::Reset();
  EXPECT_EQ(held.use_count(), 1) << "the task was destroyed";
  EXPECT_EQ(winapi::internal::UiThreadId(), 0u);
  EXPECT_FALSE(winapi::internal::PostUiTask([&ran] { ran = true; }));
  sim::winapi::SetUiThread();
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 0u);
  EXPECT_FALSE(ran);
}

TEST_F(MessageTest, WindowsOfAnEndedThreadAreGone) {
  HWND hwnd = nullptr;
  std::thread([&] {
    hwnd = CreateWindowExW(0, kClass, u"left", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                           nullptr);
  }).join();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(FindWindowW(kClass, u"left"), nullptr);
}

TEST_F(MessageTest, QueueStatusAndWaits) {
  HWND hwnd = Create(u"ui");
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
  PostMessageW(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)) & QS_POSTMESSAGE,
            static_cast<WORD>(QS_POSTMESSAGE));
  EXPECT_TRUE(WaitMessage());

  // The message wakes the wait: it comes after the handles.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  SetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  ResetEvent(event);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5, QS_ALLINPUT),
            static_cast<DWORD>(WAIT_TIMEOUT));
  std::thread setter([&] { SetEvent(event); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(event);
}

}  // namespace
}  // namespace pandrel::test
