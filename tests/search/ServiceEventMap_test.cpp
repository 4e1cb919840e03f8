// The service-event map of the host's channel as the library changes it, with
// the events the channel delivers.
#include "hostrpc/ServiceEventMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRpcChannel.h"
#include "core/ExportedApi.h"
#include "search/Event2.h"
#include "support/PlatformFixture.h"

namespace {

using host::packet::Build;
using host::packet::Byte;
using host::packet::U32;

// Each test gets a new fixture and so its own channel, which means the requests counted in its
// records come from that test alone.
class ServiceEventMapTest : public pandrel::test::PlatformFixture {
 protected:
  // The platform has to be up before the service starts on the channel; TearDown undoes the two in
  // the opposite order.
  void SetUp() override {
    PlatformFixture::SetUp();
    ODStartupService(&m_channel);
  }
  void TearDown() override {
    ODStopService();
    // Turns still queued run here, while the platform and m_channel exist. A test that stops the
    // service itself makes the stop above a second one, which must do no harm.
    RunUntilIdle();
    PlatformFixture::TearDown();
  }

  // How many "RegisterEvent" and "UnRegisterEvent" requests named the event.
  size_t Requests(const std::u16string& method, const std::u16string& name) const {
    size_t count = 0;
    for (const auto& record : m_channel.Records()) {
      if (record.name != method) continue;
      // A packet that does not parse, or that holds more or fewer fields than the one name, is not
      // counted, so a malformed request shows up as a missing one.
      auto fields = host::packet::Fields(record.packet);
      if (fields && fields->size() == 1 && host::packet::AsWideText((*fields)[0]) == name) ++count;
    }
    return count;
  }

  ServiceEventMap* Map() { return m_channel.GetEventMap(); }

  // The handler is handed to the map and never deleted here. The context is both what the function
  // receives and the key by which RemoveHandler finds the handler.
  void Follow(const char16_t* name, void* context, AppEvent2::Function fn) {
    ServiceEventMap::AddHandler(Map(), name, RpcChannel::kDefaultTarget, new AppEvent2(fn), context);
  }

  // False means the host dropped the event because the name is not registered; true means only
  // that it was sent, as handlers run later in RunUntilIdle.
  bool SendAppRun(DWORD appId, BYTE ok) { return m_channel.SendServiceEvent(u"AppRun", Build({U32(appId), Byte(ok)})); }

  host::HostRpcChannel m_channel;
};

// One call of a handler: its context and values.
struct Call {
  void* context;
  DWORD appId;
  bool ok;
};
// Outlives a single test, so each test that reads it clears it first.
std::vector<Call> g_calls;
void Record(void* context, DWORD appId, bool ok) { g_calls.push_back({context, appId, ok}); }

// Only the addresses serve, as three distinct contexts; the values are never read.
int g_a, g_b, g_c;

TEST_F(ServiceEventMapTest, TheFirstHandlerRegistersAndTheLastUnregisters) {
  Follow(u"AppRun", &g_a, &Record);
  Follow(u"AppRun", &g_b, &Record);
  EXPECT_EQ(Requests(u"RegisterEvent", u"AppRun"), 1u);
  EXPECT_TRUE(m_channel.IsRegistered(u"AppRun"));

  // Another component's removal keeps the name registered.
  EXPECT_TRUE(ServiceEventMap::RemoveHandler(Map(), u"AppRun", RpcChannel::kDefaultTarget, &g_a));
  EXPECT_EQ(Requests(u"UnRegisterEvent", u"AppRun"), 0u);
  // Stops the test here if the list is not exactly one long, since front() below needs an element.
  ASSERT_EQ(Map()->Entries().at(u"AppRun").size(), 1u);
  EXPECT_EQ(Map()->Entries().at(u"AppRun").front()->m_context, &g_b);
  // A context that matches nothing changes nothing and still answers true.
  EXPECT_TRUE(ServiceEventMap::RemoveHandler(Map(), u"AppRun", RpcChannel::kDefaultTarget, &g_c));
  EXPECT_EQ(Map()->Entries().at(u"AppRun").size(), 1u);

  EXPECT_TRUE(ServiceEventMap::RemoveHandler(Map(), u"AppRun", RpcChannel::kDefaultTarget, &g_b));
  EXPECT_EQ(Requests(u"UnRegisterEvent", u"AppRun"), 1u);
  EXPECT_EQ(Map()->Entries().count(u"AppRun"), 0u);
  EXPECT_FALSE(m_channel.IsRegistered(u"AppRun"));
  // The name itself is gone now, which answers false, unlike the unknown context above, where the
  // name still had a handler.
  EXPECT_FALSE(ServiceEventMap::RemoveHandler(Map(), u"AppRun", RpcChannel::kDefaultTarget, &g_b));

  // Following it again registers it again.
  Follow(u"AppRun", &g_a, &Record);
  // The records add up over the whole test: one request from the first Follow and one from this.
  EXPECT_EQ(Requests(u"RegisterEvent", u"AppRun"), 2u);
}

// A null context acts as a wildcard within one name: two handlers go with a single unregister
// request, and the other name stays although it shares the context g_a.
TEST_F(ServiceEventMapTest, ContextZeroRemovesEveryHandlerOfTheName) {
  Follow(u"AppRun", &g_a, &Record);
  Follow(u"AppRun", &g_b, &Record);
  Follow(u"AppUpdate", &g_a, &Record);
  EXPECT_TRUE(ServiceEventMap::RemoveHandler(Map(), u"AppRun", RpcChannel::kDefaultTarget, nullptr));
  EXPECT_EQ(Requests(u"UnRegisterEvent", u"AppRun"), 1u);
  EXPECT_EQ(Map()->Entries().count(u"AppRun"), 0u);
  EXPECT_EQ(Map()->Entries().count(u"AppUpdate"), 1u);
}

TEST_F(ServiceEventMapTest, EventsReachEveryHandlerOnALaterTurnOnlyWhileRegistered) {
  g_calls.clear();
  EXPECT_FALSE(SendAppRun(7, 1));  // nobody follows it: the host drops it
  Follow(u"AppRun", &g_a, &Record);
  Follow(u"AppRun", &g_a, &Record);  // the same component twice: two handlers
  EXPECT_TRUE(SendAppRun(200000110, 1));
  EXPECT_TRUE(g_calls.empty());  // never inside the send
  RunUntilIdle();
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].appId, 200000110u);
  EXPECT_TRUE(g_calls[0].ok);

  // Unregistered between the send and the delivery: nothing arrives.
  g_calls.clear();
  // The event is accepted while the name is registered, so it is already queued when the handlers
  // go. One removal by g_a has to take both, as they share that context.
  EXPECT_TRUE(SendAppRun(1, 1));
  EXPECT_TRUE(ServiceEventMap::RemoveHandler(Map(), u"AppRun", RpcChannel::kDefaultTarget, &g_a));
  RunUntilIdle();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ServiceEventMapTest, FieldsOfOtherLengthsGiveZeroAndFalse) {
  // Static, so that the lambda below can reach it without a capture and still convert to a plain
  // function pointer.
  static std::vector<std::pair<int, int>> statuses;
  statuses.clear();
  g_calls.clear();
  Follow(u"AppRun", &g_a, &Record);
  ServiceEventMap::AddHandler(Map(), u"InitStausEvent", RpcChannel::kDefaultTarget,
                              new IntEvent2([](void*, int status, int drive) { statuses.emplace_back(status, drive); }),
                              &g_a);
  struct Row {
    std::vector<BYTE> packet;
    DWORD appId;
    bool ok;
  };
  const Row rows[] = {
      {Build({U32(5), U32(1)}), 5, false},    // a 4-byte flag is no flag
      {Build({U32(5), Byte(0)}), 5, false},
      {Build({Byte(5), Byte(2)}), 0, true},   // a 1-byte id is no id
      {Build({}), 0, false},
  };
  // All four events are queued before any is delivered, so the calls must arrive in sending order
  // for index i to match its row.
  for (const Row& row : rows) ASSERT_TRUE(m_channel.SendServiceEvent(u"AppRun", row.packet));
  ASSERT_TRUE(m_channel.SendServiceEvent(u"InitStausEvent", Build({U32(67)})));
  RunUntilIdle();
  ASSERT_EQ(g_calls.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_calls[i].appId, rows[i].appId);
    EXPECT_EQ(g_calls[i].ok, rows[i].ok);
  }
  // One field: the status is missing, the drive is that field.
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0], std::make_pair(0, 67));
}

// Handlers that change the map while an event is delivered.
ServiceEventMap* g_map;
// The contexts in the order their handlers ran, which shows both who was called and when.
std::vector<int*> g_order;
void RemoveOther(void* context, DWORD, bool) {
  g_order.push_back(static_cast<int*>(context));
  (void)ServiceEventMap::RemoveHandler(g_map, u"AppRun", RpcChannel::kDefaultTarget, &g_b);
}
void RemoveSelf(void* context, DWORD, bool) {
  g_order.push_back(static_cast<int*>(context));
  (void)ServiceEventMap::RemoveHandler(g_map, u"AppRun", RpcChannel::kDefaultTarget, context);
}
void Plain(void* context, DWORD, bool) { g_order.push_back(static_cast<int*>(context)); }
// Runs once per row, because it removes itself. The added handler is a Plain one with g_c, so the
// second event lists g_c twice: the original and the new one.
void RemoveSelfAndAddAnother(void* context, DWORD, bool) {
  g_order.push_back(static_cast<int*>(context));
  (void)ServiceEventMap::RemoveHandler(g_map, u"AppRun", RpcChannel::kDefaultTarget, context);
  ServiceEventMap::AddHandler(g_map, u"AppRun", RpcChannel::kDefaultTarget, new AppEvent2(&Plain), &g_c);
}

TEST_F(ServiceEventMapTest, HandlersRemovedDuringADeliveryAreSkipped) {
  // The handlers are plain functions that receive no map, so they find it here; it must be set
  // before the first delivery.
  g_map = Map();
  struct Row {
    const char* what;
    AppEvent2::Function first;
    std::vector<int*> firstEvent;
    std::vector<int*> secondEvent;
  };
  const Row rows[] = {
      // a removes b before b's turn: b is not called.
      {"another", &RemoveOther, {&g_a, &g_c}, {&g_a, &g_c}},
      // a removes itself: the others still come.
      {"itself", &RemoveSelf, {&g_a, &g_b, &g_c}, {&g_b, &g_c}},
      // a new handler (perhaps where a was) waits for the next event.
      {"itself, adding one", &RemoveSelfAndAddAnother, {&g_a, &g_b, &g_c}, {&g_b, &g_c, &g_c}},
  };
  // Handlers left by the row before are removed first; on the first row there are none and the
  // answer is ignored.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    (void)ServiceEventMap::RemoveHandler(Map(), u"AppRun", RpcChannel::kDefaultTarget, nullptr);
    Follow(u"AppRun", &g_a, row.first);
    Follow(u"AppRun", &g_b, &Plain);
    Follow(u"AppRun", &g_c, &Plain);
    g_order.clear();
    ASSERT_TRUE(SendAppRun(1, 1));
    RunUntilIdle();
    EXPECT_EQ(g_order, row.firstEvent);
    g_order.clear();
    // In the first row a asks again to remove b, which is already gone; that must change nothing,
    // giving a, c once more.
    ASSERT_TRUE(SendAppRun(2, 1));
    RunUntilIdle();
    EXPECT_EQ(g_order, row.secondEvent);
  }
}

TEST_F(ServiceEventMapTest, StoppingTheServiceEmptiesTheMaps) {
  Follow(u"AppRun", &g_a, &Record);
  Follow(u"AppUpdate", &g_b, &Record);
  // Counts its own deletion, so the test can tell callbacks that were deleted from ones merely
  // dropped from the map.
  struct Counting : Callback {
    explicit Counting(int* deleted) : m_deleted(deleted) {}
    ~Counting() override { ++*m_deleted; }
    void Invoke(IOrvixRpcPacket*) override {}
    int* m_deleted;
  };
  int deleted = 0;
  // The test keeps no pointer to either callback, so stopping the service has to delete both,
  // which brings the count to 2.
  m_channel.RpcReplyCallbackMap()->Callbacks()[3] = new Counting(&deleted);
  m_channel.RpcReplyCallbackMap2()->Callbacks()[4] = new Counting(&deleted);
  ODStopService();
  EXPECT_TRUE(Map()->Entries().empty());
  EXPECT_TRUE(m_channel.RpcReplyCallbackMap()->Callbacks().empty());
  EXPECT_TRUE(m_channel.RpcReplyCallbackMap2()->Callbacks().empty());
  EXPECT_EQ(deleted, 2);
  // Stopping also tells the host, with one request for each name followed.
  EXPECT_EQ(Requests(u"UnRegisterEvent", u"AppRun"), 1u);
  EXPECT_EQ(Requests(u"UnRegisterEvent", u"AppUpdate"), 1u);
  EXPECT_FALSE(m_channel.IsRegistered(u"AppRun"));
}

}  // namespace
