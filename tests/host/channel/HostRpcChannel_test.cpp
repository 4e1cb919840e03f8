// The host's channel as a peer: replies to posted requests and waits.
#include "HostRpcChannel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/PlatformFixture.h"
#include "winapi/clock_sim.h"

namespace {

using host::packet::Build;
using host::packet::U32;
using host::packet::WideText;

class HostRpcChannelTest : public pandrel::test::PlatformFixture {
 protected:
  host::HostRpcChannel m_channel;
};

// A reply callback that notes what it got and when it goes.
struct Noting final : Callback {
  Noting(std::vector<uint32_t>* got, int* deleted) : m_got(got), m_deleted(deleted) {}
  ~Noting() override { ++*m_deleted; }
  void Invoke(IOrvixRpcPacket* reply) override {
    auto fields = host::packet::Fields(std::vector<BYTE>(reply->GetBuffer(), reply->GetBuffer() + reply->GetSize()));
    m_got->push_back(fields && !fields->empty() ? host::packet::AsU32(fields->back()) : 0);
  }
  std::vector<uint32_t>* m_got;
  int* m_deleted;
};

TEST_F(HostRpcChannelTest, APostedReplyReachesItsCallbackOnceOnALaterTurn) {
  std::optional<host::ServiceRequest> seen;
  m_channel.SetRequestHandler(u"Ask", [&](const host::ServiceRequest& request) {
    seen = request;
    return std::nullopt;
  });
  IOrvixRpcRequest* request = m_channel.CreateRequest(RpcChannel::kDefaultTarget, u"Ask");
  request->SetWantReply(1);
  const DWORD id = request->Post();
  request->Release();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->posted);
  EXPECT_TRUE(seen->wantsReply);
  EXPECT_EQ(seen->id, id);

  std::vector<uint32_t> got;
  int deleted = 0;
  m_channel.RpcReplyCallbackMap2()->Callbacks()[id] = new Noting(&got, &deleted);
  m_channel.RpcReplyCallbackMap()->Callbacks()[id + 100] = new Noting(&got, &deleted);
  m_channel.PostReply(id, Build({U32(42)}));
  m_channel.PostReply(id + 100, Build({U32(43)}), 50);
  m_channel.PostReply(id + 7, Build({U32(44)}));  // nobody waits for it
  EXPECT_TRUE(got.empty());
  RunUntilIdle();
  EXPECT_EQ(got, std::vector<uint32_t>{42});
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(m_channel.RpcReplyCallbackMap2()->Callbacks().empty());
  AdvanceAndRun(50);
  EXPECT_EQ(got, (std::vector<uint32_t>{42, 43}));
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(m_channel.RpcReplyCallbackMap()->Callbacks().empty());
  // A second reply to the same id finds nothing.
  m_channel.PostReply(id, Build({U32(45)}));
  RunUntilIdle();
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(m_channel.LiveObjects(), 0);
}

TEST_F(HostRpcChannelTest, AWaitEndsAfterItsTimeWithoutAnAnswerInTime) {
  struct Row {
    const char* what;
    std::optional<host::ServiceAnswer> answer;
    bool replied;
    uint64_t clockMoves;
  };
  const Row rows[] = {
      {"no service", std::nullopt, false, 1000},
      {"at once", host::ServiceAnswer{Build({U32(1)}), 0}, true, 0},
      {"within the wait", host::ServiceAnswer{Build({U32(1)}), 300}, true, 300},
      {"too late", host::ServiceAnswer{Build({U32(1)}), 1001}, false, 1000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_channel.SetRequestHandler(u"Get", [&](const host::ServiceRequest&) { return row.answer; });
    IOrvixRpcRequest* request = m_channel.CreateRequest(RpcChannel::kDefaultTarget, u"Get");
    const uint64_t before = sim::clock::NowMs();
    IOrvixRpcReply* reply = request->SendAndWait(1000);
    EXPECT_EQ(sim::clock::NowMs() - before, row.clockMoves);
    EXPECT_EQ(reply != nullptr, row.replied);
    if (reply) {
      EXPECT_EQ(std::vector<BYTE>(reply->GetBuffer(), reply->GetBuffer() + reply->GetSize()), Build({U32(1)}));
      reply->Release();
    }
    request->Release();
  }
  EXPECT_EQ(m_channel.LiveObjects(), 0);
}

TEST_F(HostRpcChannelTest, RegistrationsFollowTheLibrarysRequests) {
  auto post = [&](const char16_t* method, const char16_t* name) {
    IOrvixRpcRequest* request = m_channel.CreateRequest(RpcChannel::kDefaultTarget, method);
    std::vector<BYTE> bytes = Build({WideText(name)});
    ASSERT_TRUE(request->Reserve(static_cast<DWORD>(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), request->GetBuffer());
    request->Post();
    request->Release();
  };
  EXPECT_FALSE(m_channel.SendServiceEvent(u"AppRun", Build({})));
  post(u"RegisterEvent", u"AppRun");
  EXPECT_TRUE(m_channel.IsRegistered(u"AppRun"));
  EXPECT_TRUE(m_channel.SendServiceEvent(u"AppRun", Build({})));
  // Nobody in the map: the delivery finds no handler and does nothing.
  RunUntilIdle();
  post(u"UnRegisterEvent", u"AppRun");
  EXPECT_FALSE(m_channel.IsRegistered(u"AppRun"));
}

TEST(HostPacketTest, FieldsReadBackAsTheyWereBuiltEmptyOnesAmongThem) {
  using host::packet::Bytes;
  struct Row {
    const char* name;
    std::vector<Bytes> fields;
  };
  const std::vector<Row> rows = {
      {"no field", {}},
      {"an empty field", {Bytes{}}},
      {"text, empty, number", {WideText(u"记事本"), Bytes{}, U32(7)}},
      {"an odd text", {Bytes{'a', 0, 'b'}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes packet = Build(row.fields);
    const auto fields = host::packet::Fields(packet);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(*fields, row.fields);
    for (const Bytes& field : *fields) {
      // Any field reads as a text and a number without touching bytes it lacks.
      const std::u16string text = host::packet::AsWideText(field);
      EXPECT_LE(text.size() * 2, field.size());
      EXPECT_EQ(host::packet::AsU32(field), field.size() == 4 ? host::packet::AsU32(U32(7)) : 0u);
    }
  }
  EXPECT_EQ(host::packet::AsWideText(WideText(u"记事本")), u"记事本");
  EXPECT_EQ(host::packet::AsWideText(Bytes{}), u"");
  // A length reaching before the fields is no packet.
  EXPECT_FALSE(host::packet::Fields(Bytes{12, 0, 0, 0, 'a', 'b', 'c', 'd', 9, 0, 0, 0}).has_value());
}

}  // namespace
