#include "sharedkit/ZRTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sharedkit/sharedkit_sim.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/thread.h"

namespace {

constexpr uint64_t kStart = 1'000'000;

// What was called, in order: "A1@100" is sink A, id 1, at 100 ms; async calls
// are written "A~1@0".
struct Trace {
  std::vector<std::string> events;
  std::vector<DWORD> threads;
  std::string Text() const {
    std::string out;
    for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
    return out;
  }
};

// A callback object for both interfaces, counted like any COM object.
class Sink final : public IZRTimerCallback, public IZRAsyncCallback {
 public:
  static inline int alive = 0;

  Sink(std::string name, Trace* trace) : m_name(std::move(name)), m_trace(trace) { ++alive; }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  std::function<void(UINT)> onTimer;
  std::function<void(UINT)> onAsync;

  ULONG Refs() const { return m_refs; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IZRTimerCallback)) {
      *out = static_cast<IZRTimerCallback*>(this);
    } else if (iid == __uuidof(IZRAsyncCallback)) {
      *out = static_cast<IZRAsyncCallback*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }

  STDMETHODIMP OnTimer(UINT id) override {
    Record(std::to_string(id), id, onTimer);
    return S_OK;
  }
  STDMETHODIMP OnAsyncCall(UINT id) override {
    Record("~" + std::to_string(id), id, onAsync);
    return S_OK;
  }

 private:
  ~Sink() { --alive; }

  void Record(const std::string& what, UINT id, const std::function<void(UINT)>& hook) {
    m_trace->events.push_back(m_name + what + "@" + std::to_string(GetTickCount64() - kStart));
    m_trace->threads.push_back(GetCurrentThreadId());
    if (hook) hook(id);
  }

  std::atomic<ULONG> m_refs{1};
  std::string m_name;
  Trace* m_trace;
};

// The shape of the system's holders: a binding object that forwards to its
// owner's member function, and a holder member of the owner whose destructor
// clears the owner and releases the binding.
template <class T>
class TimerBinding final : public IZRTimerCallback {
 public:
  static inline int alive = 0;
  TimerBinding(T* owner, void (T::*method)(UINT)) : m_owner(owner), m_method(method) { ++alive; }
  void Unbind() {
    m_owner = nullptr;
    m_method = nullptr;
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IZRTimerCallback)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }
  STDMETHODIMP OnTimer(UINT id) override {
    if (m_owner && m_method) (m_owner->*m_method)(id);
    return S_OK;
  }

 private:
  ~TimerBinding() { --alive; }
  std::atomic<ULONG> m_refs{1};
  T* m_owner;
  void (T::*m_method)(UINT);
};

template <class T>
class TimerBindingPtr {
 public:
  TimerBindingPtr(T* owner, void (T::*method)(UINT))
      : m_binding(new TimerBinding<T>(owner, method)) {}
  ~TimerBindingPtr() {
    m_binding->Unbind();
    m_binding->Release();
  }
  TimerBindingPtr(const TimerBindingPtr&) = delete;
  TimerBindingPtr& operator=(const TimerBindingPtr&) = delete;
  IZRTimerCallback* get() const { return m_binding; }

 private:
  TimerBinding<T>* m_binding;
};

class ZRTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::clock::UseVirtual(kStart);
    sim::winapi::SetUiThread();
    sim::sharedkit::Reset();
    m_uiThread = GetCurrentThreadId();
  }
  void TearDown() override {
    sim::sharedkit::Reset();
    sim::winapi::Reset();
    sim::clock::UseReal();
    for (Sink* sink : m_sinks) sink->Release();
    EXPECT_EQ(Sink::alive, 0);
  }

  Sink* Make(const std::string& name) {
    m_sinks.push_back(new Sink(name, &m_trace));
    return m_sinks.back();
  }
  std::string Events() const { return m_trace.Text(); }

  Trace m_trace;
  std::vector<Sink*> m_sinks;
  DWORD m_uiThread = 0;
};

TEST_F(ZRTimerTest, TimersFireInDueOrderThenInTheOrderTheyWereSet) {
  Sink* a = Make("A");
  Sink* b = Make("B");
  Sink* c = Make("C");
  EXPECT_TRUE(ZRTimer::SetTimeout(300, a, 1));
  EXPECT_TRUE(ZRTimer::SetTimeout(100, c, 9));
  EXPECT_TRUE(ZRTimer::SetTimeout(100, b, 2));
  EXPECT_TRUE(ZRTimer::SetTimeout(100, c, 3));
  EXPECT_TRUE(ZRTimer::SetTimeout(200, a, 4));
  sim::winapi::AdvanceAndRun(99);
  EXPECT_EQ(Events(), "");
  sim::winapi::AdvanceAndRun(1);
  EXPECT_EQ(Events(), "C9@100 B2@100 C3@100");
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(Events(), "C9@100 B2@100 C3@100 A4@200 A1@300");
  EXPECT_EQ(sim::sharedkit::PendingTimerCount(), 0u);
}

TEST_F(ZRTimerTest, DelaysBelowTenMillisecondsKeepTheirLength) {
  // The platform's timers promise milliseconds; Windows' 10 ms minimum for
  // window timers must not stretch them.
  Sink* a = Make("A");
  Sink* b = Make("B");
  ASSERT_TRUE(ZRTimer::SetTimeout(3, a, 1));
  ASSERT_TRUE(ZRTimer::SetInterval(2, b, 2));
  sim::winapi::AdvanceAndRun(6);
  EXPECT_EQ(Events(), "B2@2 A1@3 B2@4 B2@6");
  ZRTimer::EraseTimerCallback(b, 0);
}

TEST_F(ZRTimerTest, TimeoutFiresOnceAndHoldsOneReferenceUntilThen) {
  Sink* a = Make("A");
  ASSERT_TRUE(ZRTimer::SetTimeout(50, a, 1));
  EXPECT_EQ(a->Refs(), 2u);
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(Events(), "A1@50");
  EXPECT_EQ(a->Refs(), 1u);
}

TEST_F(ZRTimerTest, ZeroDelayRunsOnTheNextTurnNotInsideTheCall) {
  Sink* a = Make("A");
  ASSERT_TRUE(ZRTimer::SetTimeout(0, a, 0x6000));
  EXPECT_EQ(Events(), "");
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "A24576@0");
}

TEST_F(ZRTimerTest, IntervalReschedulesFromItsDueTimeAndSkipsMissedPeriods) {
  Sink* a = Make("A");
  ASSERT_TRUE(ZRTimer::SetInterval(100, a, 1));
  // The thread was busy until 130: the call comes late, the next one stays at 200.
  sim::clock::Advance(130);
  sim::winapi::RunUntilIdle();
  sim::winapi::AdvanceAndRun(70);
  EXPECT_EQ(Events(), "A1@130 A1@200");
  // Stuck past 300 and 400: one late call, then back on the 100 ms grid.
  sim::clock::Advance(250);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "A1@130 A1@200 A1@450");
  sim::winapi::AdvanceAndRun(49);
  EXPECT_EQ(Events(), "A1@130 A1@200 A1@450");
  sim::winapi::AdvanceAndRun(1);
  sim::winapi::AdvanceAndRun(200);
  EXPECT_EQ(Events(), "A1@130 A1@200 A1@450 A1@500 A1@600 A1@700");
  EXPECT_EQ(a->Refs(), 2u);
  ZRTimer::EraseTimerCallback(a, 1);
  EXPECT_EQ(a->Refs(), 1u);
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(m_trace.events.size(), 6u);
}

TEST_F(ZRTimerTest, EraseByIdAndByZeroForEveryIdOfTheObject) {
  Sink* a = Make("A");
  Sink* b = Make("B");
  for (UINT id : {1u, 2u, 3u}) ASSERT_TRUE(ZRTimer::SetInterval(100, a, id));
  ASSERT_TRUE(ZRTimer::SetInterval(100, b, 1));
  EXPECT_EQ(a->Refs(), 4u);
  ZRTimer::EraseTimerCallback(a, 2);
  ZRTimer::EraseTimerCallback(a, 99);       // not set: nothing happens
  ZRTimer::EraseTimerCallback(nullptr, 0);  // tolerated
  sim::winapi::AdvanceAndRun(100);
  EXPECT_EQ(Events(), "A1@100 A3@100 B1@100");
  ZRTimer::EraseTimerCallback(a, 0);
  EXPECT_EQ(a->Refs(), 1u);
  sim::winapi::AdvanceAndRun(100);
  EXPECT_EQ(Events(), "A1@100 A3@100 B1@100 B1@200");
  EXPECT_EQ(sim::sharedkit::PendingTimerCount(), 1u);
}

TEST_F(ZRTimerTest, ATimerWithIdZeroIsArmedAndErasedLikeAnyOther) {
  Sink* a = Make("A");
  ASSERT_TRUE(ZRTimer::SetTimeout(100, a, 0));
  sim::winapi::AdvanceAndRun(100);
  EXPECT_EQ(Events(), "A0@100");
  ASSERT_TRUE(ZRTimer::SetTimeout(100, a, 0));
  ZRTimer::EraseTimerCallback(a, 0);
  sim::winapi::AdvanceAndRun(500);
  EXPECT_EQ(Events(), "A0@100");
}

TEST_F(ZRTimerTest, EraseInsideACallbackStopsLaterCallsOfTheSameTurn) {
  Sink* a = Make("A");
  Sink* b = Make("B");
  a->onTimer = [b](UINT) { ZRTimer::EraseTimerCallback(b, 0); };
  ASSERT_TRUE(ZRTimer::SetTimeout(100, a, 1));
  ASSERT_TRUE(ZRTimer::SetTimeout(100, b, 2));
  sim::winapi::AdvanceAndRun(500);
  EXPECT_EQ(Events(), "A1@100");
  EXPECT_EQ(b->Refs(), 1u);
}

TEST_F(ZRTimerTest, AnIntervalThatErasesItselfIsNotCalledAgainAndLivesThroughTheCall) {
  Trace trace;
  Sink* only = new Sink("S", &trace);
  bool touchedAfterErase = false;
  only->onTimer = [only, &touchedAfterErase](UINT id) {
    ZRTimer::EraseTimerCallback(only, id);
    // The service still holds the object for the rest of the call.
    touchedAfterErase = only->Refs() >= 1;
  };
  ASSERT_TRUE(ZRTimer::SetInterval(100, only, 7));
  only->Release();  // the service holds the only reference now
  EXPECT_EQ(Sink::alive, 1);
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(trace.Text(), "S7@100");
  EXPECT_TRUE(touchedAfterErase);
  EXPECT_EQ(Sink::alive, 0);
}

TEST_F(ZRTimerTest, SettingAnExistingIdReplacesItAndRestartsTheDelay) {
  Sink* a = Make("A");
  ASSERT_TRUE(ZRTimer::SetTimeout(100, a, 1));
  sim::winapi::AdvanceAndRun(50);
  ASSERT_TRUE(ZRTimer::SetTimeout(100, a, 1));
  EXPECT_EQ(a->Refs(), 2u);
  sim::winapi::AdvanceAndRun(60);
  EXPECT_EQ(Events(), "");
  sim::winapi::AdvanceAndRun(40);
  EXPECT_EQ(Events(), "A1@150");
  // A timeout replaced by an interval repeats.
  ASSERT_TRUE(ZRTimer::SetTimeout(10, a, 2));
  ASSERT_TRUE(ZRTimer::SetInterval(20, a, 2));
  sim::winapi::AdvanceAndRun(60);
  EXPECT_EQ(Events(), "A1@150 A2@170 A2@190 A2@210");
  ZRTimer::EraseTimerCallback(a, 0);
  EXPECT_EQ(a->Refs(), 1u);
}

TEST_F(ZRTimerTest, AsyncCallbacksRunOnALaterTurnInRequestOrder) {
  Sink* a = Make("A");
  Sink* b = Make("B");
  bool nested = false;
  a->onAsync = [&nested, b, this](UINT id) {
    if (id != 1) return;
    ASSERT_TRUE(ZRTimer::SetAsyncCallback(b, 9));
    nested = Events().find("B~9") != std::string::npos;  // not called inside the request
  };
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 1));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(b, 2));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 3));
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(a->Refs(), 3u);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "A~1@0 B~2@0 A~3@0 B~9@0");
  EXPECT_FALSE(nested);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "A~1@0 B~2@0 A~3@0 B~9@0");
  EXPECT_EQ(a->Refs(), 1u);
  EXPECT_EQ(b->Refs(), 1u);
}

TEST_F(ZRTimerTest, AsyncCallbacksCanBeErasedAndReplaced) {
  Sink* a = Make("A");
  Sink* b = Make("B");
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 1));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 2));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(b, 1));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(b, 2));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(b, 1));  // replaces: now after b 2
  ZRTimer::EraseAsyncCallback(a, 0);
  EXPECT_EQ(a->Refs(), 1u);
  EXPECT_EQ(sim::sharedkit::PendingAsyncCount(), 2u);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "B~2@0 B~1@0");

  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 5));
  ZRTimer::EraseAsyncCallback(a, 5);
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "B~2@0 B~1@0");
  EXPECT_EQ(a->Refs(), 1u);
}

TEST_F(ZRTimerTest, TimersAndAsyncCallsOfOneObjectAreErasedSeparately) {
  Sink* a = Make("A");
  ASSERT_TRUE(ZRTimer::SetTimeout(10, a, 1));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 1));
  ZRTimer::EraseTimerCallback(a, 0);
  sim::winapi::AdvanceAndRun(100);
  EXPECT_EQ(Events(), "A~1@0");
  ASSERT_TRUE(ZRTimer::SetTimeout(10, a, 1));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 1));
  ZRTimer::EraseAsyncCallback(a, 0);
  sim::winapi::AdvanceAndRun(100);
  EXPECT_EQ(Events(), "A~1@0 A1@110");
}

struct Owner {
  explicit Owner(int* calls) : calls(calls) {}
  void OnTimer(UINT) { ++*calls; }
  int* calls;
  TimerBindingPtr<Owner> timer{this, &Owner::OnTimer};
};

TEST_F(ZRTimerTest, ATickAfterTheHolderIsGoneCallsNothing) {
  int calls = 0;
  auto owner = std::make_unique<Owner>(&calls);
  ASSERT_TRUE(ZRTimer::SetTimeout(100, owner->timer.get(), 1));
  ASSERT_TRUE(ZRTimer::SetInterval(100, owner->timer.get(), 2));
  owner.reset();  // the holder unbinds and releases; the service keeps the binding
  EXPECT_EQ(TimerBinding<Owner>::alive, 1);
  sim::winapi::AdvanceAndRun(250);
  EXPECT_EQ(calls, 0);
  // The timeout's reference went with its only call; the interval keeps one.
  EXPECT_EQ(TimerBinding<Owner>::alive, 1);
  sim::sharedkit::Reset();
  EXPECT_EQ(TimerBinding<Owner>::alive, 0);
}

TEST_F(ZRTimerTest, RequestsFromAWorkerThreadRunOnTheUiThread) {
  Sink* a = Make("A");
  BOOL timerSet = FALSE;
  BOOL asyncSet = FALSE;
  std::thread worker([&] {
    timerSet = ZRTimer::SetTimeout(100, a, 5);
    asyncSet = ZRTimer::SetAsyncCallback(a, 6);
    ZRTimer::EraseTimerCallback(a, 77);
  });
  worker.join();
  EXPECT_TRUE(timerSet);
  EXPECT_TRUE(asyncSet);
  EXPECT_EQ(Events(), "");
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "A~6@0");
  sim::winapi::AdvanceAndRun(100);  // the delay counts from the worker's call
  EXPECT_EQ(Events(), "A~6@0 A5@100");
  ASSERT_EQ(m_trace.threads.size(), 2u);
  EXPECT_EQ(m_trace.threads[0], m_uiThread);
  EXPECT_EQ(m_trace.threads[1], m_uiThread);
  EXPECT_EQ(a->Refs(), 1u);
}

TEST_F(ZRTimerTest, NothingFiresAfterTheWinapiReset) {
  Sink* a = Make("A");
  Sink* b = Make("B");
  ASSERT_TRUE(ZRTimer::SetTimeout(100, a, 1));
  ASSERT_TRUE(ZRTimer::SetInterval(50, b, 2));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 3));
  sim::winapi::Reset();
  // The registrations of the old run are dropped, their references released.
  EXPECT_EQ(a->Refs(), 1u);
  EXPECT_EQ(b->Refs(), 1u);
  sim::winapi::SetUiThread();
  sim::winapi::AdvanceAndRun(500);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(sim::sharedkit::PendingTimerCount(), 0u);
  // And the service works in the new run.
  ASSERT_TRUE(ZRTimer::SetTimeout(10, a, 4));
  sim::winapi::AdvanceAndRun(10);
  EXPECT_EQ(Events(), "A4@510");
}

TEST_F(ZRTimerTest, NothingFiresAfterTheSharedkitReset) {
  Sink* a = Make("A");
  ASSERT_TRUE(ZRTimer::SetInterval(100, a, 1));
  ASSERT_TRUE(ZRTimer::SetAsyncCallback(a, 2));
  sim::sharedkit::Reset();
  EXPECT_EQ(a->Refs(), 1u);
  sim::winapi::AdvanceAndRun(500);
  EXPECT_EQ(Events(), "");
  ASSERT_TRUE(ZRTimer::SetTimeout(10, a, 3));
  sim::winapi::AdvanceAndRun(10);
  EXPECT_EQ(Events(), "A3@510");
}

TEST_F(ZRTimerTest, RefusedWithoutAUiThreadOrACallback) {
  Sink* a = Make("A");
  EXPECT_FALSE(ZRTimer::SetTimeout(10, nullptr, 1));
  EXPECT_FALSE(ZRTimer::SetAsyncCallback(nullptr, 1));
  sim::winapi::Reset();  // no UI thread now
  EXPECT_FALSE(ZRTimer::SetInterval(10, a, 1));
  EXPECT_FALSE(ZRTimer::SetAsyncCallback(a, 1));
  EXPECT_EQ(a->Refs(), 1u);
  sim::winapi::SetUiThread();
}

}  // namespace
