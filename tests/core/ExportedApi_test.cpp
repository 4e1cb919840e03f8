#include "core/ExportedApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/RpcPacketReader.h"
#include "core/RpcSend.h"

namespace {

// The host's side of the channel, as small as the tests need: events only.
class TestEvent : public IOrvixRpcEvent {
 public:
  explicit TestEvent(std::vector<std::string>* trace) : m_trace(trace) {}
  DWORD GetSize() override { return static_cast<DWORD>(m_buffer.size()); }
  BYTE* GetBuffer() override { return m_buffer.empty() ? nullptr : m_buffer.data(); }
  bool Reserve(DWORD bytes) override {
    if (m_failReserve) return false;
    if (bytes > m_buffer.size()) m_buffer.resize(bytes);
    return true;
  }
  bool Send() override {
    RpcPacketReader reader;
    reader.Attach(this);
    const uint32_t height = reader.PopU32();
    const uint32_t width = reader.PopU32();
    m_trace->push_back("send " + std::to_string(width) + "x" + std::to_string(height));
    return true;
  }
  void Release() override {
    m_trace->push_back("release");
    delete this;
  }
  bool m_failReserve = false;

 private:
  std::vector<std::string>* m_trace;
  std::vector<BYTE> m_buffer;
};

class TestChannel : public RpcChannel {
 public:
  IOrvixRpcRequest* CreateRequest(DWORD, LPCWSTR) override { return nullptr; }
  IOrvixRpcEvent* CreateEvent(DWORD target, LPCWSTR name) override {
    m_targets.push_back(target);
    m_names.push_back(name);
    if (m_noEvents) return nullptr;
    auto* event = new TestEvent(&m_trace);
    event->m_failReserve = m_failReserve;
    return event;
  }
  ServiceEventMap* GetEventMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap() override { return nullptr; }
  RpcReplyCallbacks* RpcReplyCallbackMap2() override { return nullptr; }

  std::vector<DWORD> m_targets;
  std::vector<std::u16string> m_names;
  std::vector<std::string> m_trace;
  bool m_noEvents = false;
  bool m_failReserve = false;
};

class RpcChannelTest : public ::testing::Test {
 protected:
  void TearDown() override { ODStopService(); }
  TestChannel m_channel;
};

TEST_F(RpcChannelTest, ChannelIsHeldFromStartupUntilStop) {
  EXPECT_EQ(GetRpcChannel(), nullptr);
  ODStartupService(&m_channel);
  EXPECT_EQ(GetRpcChannel(), &m_channel);
  ODStopService();
  EXPECT_EQ(GetRpcChannel(), nullptr);
}

TEST_F(RpcChannelTest, EventIsWrittenSentAndReleasedForTheDefaultTarget) {
  ODStartupService(&m_channel);
  EXPECT_EQ(SendRpcEvent(u"ResolutionChange", {RpcField::U32(1280), RpcField::U32(668)}), S_OK);
  EXPECT_EQ(m_channel.m_targets, std::vector<DWORD>{0xFFFFFFFEu});
  EXPECT_EQ(m_channel.m_names, std::vector<std::u16string>{u"ResolutionChange"});
  EXPECT_EQ(m_channel.m_trace, (std::vector<std::string>{"send 1280x668", "release"}));
}

TEST_F(RpcChannelTest, SenderGivesUpQuietlyAndReleasesOnEveryPath) {
  EXPECT_EQ(SendRpcEvent(u"ResolutionChange", {RpcField::U32(1)}), E_FAIL);  // no channel
  EXPECT_TRUE(m_channel.m_names.empty());

  ODStartupService(&m_channel);
  m_channel.m_noEvents = true;
  EXPECT_EQ(SendRpcEvent(u"ResolutionChange", {RpcField::U32(1)}), E_FAIL);

  m_channel.m_noEvents = false;
  m_channel.m_failReserve = true;
  EXPECT_EQ(SendRpcEvent(u"ResolutionChange", {RpcField::U32(1)}), E_FAIL);
  EXPECT_EQ(m_channel.m_trace, std::vector<std::string>{"release"});
}

TEST(RpcTarget, MinusOneMeansTheDefaultTarget) {
  EXPECT_EQ(RpcTarget(0xFFFFFFFFu), 0xFFFFFFFEu);
  EXPECT_EQ(RpcTarget(0), 0u);
  EXPECT_EQ(RpcTarget(200000109), 200000109u);
}

}  // namespace
