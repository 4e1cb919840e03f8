/*
 * Runs the thread, event, wait, critical section and interlocked calls against real threads.
 * Several thread tests hand Worker a WorkerState from their own stack: the worker notes its id,
 * waits for `go`, sets `ran`, signals `done` and returns 42, which the test reads back as the exit
 * code. The state must outlive the worker's use of it, so a test waits for `done` or for the
 * thread before it returns. Waits that must succeed get kPatienceMs; those expected to time out
 * use zero or a few milliseconds, which keeps the run short.
 */
#include "winapi/thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "winapi/error.h"
#include "winapi/thread_sim.h"

namespace {

// How long a test waits for something that must happen (real time); never
// reached when the code works.
constexpr DWORD kPatienceMs = 5000;

// The handles are filled in before CreateThread and only read by the worker, so they need no
// protection. The atomics are written by the worker while the test may be reading them. A null
// handle skips its step.
struct WorkerState {
  HANDLE go = nullptr;    // the worker waits for it when set
  HANDLE done = nullptr;  // the worker signals it
  std::atomic<DWORD> seenThreadId{0};
  std::atomic<bool> ran{false};
};

// The id is stored before the wait, and `ran` before the signal, so whoever sees `done` also sees
// both. SetEvent is the last use of the state. The result 42 is unlike 0 or STILL_ACTIVE, so it
// cannot pass for a default.
DWORD WINAPI Worker(LPVOID parameter) {
  auto* state = static_cast<WorkerState*>(parameter);
  state->seenThreadId = GetCurrentThreadId();
  if (state->go != nullptr) WaitForSingleObject(state->go, INFINITE);
  state->ran = true;
  if (state->done != nullptr) SetEvent(state->done);
  return 42;
}

TEST(CreateThread, WorkerSignalsAnEvent) {
  WorkerState state;
  state.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(nullptr, state.done);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, Worker, &state, 0, &id);
  ASSERT_NE(nullptr, thread);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(state.done, kPatienceMs));
  // `done` is signalled from inside the worker, which may not have returned yet. Only the wait for
  // the thread itself makes sure that the exit code is final.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kPatienceMs));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(42u, code);
  EXPECT_EQ(id, state.seenThreadId.load());
  EXPECT_EQ(id, GetThreadId(thread));
  EXPECT_NE(0u, id);
  EXPECT_NE(GetCurrentThreadId(), id);
  EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(state.done));
}

TEST(CreateThread, ExitCodeIsStillActiveWhileRunning) {
  WorkerState state;
  state.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The test compares with this count rather than with a fixed number, as other threads may be
  // running already.
  const size_t running = sim::winapi::RunningThreadCount();
  HANDLE thread = CreateThread(nullptr, 0, Worker, &state, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // The worker cannot be past `go`, so this holds whether or not it has been scheduled yet.
  EXPECT_EQ(STILL_ACTIVE, code);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 0));
  EXPECT_EQ(sim::winapi::RunningThreadCount(), running + 1);
  SetEvent(state.go);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kPatienceMs));
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(42u, code);
  // The thread must be out of the count by the time its handle is signalled, with no further
  // delay.
  EXPECT_EQ(sim::winapi::RunningThreadCount(), running);
  CloseHandle(thread);
  CloseHandle(state.go);
}

TEST(CreateThread, ClosingTheHandleDoesNotStopTheThread) {
  WorkerState state;
  state.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  state.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, Worker, &state, 0, nullptr);
  // The worker is still held at `go` when its only handle is closed, so `done` is the one
  // remaining sign that it went on.
  ASSERT_TRUE(CloseHandle(thread));
  SetEvent(state.go);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(state.done, kPatienceMs));
  CloseHandle(state.go);
  CloseHandle(state.done);
}

TEST(CreateThread, SuspendedUntilResumed) {
  WorkerState state;
  HANDLE thread = CreateThread(nullptr, 0, Worker, &state, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(nullptr, thread);
  // With no `go` to hold it, a thread started by mistake would finish well within these 20 ms.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, 20));
  EXPECT_FALSE(state.ran);
  // ResumeThread returns the suspend count from before the call: 1 here, which lets the thread
  // start, and 0 below, when nothing is suspended any more.
  EXPECT_EQ(1u, ResumeThread(thread));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kPatienceMs));
  EXPECT_TRUE(state.ran);
  EXPECT_EQ(0u, ResumeThread(thread));
  CloseHandle(thread);
}

DWORD WINAPI Thrower(LPVOID) {
  throw std::runtime_error("worker failed");
}

// An exception leaving a plain std::thread would terminate the process. Here it has to end as the
// thread's exit code, with the thread handle signalled as usual.
TEST(CreateThread, AnEscapingExceptionEndsOnlyTheThread) {
  HANDLE thread = CreateThread(nullptr, 0, Thrower, nullptr, 0, nullptr);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kPatienceMs));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(0xE06D7363u, code);
  CloseHandle(thread);
}

TEST(CreateThread, ProcessAndPseudoHandles) {
  EXPECT_EQ(static_cast<DWORD>(getpid()), GetCurrentProcessId());
  // Closing a pseudo handle succeeds without effect: the lines below go on using the current
  // thread's.
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
  EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
  EXPECT_EQ(GetCurrentThreadId(), GetThreadId(GetCurrentThread()));
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
  SetLastError(0);
  EXPECT_EQ(nullptr, CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// The auto-reset event starts set and the first wait uses that up, so the second times out. The
// manual one satisfies wait after wait until ResetEvent.
TEST(KernelEvents, AutoAndManualReset) {
  HANDLE autoEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(autoEvent, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(autoEvent, 0));
  SetEvent(autoEvent);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(autoEvent, 0));

  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manual, 0));
  SetEvent(manual);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
  ResetEvent(manual);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manual, 0));
  CloseHandle(autoEvent);
  CloseHandle(manual);
}

TEST(KernelEvents, WaitTimesOutInRealTime) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 30));
  auto waited = std::chrono::steady_clock::now() - start;
  // Only the lower bound is checked, since a busy machine may wake the waiter much later.
  EXPECT_GE(waited, std::chrono::milliseconds(30));
  CloseHandle(event);
}

TEST(KernelEvents, WaitForMultiple) {
  HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE b = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE both[] = {a, b};
  // `b` starts set and has index 1, hence WAIT_OBJECT_0 + 1. The wait also resets it, so the next
  // one times out.
  EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(2, both, FALSE, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, FALSE, 0));

  // A wait for all takes nothing until all are set.
  SetEvent(b);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, TRUE, 10));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(b, 0)) << "b must still be set";
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, FALSE, 0)) << "both consumed";

  // The lowest index wins when several are set.
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, FALSE, 0));

  HANDLE twice[] = {a, a};
  SetLastError(0);
  // A wait for all refuses the same handle given twice, even though `b` is still set from the step
  // before and plays no part here.
  EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(2, twice, TRUE, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(0, both, FALSE, 0));
  CloseHandle(a);
  CloseHandle(b);
}

TEST(KernelEvents, SetFromAnotherThreadWakesTheWaiter) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The signal may come before or after the wait begins. An auto-reset event stays set until a
  // wait takes it, so both orders pass.
  std::thread setter([&] { SetEvent(event); });
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, kPatienceMs));
  setter.join();
  CloseHandle(event);
}

TEST(KernelEvents, NamedEventsAreShared) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"PandrelTestEvent");
  // No SetLastError comes first: CreateEventW itself has to clear the error for a new name, as
  // callers tell new from existing by it.
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"PandrelTestEvent");
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  // Two handles but one event: setting it through `first` satisfies the wait on `second`.
  ASSERT_NE(first, second);
  SetEvent(first);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 0));
  HANDLE opened = OpenEventW(0, FALSE, u"PandrelTestEvent");
  EXPECT_NE(nullptr, opened);
  CloseHandle(first);
  CloseHandle(second);
  CloseHandle(opened);
  // The last handle closed the event; the name is free again.
  EXPECT_EQ(nullptr, OpenEventW(0, FALSE, u"PandrelTestEvent"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(KernelHandles, BadHandlesFailCleanly) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto value = reinterpret_cast<uintptr_t>(event);
  // Handle values are nonzero multiples of 4, at most the largest one that fits a positive 32-bit
  // signed integer, so a handle survives being stored in 32 bits.
  EXPECT_EQ(0u, value % 4);
  EXPECT_LE(value, 0x7FFFFFFCu);
  EXPECT_NE(0u, value);
  EXPECT_TRUE(CloseHandle(event));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(event, 0));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_FALSE(CloseHandle(nullptr));
  // An odd value, which by the rule above can never be a handle.
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(reinterpret_cast<HANDLE>(uintptr_t{0x12345}), 0));
  // A freshly made handle does not reuse the closed value.
  HANDLE next = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // With immediate reuse, a stale handle would quietly act on the new object instead of failing.
  EXPECT_NE(event, next);
  CloseHandle(next);
}

TEST(CriticalSections, RecursiveAndOwned) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  EXPECT_EQ(3, cs.RecursionCount);
  EXPECT_EQ(GetCurrentThreadId(), cs.OwningThread);

  // Tries from a new thread, because the owner's own try would succeed by recursion. It leaves
  // again if it got in, so the probe changes nothing, and the join comes before `entered` is read.
  auto otherTries = [&] {
    bool entered = false;
    std::thread other([&] {
      entered = TryEnterCriticalSection(&cs) != FALSE;
      if (entered) LeaveCriticalSection(&cs);
    });
    other.join();
    return entered;
  };
  EXPECT_FALSE(otherTries());
  // Three entries need three leaves. After these two the count is 1 and the section is still
  // closed to others.
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(otherTries());

  // A thread that does not own the section cannot release it.
  std::thread intruder([&] { LeaveCriticalSection(&cs); });
  intruder.join();
  EXPECT_FALSE(otherTries());
  EXPECT_EQ(1, cs.RecursionCount);

  LeaveCriticalSection(&cs);
  EXPECT_EQ(0u, cs.OwningThread);
  EXPECT_TRUE(otherTries());
  DeleteCriticalSection(&cs);
}

TEST(CriticalSections, GuardsAgainstConcurrentUpdates) {
  // Static because a lambda that captures nothing is needed to convert to a thread function. The
  // counter is therefore set to 0 again below, in case the test runs more than once in a process.
  static CRITICAL_SECTION cs;
  InitializeCriticalSectionAndSpinCount(&cs, 4000);
  static long counter = 0;
  counter = 0;
  auto work = [](LPVOID) -> DWORD {
    for (int i = 0; i < 20000; ++i) {
      EnterCriticalSection(&cs);
      ++counter;
      LeaveCriticalSection(&cs);
    }
    return 0;
  };
  HANDLE threads[4];
  for (auto& t : threads) t = CreateThread(nullptr, 0, work, nullptr, 0, nullptr);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, threads, TRUE, kPatienceMs * 4));
  for (auto t : threads) CloseHandle(t);
  // 4 threads times 20000 rounds. The counter is a plain long, so a lock that let two threads in
  // could lose updates and leave less.
  EXPECT_EQ(80000, counter);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, Operations) {
  LONG volatile v = 5;
  // Increment and decrement return the new value, exchange and exchange-add the old one: 9 comes
  // back while `v` becomes 12.
  EXPECT_EQ(6, InterlockedIncrement(&v));
  EXPECT_EQ(5, InterlockedDecrement(&v));
  EXPECT_EQ(5, InterlockedExchange(&v, 9));
  EXPECT_EQ(9, InterlockedExchangeAdd(&v, 3));
  EXPECT_EQ(12, v);
  // Returns the value found, swapped or not. A caller knows that the swap took place when the
  // result equals the comparand, the last argument.
  EXPECT_EQ(12, InterlockedCompareExchange(&v, 1, 7));  // no match: unchanged
  EXPECT_EQ(12, v);
  EXPECT_EQ(12, InterlockedCompareExchange(&v, 1, 12));
  EXPECT_EQ(1, v);

  // Beyond 32 bits, so an implementation that cut the value down would show.
  LONGLONG volatile big = INT64_C(1) << 40;
  EXPECT_EQ((INT64_C(1) << 40) + 1, InterlockedIncrement64(&big));

  int x = 0, y = 0;
  PVOID volatile p = &x;
  EXPECT_EQ(&x, InterlockedCompareExchangePointer(&p, &y, &x));
  EXPECT_EQ(&y, p);
  EXPECT_EQ(&y, InterlockedExchangePointer(&p, nullptr));
  EXPECT_EQ(nullptr, p);

  static LONG volatile shared = 0;
  shared = 0;
  auto work = [](LPVOID) -> DWORD {
    for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    return 0;
  };
  HANDLE threads[4];
  for (auto& t : threads) t = CreateThread(nullptr, 0, work, nullptr, 0, nullptr);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, threads, TRUE, kPatienceMs));
  for (auto t : threads) CloseHandle(t);
  // 4 threads times 10000 increments with no lock, so the total is exact only if each increment is
  // atomic.
  EXPECT_EQ(40000, shared);
}

}  // namespace
