// Window and thread timers on the virtual clock: due order, repetition,
// killing, coalescing of missed time, and waking a blocked GetMessageW.
#include <atomic>
#include <thread>

#include "DispatcherTestSupport.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One firing: which timer, and when, in ms since the test's start.
struct Fired {
  UINT_PTR id;
  uint64_t at;
  bool operator==(const Fired& other) const { return id == other.id && at == other.at; }
};

std::ostream& operator<<(std::ostream& out, const Fired& f) {
  return out << "{" << f.id << " @" << f.at << "}";
}

class TimerTest : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    m_start = Now();
    m_window = Create(u"timers", WS_OVERLAPPEDWINDOW, nullptr,
                      [this](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                        if (m != WM_TIMER) return std::nullopt;
                        m_fired.push_back(Fired{w, Now() - m_start});
                        if (m_onTimer) m_onTimer(w);
                        return 0;
                      });
    ASSERT_NE(m_window, nullptr);
  }

  uint64_t Elapsed() const { return Now() - m_start; }

  uint64_t m_start = 0;
  HWND m_window = nullptr;
  std::vector<Fired> m_fired;
  std::function<void(UINT_PTR)> m_onTimer;
};

TEST_F(TimerTest, TimersFireInDueOrderThenCreationOrder) {
  ASSERT_EQ(SetTimer(m_window, 1, 300, nullptr), 1u);
  ASSERT_EQ(SetTimer(m_window, 2, 100, nullptr), 2u);
  sim::winapi::AdvanceAndRun(350);
  // At 300 both are due: the one made first goes first.
  EXPECT_THAT(m_fired, ElementsAre(Fired{2, 100}, Fired{2, 200}, Fired{1, 300}, Fired{2, 300}));
  EXPECT_EQ(Elapsed(), 350u);
}

TEST_F(TimerTest, ARepeatingTimerKeepsItsPhase) {
  SetTimer(m_window, 7, 100, nullptr);
  sim::winapi::AdvanceAndRun(150);
  ASSERT_THAT(m_fired, ElementsAre(Fired{7, 100}));
  // Rescheduled from its due time (200), not from when it ran.
  sim::winapi::AdvanceAndRun(50);
  EXPECT_THAT(m_fired, ElementsAre(Fired{7, 100}, Fired{7, 200}));
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(m_fired.size(), 12u);
  EXPECT_EQ(m_fired.back(), (Fired{7, 1200}));
}

TEST_F(TimerTest, MissedTimeGivesOneTimerMessagePerStep) {
  SetTimer(m_window, 3, 100, nullptr);
  // The clock jumps without anyone pumping: five periods pass unseen.
  sim::clock::Advance(550);
  sim::winapi::AdvanceAndRun(0);
  ASSERT_THAT(m_fired, ElementsAre(Fired{3, 550}));
  // The next one stays on the timer's own phase.
  sim::winapi::AdvanceAndRun(100);
  EXPECT_THAT(m_fired, ElementsAre(Fired{3, 550}, Fired{3, 600}));
  // RunUntilIdle fires what is due now, once.
  sim::clock::Advance(1000);
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 1u);
  EXPECT_EQ(sim::winapi::RunUntilIdle(), 0u);
}

TEST_F(TimerTest, KillTimerInsideItsOwnCallback) {
  m_onTimer = [this](UINT_PTR id) { EXPECT_TRUE(KillTimer(m_window, id)); };
  SetTimer(m_window, 4, 50, nullptr);
  sim::winapi::AdvanceAndRun(500);
  EXPECT_THAT(m_fired, ElementsAre(Fired{4, 50}));
  SetLastError(0);
  EXPECT_FALSE(KillTimer(m_window, 4));
}

TEST_F(TimerTest, AKilledTimerNeverFires) {
  struct Row {
    const char* name;
    std::function<void(HWND)> act;
    std::vector<Fired> expected;
  };
  const Row rows[] = {
      {"killed before it is due",
       [](HWND hwnd) {
         SetTimer(hwnd, 1, 100, nullptr);
         sim::winapi::AdvanceAndRun(99);
         KillTimer(hwnd, 1);
       },
       {}},
      {"killed while due, before the queue was read",
       [](HWND hwnd) {
         SetTimer(hwnd, 1, 100, nullptr);
         sim::clock::Advance(150);
         KillTimer(hwnd, 1);
       },
       {}},
      {"killed by another timer due at the same time",
       [this](HWND hwnd) {
         SetTimer(hwnd, 1, 100, nullptr);
         SetTimer(hwnd, 2, 100, nullptr);
         m_onTimer = [hwnd](UINT_PTR id) {
           if (id == 1) KillTimer(hwnd, 2);
         };
       },
       {{1, 100}, {1, 200}}},
      {"gone with its window",
       [](HWND) {
         HWND other = CreateWindowExW(0, kTestWindowClass, u"other", WS_POPUP, 0, 0, 1, 1, nullptr,
                                      nullptr, nullptr, nullptr);
         SetTimer(other, 1, 10, nullptr);
         DestroyWindow(other);
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_fired.clear();
    m_onTimer = nullptr;
    m_start = Now();
    row.act(m_window);
    sim::winapi::AdvanceAndRun(250 - std::min<uint64_t>(Elapsed(), 250));
    EXPECT_THAT(m_fired, ElementsAreArray(row.expected));
    KillTimer(m_window, 1);
    KillTimer(m_window, 2);
  }
}

TEST_F(TimerTest, SettingAnExistingTimerStartsItAgain) {
  SetTimer(m_window, 5, 100, nullptr);
  sim::winapi::AdvanceAndRun(80);
  EXPECT_EQ(SetTimer(m_window, 5, 100, nullptr), 5u);
  sim::winapi::AdvanceAndRun(100);
  EXPECT_THAT(m_fired, ElementsAre(Fired{5, 180}));
}

TEST_F(TimerTest, ShortIntervalsAreRaisedToTheMinimum) {
  SetTimer(m_window, 6, 1, nullptr);
  sim::winapi::AdvanceAndRun(25);
  EXPECT_THAT(m_fired, ElementsAre(Fired{6, 10}, Fired{6, 20}));
}

std::vector<std::pair<HWND, UINT_PTR>> g_procCalls;
void CALLBACK RecordingTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
  g_procCalls.emplace_back(hwnd, id);
}

TEST_F(TimerTest, ThreadTimersCallTheirProcedure) {
  g_procCalls.clear();
  const UINT_PTR first = SetTimer(nullptr, 0, 100, RecordingTimerProc);
  const UINT_PTR second = SetTimer(nullptr, 12345, 150, RecordingTimerProc);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second) << "a thread timer gets an id of its own";
  sim::winapi::AdvanceAndRun(300);
  using P = std::pair<HWND, UINT_PTR>;
  EXPECT_THAT(g_procCalls, ElementsAre(P{nullptr, first}, P{nullptr, second}, P{nullptr, first},
                                       P{nullptr, first}, P{nullptr, second}));
  // Naming an existing thread timer replaces it.
  EXPECT_EQ(SetTimer(nullptr, first, 1000, RecordingTimerProc), first);
  EXPECT_TRUE(KillTimer(nullptr, second));
  g_procCalls.clear();
  sim::winapi::AdvanceAndRun(999);
  EXPECT_TRUE(g_procCalls.empty());
  sim::winapi::AdvanceAndRun(1);
  EXPECT_EQ(g_procCalls.size(), 1u);

  // A window timer with a procedure calls the procedure, not the window.
  g_procCalls.clear();
  SetTimer(m_window, 8, 50, RecordingTimerProc);
  sim::winapi::AdvanceAndRun(50);
  EXPECT_THAT(g_procCalls, ElementsAre(P{m_window, 8}));
  EXPECT_TRUE(m_fired.empty());
}

TEST_F(TimerTest, TimersComeAfterPostedMessages) {
  std::vector<int> order;
  m_onTimer = [&](UINT_PTR) { order.push_back(0); };
  SetTimer(m_window, 9, 100, nullptr);
  sim::clock::Advance(100);
  winapi::internal::PostUiTask([&] { order.push_back(1); });
  winapi::internal::PostUiTask([&] { order.push_back(2); });
  sim::winapi::RunUntilIdle();
  EXPECT_THAT(order, ElementsAre(1, 2, 0));
}

TEST_F(TimerTest, BlockedGetMessageWakesWhenTheVirtualClockMoves) {
  SetTimer(m_window, 10, 100, nullptr);
  std::atomic<bool> stop{false};
  // Another thread moves the clock; nothing is posted.
  std::thread mover([&] {
    while (!stop) {
      sim::clock::Advance(10);
      std::this_thread::yield();
    }
  });
  MSG msg{};
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  stop = true;
  mover.join();
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 10u);
  EXPECT_GE(Elapsed(), 100u);
}

TEST_F(TimerTest, AWorkerMaySetATimerOnAUiWindow) {
  std::thread([&] { EXPECT_EQ(SetTimer(m_window, 11, 100, nullptr), 11u); }).join();
  sim::winapi::AdvanceAndRun(100);
  EXPECT_THAT(m_fired, ElementsAre(Fired{11, 100}));
}

TEST_F(TimerTest, TimersGoWithReset) {
  SetTimer(m_window, 12, 100, nullptr);
  SetTimer(nullptr, 0, 100, RecordingTimerProc);
  g_procCalls.clear();
  sim::winapi::Reset();
  sim::winapi::SetUiThread();
  sim::winapi::AdvanceAndRun(500);
  EXPECT_TRUE(m_fired.empty());
  EXPECT_TRUE(g_procCalls.empty());
}

TEST_F(TimerTest, RunCallsKeepToTheirClock) {
  // AdvanceAndRun ends exactly at now + ms, with or without timers.
  sim::winapi::AdvanceAndRun(0);
  EXPECT_EQ(Elapsed(), 0u);
  sim::winapi::AdvanceAndRun(1234);
  EXPECT_EQ(Elapsed(), 1234u);
  // RunUntil waits in real time and leaves the virtual clock alone.
  SetTimer(m_window, 13, 100, nullptr);
  EXPECT_FALSE(sim::winapi::RunUntil([] { return false; }, 20));
  EXPECT_EQ(Elapsed(), 1234u);
  EXPECT_TRUE(m_fired.empty());
  int runs = 0;
  winapi::internal::PostUiTask([&] { ++runs; });
  EXPECT_TRUE(sim::winapi::RunUntil([&] { return runs == 1; }, 1000));
}

}  // namespace
}  // namespace pandrel::test
