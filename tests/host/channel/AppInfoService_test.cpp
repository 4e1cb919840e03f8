// The host's application-information service: answers from infohub's
// records or scripted, late or never, and "AppUpdate" after an update.
#include "AppInfoService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ExportedApi.h"
#include "core/RpcPacketReader.h"
#include "core/RpcSend.h"
#include "infohub/infohub_sim.h"
#include "search/Event2.h"
#include "support/PlatformFixture.h"

namespace {

struct Heard {
  DWORD appId;
  bool flag;
};
std::vector<Heard> g_heard;
void OnAppUpdate(void*, DWORD appId, bool flag) { g_heard.push_back({appId, flag}); }

std::u16string ReplyText(IOrvixRpcReply* reply) {
  RpcPacketReader reader;
  reader.Attach(reply);
  const RpcPacketReader::Field last = reader.PopField();
  if (!last.data) return u"<none>";
  return std::u16string(reinterpret_cast<const char16_t*>(last.data));
}

class AppInfoServiceTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    g_heard.clear();
    m_channel = std::make_unique<host::HostRpcChannel>();
    m_service = std::make_unique<host::AppInfoService>(*m_channel);
    ODStartupService(m_channel.get());
    sim::infohub::SetAppInfo(300000001, "logo_16_url", "C:\\icons\\a16.png");
    sim::infohub::SetQuickAppInfo(300000002, "logo_16_url", "C:\\icons\\quick.png");
  }
  void TearDown() override {
    ODStopService();
    m_service.reset();
    m_channel.reset();
    PlatformFixture::TearDown();
  }
  std::u16string Query(DWORD appId, LPCWSTR key) {
    RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(0xFFFFFFFFu, u"QueryAppInfo");
    EXPECT_TRUE(WriteRpcFields(request.get(), {RpcField::U32(appId), RpcField::WideText(key)}));
    RpcPtr<IOrvixRpcReply> reply(request->SendAndWait(3000));
    return reply ? ReplyText(reply.get()) : u"<timeout>";
  }

  std::unique_ptr<host::HostRpcChannel> m_channel;
  std::unique_ptr<host::AppInfoService> m_service;
};

TEST_F(AppInfoServiceTest, QueriesAnswerFromTheRecordsOrTheScriptLateOrNever) {
  m_service->ScriptValue(300000003, u"logo_48_url", u"C:\\scripted.png");
  struct Case {
    DWORD appId;
    LPCWSTR key;
    uint32_t delay;
    bool silent;
    std::u16string answer;
  };
  const Case cases[] = {
      {300000001, u"logo_16_url", 0, false, u"C:\\icons\\a16.png"},
      {300000002, u"logo_16_url", 0, false, u"C:\\icons\\quick.png"},
      {300000003, u"logo_48_url", 0, false, u"C:\\scripted.png"},
      {300000009, u"logo_16_url", 0, false, u""},
      {300000001, u"logo_16_url", 5000, false, u"<timeout>"},
      {300000001, u"logo_16_url", 0, true, u"<timeout>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appId);
    m_service->SetAnswerDelay(c.delay);
    m_service->SetSilent(c.silent);
    EXPECT_EQ(Query(c.appId, c.key), c.answer);
  }
  EXPECT_EQ(m_service->CountOf(u"QueryAppInfo"), 6u);
}

TEST_F(AppInfoServiceTest, AnUpdateSendsAppUpdateOnALaterTurn) {
  ServiceEventMap::AddHandler(m_channel->GetEventMap(), u"AppUpdate", RpcChannel::kDefaultTarget,
                              new AppEvent2(&OnAppUpdate), this);
  RpcPtr<IOrvixRpcRequest> request = CreateRpcRequest(0xFFFFFFFFu, u"UpdateAppInfo");
  ASSERT_TRUE(WriteRpcFields(request.get(), {RpcField::U32(300000005)}));
  ASSERT_NE(request->Post(), IOrvixRpcRequest::kPostFailed);
  EXPECT_TRUE(g_heard.empty());
  RunUntilIdle();
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].appId, 300000005u);
  EXPECT_TRUE(g_heard[0].flag);
  (void)ServiceEventMap::RemoveHandler(m_channel->GetEventMap(), u"AppUpdate", RpcChannel::kDefaultTarget, this);
}

}  // namespace
