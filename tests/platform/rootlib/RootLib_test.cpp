#include "rootlib/RootLib.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "rootlib/rootlib_sim.h"
#include "sharedkit/ZRTimer.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/thread.h"

namespace {

constexpr uint64_t kStart = 1'000'000;

// A context as the system's owners pass it: the owner records its calls.
struct Owner {
  std::string name;
  std::vector<std::string>* events;
  std::vector<DWORD>* threads;
  UINT eraseOnCall = 0;  // erase this id of OnTimer when called
};

void Record(const char* fn, UINT id, void* context) {
  auto* owner = static_cast<Owner*>(context);
  owner->events->push_back(owner->name + fn + std::to_string(id) + "@" +
                           std::to_string(GetTickCount64() - kStart));
  owner->threads->push_back(GetCurrentThreadId());
}

void OnTimer(UINT id, void* context) {
  Record(":", id, context);
  auto* owner = static_cast<Owner*>(context);
  if (owner->eraseOnCall) EraseTimerCallback(&OnTimer, owner->eraseOnCall);
}

void OtherTimer(UINT id, void* context) { Record("#", id, context); }

void OnAsync(UINT id, void* context) { Record("~", id, context); }

class RootLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::clock::UseVirtual(kStart);
    sim::winapi::SetUiThread();
    sim::sharedkit::Reset();
  }
  void TearDown() override {
    sim::sharedkit::Reset();
    sim::winapi::Reset();
    sim::clock::UseReal();
  }

  Owner MakeOwner(const std::string& name) { return Owner{name, &m_events, &m_threads}; }
  std::string Events() const {
    std::string out;
    for (const std::string& e : m_events) out += (out.empty() ? "" : " ") + e;
    return out;
  }

  std::vector<std::string> m_events;
  std::vector<DWORD> m_threads;
};

TEST_F(RootLibTest, TimersFireInDueOrderThenSettingOrder) {
  Owner a = MakeOwner("A");
  Owner b = MakeOwner("B");
  ASSERT_TRUE(SetTimeout(2000, &OnTimer, &a, 12344));
  ASSERT_TRUE(SetTimeout(1000, &OtherTimer, &b, 2));
  ASSERT_TRUE(SetTimeout(1000, &OnTimer, &b, 1));
  sim::winapi::AdvanceAndRun(999);
  EXPECT_EQ(Events(), "");
  sim::winapi::AdvanceAndRun(2000);
  EXPECT_EQ(Events(), "B#2@1000 B:1@1000 A:12344@2000");
  EXPECT_EQ(sim::rootlib::PendingTimerCount(), 0u);
}

TEST_F(RootLibTest, IntervalRepeatsUntilErased) {
  Owner a = MakeOwner("A");
  ASSERT_TRUE(SetInterval(200, &OnTimer, &a, 20001));
  sim::winapi::AdvanceAndRun(650);
  EXPECT_EQ(Events(), "A:20001@200 A:20001@400 A:20001@600");
  EraseTimerCallback(&OnTimer, 20001);
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(m_events.size(), 3u);
}

TEST_F(RootLibTest, IdZeroIsAnOrdinaryIdAndErasesOnlyItself) {
  // A search box keeps timer 0 and timer 10020 on one function; re-arming
  // timer 0 erases it first and must leave 10020 alone.
  Owner box = MakeOwner("S");
  ASSERT_TRUE(SetTimeout(300, &OnTimer, &box, 0));
  ASSERT_TRUE(SetTimeout(300, &OnTimer, &box, 10020));
  sim::winapi::AdvanceAndRun(200);
  EraseTimerCallback(&OnTimer, 0);
  ASSERT_TRUE(SetTimeout(300, &OnTimer, &box, 0));
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(Events(), "S:10020@300 S:0@500");
}

TEST_F(RootLibTest, FunctionAndIdNameATimerWhateverTheContext) {
  Owner a = MakeOwner("A");
  Owner b = MakeOwner("B");
  ASSERT_TRUE(SetTimeout(100, &OnTimer, &a, 1));
  ASSERT_TRUE(SetTimeout(100, &OtherTimer, &a, 1));  // another function: another timer
  ASSERT_TRUE(SetTimeout(150, &OnTimer, &b, 1));     // replaces (OnTimer, 1), context too
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(Events(), "A#1@100 B:1@150");
}

TEST_F(RootLibTest, EraseInsideACallback) {
  Owner a = MakeOwner("A");
  a.eraseOnCall = 2;  // the first call erases the other timer of the same turn
  ASSERT_TRUE(SetTimeout(100, &OnTimer, &a, 1));
  ASSERT_TRUE(SetTimeout(100, &OnTimer, &a, 2));
  sim::winapi::AdvanceAndRun(500);
  EXPECT_EQ(Events(), "A:1@100");

  m_events.clear();
  a.eraseOnCall = 7;  // an interval that erases itself is not called again
  ASSERT_TRUE(SetInterval(100, &OnTimer, &a, 7));
  sim::winapi::AdvanceAndRun(1000);
  EXPECT_EQ(Events(), "A:7@600");
}

TEST_F(RootLibTest, AsyncCallbackRunsOnALaterTurnAndCanBeErased) {
  Owner manager = MakeOwner("M");
  ASSERT_TRUE(SetAsyncCallback(&OnAsync, &manager, 3));
  ASSERT_TRUE(SetAsyncCallback(&OnAsync, &manager, 4));
  EXPECT_EQ(Events(), "");
  EraseAsyncCallback(&OnAsync, 4);
  EraseTimerCallback(&OnAsync, 3);  // timers are another name space
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(Events(), "M~3@0");
  sim::winapi::RunUntilIdle();
  EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(RootLibTest, SharesTheSchedulerWithZRTimerButNotItsNames) {
  // One clock and one order: a rootlib timer and a ZRTimer due together fire
  // in the order they were set; erasing one never touches the other.
  struct Counter final : IZRTimerCallback {
    std::vector<std::string>* events;
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnTimer(UINT id) override {
      events->push_back("Z" + std::to_string(id) + "@" + std::to_string(GetTickCount64() - kStart));
      return S_OK;
    }
  } counter;
  counter.events = &m_events;
  Owner a = MakeOwner("A");
  ASSERT_TRUE(ZRTimer::SetTimeout(100, &counter, 1));
  ASSERT_TRUE(SetTimeout(100, &OnTimer, &a, 1));
  ASSERT_TRUE(ZRTimer::SetTimeout(100, &counter, 2));
  sim::rootlib::Reset();  // drops rootlib's timers only
  ASSERT_TRUE(SetTimeout(100, &OnTimer, &a, 3));
  sim::winapi::AdvanceAndRun(100);
  EXPECT_EQ(Events(), "Z1@100 Z2@100 A:3@100");
}

TEST_F(RootLibTest, TimerSetFromAWorkerFiresOnTheUiThread) {
  Owner a = MakeOwner("A");
  const DWORD ui = GetCurrentThreadId();
  BOOL set = FALSE;
  std::thread worker([&] { set = SetTimeout(100, &OnTimer, &a, 1); });
  worker.join();
  EXPECT_TRUE(set);
  sim::winapi::AdvanceAndRun(100);
  EXPECT_EQ(Events(), "A:1@100");
  ASSERT_EQ(m_threads.size(), 1u);
  EXPECT_EQ(m_threads[0], ui);
}

TEST_F(RootLibTest, NothingFiresAfterAReset) {
  Owner a = MakeOwner("A");
  ASSERT_TRUE(SetInterval(100, &OnTimer, &a, 1));
  ASSERT_TRUE(SetAsyncCallback(&OnAsync, &a, 2));
  sim::winapi::Reset();
  sim::winapi::SetUiThread();
  sim::winapi::AdvanceAndRun(500);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(sim::rootlib::PendingTimerCount(), 0u);
  EXPECT_EQ(sim::rootlib::PendingAsyncCount(), 0u);
}

TEST_F(RootLibTest, RefusesANullFunctionOrNoUiThread) {
  Owner a = MakeOwner("A");
  EXPECT_FALSE(SetTimeout(10, nullptr, &a, 1));
  EXPECT_FALSE(SetAsyncCallback(nullptr, &a, 1));
  EraseTimerCallback(nullptr, 1);
  sim::winapi::Reset();
  EXPECT_FALSE(SetInterval(10, &OnTimer, &a, 1));
}

}  // namespace
