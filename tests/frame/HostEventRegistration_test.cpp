#include "frame/HostEventRegistration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ExportedApi.h"

namespace {

// A request that keeps its buffer and what was done with it.
class FakeRequest : public IOrvixRpcRequest {
 public:
  FakeRequest(bool canGrow, DWORD postAnswer, int* released)
      : m_canGrow(canGrow), m_postAnswer(postAnswer), m_released(released) {}

  DWORD GetSize() override { return static_cast<DWORD>(m_buffer.size()); }
  BYTE* GetBuffer() override { return m_buffer.empty() ? nullptr : m_buffer.data(); }
  bool Reserve(DWORD bytes) override {
    if (!m_canGrow) return false;
    if (m_buffer.size() < bytes) m_buffer.resize(bytes);
    return true;
  }
  IOrvixRpcReply* SendAndWait(DWORD) override {
    ADD_FAILURE() << "a registration does not wait for a reply";
    return nullptr;
  }
  DWORD Post() override {
    posted = true;
    m_packet = m_buffer;
    return m_postAnswer;
  }
  void SetWantReply(DWORD) override {}
  void Release() override {
    ++*m_released;
    delete this;
  }

  bool posted = false;
  // The buffer as it was when posted.
  std::vector<BYTE> m_packet;

 protected:
  ~FakeRequest() override = default;

 private:
  std::vector<BYTE> m_buffer;
  bool m_canGrow;
  DWORD m_postAnswer;
  int* m_released;
};

// A channel that records every request it is asked for.
class RecordingChannel : public RpcChannel {
 public:
  struct Created {
    DWORD target;
    std::u16string method;
    std::vector<BYTE> packet;
    bool posted;
  };

  IOrvixRpcRequest* CreateRequest(DWORD target, LPCWSTR methodName) override {
    created.push_back({target, methodName ? methodName : u"", {}, false});
    if (!giveRequests) return nullptr;
    return new Tracked(this, created.size() - 1, canGrow, postAnswer, &released);
  }
  IOrvixRpcEvent* CreateEvent(DWORD, LPCWSTR) override {
    ADD_FAILURE() << "a registration is a request, not an event";
    return nullptr;
  }
  ServiceEventMap* GetEventMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap2() override { return nullptr; }

  bool giveRequests = true;
  bool canGrow = true;
  DWORD postAnswer = 17;
  int released = 0;
  std::vector<Created> created;

 private:
  // Copies the posted packet into the record before the request goes away.
  class Tracked : public FakeRequest {
   public:
    Tracked(RecordingChannel* channel, size_t index, bool canGrow, DWORD postAnswer, int* released)
        : FakeRequest(canGrow, postAnswer, released), m_channel(channel), m_index(index) {}
    DWORD Post() override {
      DWORD id = FakeRequest::Post();
      m_channel->created[m_index].packet = m_packet;
      m_channel->created[m_index].posted = true;
      return id;
    }

   private:
    RecordingChannel* m_channel;
    size_t m_index;
  };
};

uint32_t Word(const std::vector<BYTE>& packet, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, packet.data() + offset, 4);
  return value;
}

class HostEventRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override { ODStartupService(&m_channel); }
  void TearDown() override { ODStopService(); }

  RecordingChannel m_channel;
};

TEST_F(HostEventRegistrationTest, WithoutAChannelNothingIsCreated) {
  ODStopService();
  EXPECT_EQ(RegisterEvent(u"AppRun", 0), E_FAIL);
  EXPECT_EQ(UnRegisterEvent(u"AppRun", 0), E_FAIL);
  EXPECT_TRUE(m_channel.created.empty());
}

TEST_F(HostEventRegistrationTest, TheNameTravelsAsOneWideTextField) {
  ASSERT_EQ(RegisterEvent(u"AppRun", 3), S_OK);
  ASSERT_EQ(m_channel.created.size(), 1u);
  const auto& request = m_channel.created[0];
  EXPECT_EQ(request.method, u"RegisterEvent");
  EXPECT_EQ(request.target, 3u);
  ASSERT_TRUE(request.posted);
  ASSERT_GE(request.packet.size(), 22u);
  EXPECT_EQ(Word(request.packet, 0), 22u);
  EXPECT_EQ(std::memcmp(request.packet.data() + 4, u"AppRun", 14), 0);  // the zero unit included
  EXPECT_EQ(Word(request.packet, 18), 14u);
  EXPECT_EQ(m_channel.released, 1);

  ASSERT_EQ(UnRegisterEvent(u"AppRun", 3), S_OK);
  EXPECT_EQ(m_channel.created[1].method, u"UnRegisterEvent");
  EXPECT_EQ(Word(m_channel.created[1].packet, 0), 22u);
  EXPECT_EQ(m_channel.released, 2);
}

TEST_F(HostEventRegistrationTest, OnlyTargetMinusOneBecomesTheDefault) {
  struct Row {
    DWORD given;
    DWORD sent;
  } rows[] = {{0xFFFFFFFFu, 0xFFFFFFFEu}, {0xFFFFFFFEu, 0xFFFFFFFEu}, {0, 0}, {5, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    m_channel.created.clear();
    ASSERT_EQ(RegisterEvent(u"AppUpdate", row.given), S_OK);
    ASSERT_EQ(m_channel.created.size(), 1u);
    EXPECT_EQ(m_channel.created[0].target, row.sent);
  }
}

TEST_F(HostEventRegistrationTest, ANullNameIsAnEmptyField) {
  ASSERT_EQ(RegisterEvent(nullptr, 0), S_OK);
  const auto& packet = m_channel.created[0].packet;
  ASSERT_GE(packet.size(), 8u);
  EXPECT_EQ(Word(packet, 0), 8u);
  EXPECT_EQ(Word(packet, 4), 0u);
}

TEST_F(HostEventRegistrationTest, FailuresOfTheChannelAndTheRequest) {
  m_channel.giveRequests = false;
  EXPECT_EQ(RegisterEvent(u"AppRun", 0), E_FAIL);
  EXPECT_EQ(m_channel.released, 0);

  m_channel.giveRequests = true;
  m_channel.postAnswer = IOrvixRpcRequest::kPostFailed;
  EXPECT_EQ(UnRegisterEvent(u"AppRun", 0), E_FAIL);
  EXPECT_EQ(m_channel.released, 1);

  // A packet that cannot grow goes out without fields; the post decides.
  m_channel.postAnswer = 1;
  m_channel.canGrow = false;
  EXPECT_EQ(RegisterEvent(u"AppRun", 0), S_OK);
  EXPECT_TRUE(m_channel.created.back().posted);
  EXPECT_TRUE(m_channel.created.back().packet.empty());
  EXPECT_EQ(m_channel.released, 2);
}

}  // namespace
