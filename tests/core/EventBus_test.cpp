#include "core/EventBus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/EventSenders.h"
#include "winapi/types.h"

namespace {

using __OrvixOEventPrivate::MethodObject;

// A handler that runs a callback and records into a shared trace. It touches
// its own members after the callback, so a handler destroyed while it is
// being invoked is a use after free that the sanitizer reports.
class ProbeHandler : public MethodObject {
 public:
  ProbeHandler(uint32_t eventId, std::string name, std::vector<std::string>* trace,
               std::function<void()> action = {}, bool* destroyed = nullptr)
      : MethodObject(eventId), m_name(std::move(name)), m_trace(trace), m_action(std::move(action)),
        m_destroyed(destroyed) {}
  ~ProbeHandler() override {
    if (m_destroyed) *m_destroyed = true;
  }

  bool Invoke(const void*, uint32_t) override {
    if (m_action) m_action();
    ++m_calls;
    m_trace->push_back(m_name);
    return true;
  }
  void* GetObject() override { return nullptr; }

 private:
  std::string m_name;
  std::vector<std::string>* m_trace;
  std::function<void()> m_action;
  bool* m_destroyed;
  int m_calls = 0;
};

class EventBusTest : public ::testing::Test {
 protected:
  EventBus::HandlerId Add(uint32_t eventId, const std::string& name, std::function<void()> action = {},
                          bool* destroyed = nullptr) {
    return m_bus.AddHandler(eventId, new ProbeHandler(eventId, name, &m_trace, std::move(action), destroyed));
  }
  void Fire(uint32_t eventId) { m_bus.Fire(eventId, nullptr, 0); }

  EventBus m_bus;
  std::vector<std::string> m_trace;
};

using Trace = std::vector<std::string>;

TEST_F(EventBusTest, HandlerIdsCountUpFromOneOverAllEventIds) {
  EXPECT_EQ(Add(7, "a"), 1);
  EXPECT_EQ(Add(0x10001, "b"), 2);
  EXPECT_EQ(Add(7, "c"), 3);
  m_bus.RemoveHandler(3);
  // An id is never handed out twice, not even after its removal.
  EXPECT_EQ(Add(7, "d"), 4);
  EXPECT_EQ(m_bus.AddHandler(7, nullptr), EventBus::kNoHandler);
  EXPECT_EQ(m_bus.LastHandlerId(), 4u);
}

TEST_F(EventBusTest, AddHandlerWritesTheIdIntoTheHandler) {
  auto* handler = new ProbeHandler(5, "a", &m_trace);
  const EventBus::HandlerId id = m_bus.AddHandler(5, handler);
  EXPECT_EQ(handler->m_handlerId, static_cast<uint32_t>(id));
  EXPECT_EQ(handler->m_eventId, 5u);
}

TEST_F(EventBusTest, HandlersRunInSubscriptionOrderAndKeepItAfterARemoval) {
  Add(1, "first");
  const EventBus::HandlerId middle = Add(1, "middle");
  Add(1, "last");
  Add(2, "other event");
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"first", "middle", "last"}));

  m_trace.clear();
  m_bus.RemoveHandler(middle);
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"first", "last"}));
}

TEST_F(EventBusTest, FiringAnEventWithoutSubscribersDoesNothing) {
  Fire(42);
  const EventBus::HandlerId id = Add(42, "a");
  EXPECT_TRUE(m_bus.HasEntry(42));
  m_bus.RemoveHandler(id);
  EXPECT_FALSE(m_bus.HasEntry(42));
  Fire(42);
  EXPECT_TRUE(m_trace.empty());
}

TEST_F(EventBusTest, UnknownIdsAreIgnoredOnRemoval) {
  bool destroyed = false;
  const EventBus::HandlerId id = Add(1, "a", {}, &destroyed);
  for (EventBus::HandlerId unknown : {-1, 0, 99}) {
    SCOPED_TRACE(unknown);
    m_bus.RemoveHandler(unknown);
    EXPECT_EQ(m_bus.HandlerCount(1), 1u);
  }
  m_bus.RemoveHandler(id);
  EXPECT_TRUE(destroyed);
  m_bus.RemoveHandler(id);  // a second removal changes nothing
  EXPECT_EQ(m_bus.HandlerCount(1), 0u);
}

TEST_F(EventBusTest, HandlerSubscribedDuringAFireIsCalledByTheNextFireOnly) {
  bool added = false;
  Add(1, "a", [&] {
    if (!added) {
      added = true;
      Add(1, "late");
    }
  });
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"a"}));
  m_trace.clear();
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"a", "late"}));
}

TEST_F(EventBusTest, HandlerRemovedByAnEarlierHandlerIsNotCalledByThatFire) {
  EventBus::HandlerId victim = EventBus::kNoHandler;
  bool victimDestroyed = false;
  Add(1, "remover", [&] { m_bus.RemoveHandler(victim); });
  victim = Add(1, "victim", {}, &victimDestroyed);
  Add(1, "after");
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"remover", "after"}));
  EXPECT_TRUE(victimDestroyed);
  EXPECT_EQ(m_bus.HandlerCount(1), 2u);
}

TEST_F(EventBusTest, HandlerMayRemoveItselfFromItsOwnMember) {
  EventBus::HandlerId self = EventBus::kNoHandler;
  bool destroyedInside = false;
  bool destroyed = false;
  self = Add(
      1, "self",
      [&] {
        m_bus.RemoveHandler(self);
        destroyedInside = destroyed;
      },
      &destroyed);
  Add(1, "after");
  Fire(1);  // the probe writes its members after the removal: ASan guards them
  EXPECT_FALSE(destroyedInside);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(m_trace, (Trace{"self", "after"}));
  m_trace.clear();
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"after"}));
}

TEST_F(EventBusTest, NestedFiresSeeRemovalsAndDeferDestructionToTheOutermost) {
  EventBus::HandlerId outer = EventBus::kNoHandler;
  EventBus::HandlerId laterOuter = EventBus::kNoHandler;
  bool outerDestroyed = false;
  bool outerDestroyedDuringFire = true;
  outer = Add(
      1, "outer",
      [&] {
        Fire(2);
        outerDestroyedDuringFire = outerDestroyed;
      },
      &outerDestroyed);
  laterOuter = Add(1, "later outer");
  Add(2, "inner", [&] {
    // Removes the handler that is running the outer fire, and one the outer
    // fire has not reached yet.
    m_bus.RemoveHandler(outer);
    m_bus.RemoveHandler(laterOuter);
    Fire(1);  // a fire of the same event inside: the outer handler is gone
  });
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"inner", "outer"}));
  EXPECT_FALSE(outerDestroyedDuringFire);
  EXPECT_TRUE(outerDestroyed);
  EXPECT_FALSE(m_bus.HasEntry(1));
}

TEST_F(EventBusTest, HandlerSubscribedDuringAFireIsCalledByANestedFireBegunAfterIt) {
  bool added = false;
  Add(1, "a", [&] {
    if (added) return;
    added = true;
    Add(1, "late");
    Fire(1);
  });
  Add(1, "b");
  Fire(1);
  // The nested fire began after the subscription; the outer one before it.
  EXPECT_EQ(m_trace, (Trace{"a", "b", "late", "a", "b"}));
}

TEST_F(EventBusTest, ManySubscriptionsDuringAFireLeaveTheRunningFireIntact) {
  constexpr int kAdded = 64;  // enough to move the list's storage
  bool added = false;
  Add(1, "grower", [&] {
    if (added) return;
    added = true;
    for (int i = 0; i < kAdded; ++i) Add(1, "new");
  });
  Add(1, "after");
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"grower", "after"}));
  EXPECT_EQ(m_bus.LastHandlerId(), 2u + kAdded);
  m_trace.clear();
  Fire(1);
  EXPECT_EQ(m_trace.size(), 2u + kAdded);
  EXPECT_EQ(m_trace[1], "after");
}

TEST_F(EventBusTest, RemovalsDuringAFireAreSeenAtOnceAndClosedUpAfterIt) {
  EventBus::HandlerId later = EventBus::kNoHandler;
  EventBus::HandlerId other = EventBus::kNoHandler;
  size_t countInside = 0;
  bool otherEntryInside = true;
  EventBus::HandlerId addedInside = EventBus::kNoHandler;
  bool done = false;
  Add(1, "a", [&] {
    if (done) return;
    done = true;
    m_bus.RemoveHandler(later);
    m_bus.RemoveHandler(other);
    countInside = m_bus.HandlerCount(1);
    otherEntryInside = m_bus.HasEntry(2);
    Fire(2);  // its only handler is gone
    addedInside = Add(1, "d");
  });
  later = Add(1, "b");
  Add(1, "c");
  other = Add(2, "other");
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"a", "c"}));
  EXPECT_EQ(countInside, 2u);
  EXPECT_FALSE(otherEntryInside);
  EXPECT_FALSE(m_bus.HasEntry(2));
  EXPECT_EQ(addedInside, 5);  // the removed ids are not handed out again

  m_trace.clear();
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"a", "c", "d"}));
  EXPECT_EQ(m_bus.HandlerCount(1), 3u);
  // A removal outside any fire, after the lists were closed up.
  m_bus.RemoveHandler(addedInside);
  m_trace.clear();
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"a", "c"}));
}

TEST_F(EventBusTest, HandlerSubscribedAndRemovedWithinOneFireIsNeverCalled) {
  EventBus::HandlerId transient = EventBus::kNoHandler;
  bool transientDestroyed = false;
  bool destroyedDuringFire = true;
  Add(1, "adder", [&] {
    if (transient != EventBus::kNoHandler) return;
    transient = Add(3, "transient", {}, &transientDestroyed);
    Fire(2);
    destroyedDuringFire = transientDestroyed;
  });
  Add(2, "remover", [&] {
    m_bus.RemoveHandler(transient);
    Fire(3);
  });
  Fire(1);
  EXPECT_EQ(m_trace, (Trace{"remover", "adder"}));
  EXPECT_FALSE(destroyedDuringFire);
  EXPECT_TRUE(transientDestroyed);
  EXPECT_FALSE(m_bus.HasEntry(3));
}

// The owner-bound handlers of the library, through the process-wide bus.
class Owner {
 public:
  bool OnTwoInts(int a, int b) {
    m_log.push_back("two " + std::to_string(a) + "," + std::to_string(b));
    return true;
  }
  bool OnOneInt(int a) {
    m_log.push_back("one " + std::to_string(a));
    return true;
  }
  bool OnNone() {
    m_log.push_back("none");
    return true;
  }
  bool OnText(const WCHAR* text) {
    m_log.push_back(text ? "text" : "null text");
    m_text = text;
    return true;
  }
  bool OnBools(bool a, bool b) {
    m_log.push_back(std::string("bools ") + (a ? "1" : "0") + (b ? "1" : "0"));
    return true;
  }
  std::vector<std::string> m_log;
  const WCHAR* m_text = nullptr;
};

class ProcessBusTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (EventBus::HandlerId id : m_ids) EventBus::RemoveHandlerById(id);
  }
  std::vector<EventBus::HandlerId> m_ids;
  Owner m_owner;
};

TEST_F(ProcessBusTest, MalformedPacketSkipsTheHandlerAndTheLaterOnesStillRun) {
  m_ids.push_back(AddEventHandler(0x10001, &m_owner, &Owner::OnTwoInts));
  m_ids.push_back(AddEventHandler(0x10001, &m_owner, &Owner::OnOneInt));  // wrong shape
  m_ids.push_back(AddEventHandler(0x10001, &m_owner, &Owner::OnNone));
  m_ids.push_back(AddEventHandler(0x10001, &m_owner, &Owner::OnTwoInts));
  FireEventTwoInts(0x10001, 1280, 720);
  EXPECT_EQ(m_owner.m_log, (Trace{"two 1280,720", "none", "two 1280,720"}));
}

TEST_F(ProcessBusTest, SendersPackWhatTheHandlersRead) {
  const WCHAR page[] = u"general";
  m_ids.push_back(AddEventHandler(201, &m_owner, &Owner::OnText));
  m_ids.push_back(AddEventHandler(202, &m_owner, &Owner::OnOneInt));
  m_ids.push_back(AddEventHandler(203, &m_owner, &Owner::OnBools));
  m_ids.push_back(AddEventHandler(0x60001, &m_owner, &Owner::OnNone));
  FireEventOne<const WCHAR*>(201, page);
  FireEventOne<const WCHAR*>(201, nullptr);
  FireEventOneInt(202, -5);
  FireEventTwo<bool, bool>(203, true, false);
  FireEventNoArgs(0x60001);
  EXPECT_EQ(m_owner.m_log, (Trace{"text", "null text", "one -5", "bools 10", "none"}));
}

TEST_F(ProcessBusTest, IdsFromAddEventHandlerAreWrittenAndRemovable) {
  const EventBus::HandlerId id = AddEventHandler(77, &m_owner, &Owner::OnNone);
  EXPECT_GT(id, 0);
  EXPECT_EQ(EventBus::Instance()->HandlerCount(77), 1u);
  EventBus::RemoveHandlerById(id);
  EXPECT_FALSE(EventBus::Instance()->HasEntry(77));
}

TEST_F(ProcessBusTest, ClearDropsEverySubscriptionButKeepsTheCounter) {
  const EventBus::HandlerId id = AddEventHandler(78, &m_owner, &Owner::OnNone);
  EventBus::Clear();
  EXPECT_FALSE(EventBus::Instance()->HasEntry(78));
  EventBus::RemoveHandlerById(id);  // the owner's teardown after Clear: ignored
  FireEventNoArgs(78);
  EXPECT_TRUE(m_owner.m_log.empty());
  EXPECT_GT(AddEventHandler(78, &m_owner, &Owner::OnNone), id);
  EventBus::Clear();
}

}  // namespace
