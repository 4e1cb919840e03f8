#include "core/Singlton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/EventBus.h"
#include "core/EventSenders.h"

namespace {

std::vector<std::string> g_trace;
int g_constructed = 0;

// A manager that records its life in the shared trace.
template <int N, int Priority = 0>
class Manager : public Singlton<Manager<N, Priority>> {
 public:
  Manager() { ++g_constructed; }
  ~Manager() override { g_trace.push_back("destroy " + Name()); }
  void Init() override { g_trace.push_back("init " + Name()); }
  void Uninit() override { g_trace.push_back("uninit " + Name()); }
  int32_t GetPriority() override { return Priority; }
  static std::string Name() { return std::to_string(N); }
};

class SingltonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SingletonRegistry::Shutdown();
    g_trace.clear();
    g_constructed = 0;
  }
  void TearDown() override { SingletonRegistry::Shutdown(); }
};

using Trace = std::vector<std::string>;

TEST_F(SingltonTest, AccessorCreatesRegistersAndInitialisesOnce) {
  Manager<1>* first = Manager<1>::Instance();
  const size_t entries = SingletonRegistry::Instance()->Count();
  EXPECT_EQ(Manager<1>::Instance(), first);
  EXPECT_EQ(g_constructed, 1);
  EXPECT_EQ(SingletonRegistry::Instance()->Count(), entries);
  EXPECT_EQ(g_trace, (Trace{"init 1"}));
}

TEST_F(SingltonTest, TeardownFollowsRegistrationOrderWithEveryUninitFirst) {
  Manager<3>::Instance();
  Manager<1>::Instance();
  Manager<2>::Instance();
  g_trace.clear();
  SingletonRegistry::Shutdown();
  EXPECT_EQ(g_trace, (Trace{"uninit 3", "uninit 1", "uninit 2", "destroy 3", "destroy 1", "destroy 2"}));
  EXPECT_EQ(Manager<1>::InstanceIfCreated(), nullptr);
  EXPECT_EQ(SingletonRegistry::Instance()->Count(), 0u);
}

TEST_F(SingltonTest, PriorityPlacesLowerAtTheHeadAndHigherAtTheTail) {
  Manager<1>::Instance();
  Manager<2, 5>::Instance();
  Manager<3>::Instance();
  Manager<4, -1>::Instance();
  Manager<5, 5>::Instance();
  g_trace.clear();
  SingletonRegistry::Shutdown();
  EXPECT_EQ(g_trace, (Trace{"uninit 4", "uninit 1", "uninit 3", "uninit 2", "uninit 5", "destroy 4", "destroy 1",
                            "destroy 3", "destroy 2", "destroy 5"}));
}

TEST_F(SingltonTest, ManagerNeverReachedIsNeitherUninitialisedNorDestroyed) {
  Manager<1>::Instance();
  g_trace.clear();
  SingletonRegistry::Shutdown();
  EXPECT_EQ(g_trace, (Trace{"uninit 1", "destroy 1"}));
  EXPECT_EQ(Manager<2>::InstanceIfCreated(), nullptr);
}

TEST_F(SingltonTest, AccessorAfterTeardownCreatesAFreshInstance) {
  Manager<1>::Instance();
  SingletonRegistry::Shutdown();
  g_constructed = 0;
  Manager<1>::Instance();
  EXPECT_EQ(g_constructed, 1);
  EXPECT_EQ(SingletonRegistry::Instance()->Count(), 1u);
}

TEST_F(SingltonTest, RegistryKeepsEntriesOfEqualPriorityInArrivalOrder) {
  static std::vector<int> order;
  order.clear();
  SingletonRegistry* registry = SingletonRegistry::Instance();
  registry->Add({0, [] { order.push_back(1); }, nullptr});
  registry->Add({0, [] { order.push_back(2); }, nullptr});
  registry->Add({-3, [] { order.push_back(0); }, nullptr});
  registry->Add({9, nullptr, [] { order.push_back(4); }});
  registry->Add({0, [] { order.push_back(3); }, nullptr});
  SingletonRegistry::Shutdown();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A manager whose teardown reaches a manager that never ran: the newcomer is
// taken down too, after the others.
class LateComer : public Singlton<LateComer> {
 public:
  ~LateComer() override { g_trace.push_back("destroy late"); }
  void Uninit() override { g_trace.push_back("uninit late"); }
};
class ReachesLate : public Singlton<ReachesLate> {
 public:
  ~ReachesLate() override { g_trace.push_back("destroy reaches"); }
  void Uninit() override {
    g_trace.push_back("uninit reaches");
    LateComer::Instance();
  }
};

TEST_F(SingltonTest, ManagerCreatedDuringTeardownIsTakenDownToo) {
  ReachesLate::Instance();
  Manager<1>::Instance();
  g_trace.clear();
  SingletonRegistry::Shutdown();
  EXPECT_EQ(g_trace, (Trace{"uninit reaches", "uninit 1", "destroy reaches", "destroy 1", "uninit late",
                            "destroy late"}));
  EXPECT_EQ(LateComer::InstanceIfCreated(), nullptr);
}

// At unload the runtime runs its exit list backwards: the bus, first used
// after the registry, is emptied before the managers are taken down.
class BusWatcher : public Singlton<BusWatcher> {
 public:
  void Init() override { m_handler = AddEventHandler(0x515, this, &BusWatcher::OnEvent); }
  void Uninit() override {
    std::fprintf(stderr, "uninit sees %zu handlers\n", EventBus::Instance()->HandlerCount(0x515));
    EventBus::RemoveHandlerById(m_handler);  // after the bus was emptied: ignored
  }
  bool OnEvent() { return true; }
  EventBus::HandlerId m_handler = EventBus::kNoHandler;
};

TEST(SingltonExitOrder, BusIsEmptiedBeforeTheManagersAreTakenDown) {
  EXPECT_EXIT(
      {
        BusWatcher::Instance();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "uninit sees 0 handlers");
}

}  // namespace
