// The wrappers of the service engine's and the setting roaming's tables:
// loaded from the paths fixed at load, each entry used only when present.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/GlobalTables.h"
#include "core/OrvixEngineWrapper.h"
#include "core/OrvixSettingRoamWrapper.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "prefsync/prefsync_sim.h"
#include "support/PlatformFixture.h"
#include "svcengine/svcengine_sim.h"
#include "winapi/module.h"

namespace fs = std::filesystem;

namespace {

int g_statusCalls = 0;
DWORD g_lastStatus = 0;

void OnStatus(DWORD, DWORD status, DWORD, void* user) {
  ++g_statusCalls;
  g_lastStatus = status;
  EXPECT_EQ(user, &g_statusCalls);
}

class ServiceWrappersTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    g_statusCalls = 0;
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }

  orvix_engine_wrapper* Engine() { return Singlton<orvix_engine_wrapper>::Instance(); }
  orvix_settingroam_wrapper* Roam() { return Singlton<orvix_settingroam_wrapper>::Instance(); }

  void LinkBin(const char* buildFile, const char* binName) {
    fs::path link = HostPath(u"C:\\Orvix\\1.0.0\\bin") / binName;
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(pandrel::test::BuildBinDir() / buildFile, link);
  }
};

TEST_F(ServiceWrappersTest, TheEngineTableAnswersFromThePlatform) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  sim::infohub::SetWebTicket({0x01, 0xab, 0x00, 0x7f});
  sim::svcengine::SetMessengerAccepts(10001, true);

  ServiceTableEntry* table = Engine()->GetEngine();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Engine()->GetEngine(), table);
  EXPECT_EQ(sim::svcengine::FillCount(), 1u);

  auto account = Engine()->Entry<orvix_engine_wrapper::CurrentAccountFn>(orvix_engine_wrapper::kCurrentAccount);
  auto status = Engine()->Entry<orvix_engine_wrapper::LoginStatusFn>(orvix_engine_wrapper::kLoginStatus);
  auto ticket = Engine()->Entry<orvix_engine_wrapper::WebTicketFn>(orvix_engine_wrapper::kWebTicket);
  auto takes =
      Engine()->Entry<orvix_engine_wrapper::MessengerTakesCommandFn>(orvix_engine_wrapper::kMessengerTakesCommand);
  auto command = Engine()->Entry<orvix_engine_wrapper::MessengerCommandFn>(orvix_engine_wrapper::kMessengerCommand);
  ASSERT_TRUE(account && status && ticket && takes && command);
  EXPECT_EQ(account(), 10001u);
  EXPECT_EQ(status(), 2);
  ASSERT_EQ(ticket(nullptr, 0), 4);
  std::vector<BYTE> bytes(4);
  EXPECT_EQ(ticket(bytes.data(), 4), 4);
  EXPECT_EQ(bytes, (std::vector<BYTE>{0x01, 0xab, 0x00, 0x7f}));
  EXPECT_TRUE(takes(10001));
  EXPECT_FALSE(takes(10002));
  command(10001, "OnShowMainPanel", "uin=10001");
  auto commands = sim::svcengine::MessengerCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].command, "OnShowMainPanel");
  EXPECT_EQ(commands[0].parameters, "uin=10001");
  // A slot the engine does not fill, and one past the table, are null.
  EXPECT_EQ(Engine()->Entry<orvix_engine_wrapper::CurrentAccountFn>(5), nullptr);
  EXPECT_EQ(Engine()->Entry<orvix_engine_wrapper::CurrentAccountFn>(44), nullptr);
}

TEST_F(ServiceWrappersTest, TheEngineStatusCallbackHearsLoginChangesOnTheUiThread) {
  auto add = Engine()->Entry<orvix_engine_wrapper::AddStatusCallbackFn>(orvix_engine_wrapper::kAddStatusCallback);
  auto remove =
      Engine()->Entry<orvix_engine_wrapper::RemoveStatusCallbackFn>(orvix_engine_wrapper::kRemoveStatusCallback);
  ASSERT_TRUE(add && remove);
  add(&OnStatus, &g_statusCalls);
  sim::infohub::SetLoginStatus(LOGIN_STATUS_OFFLINE, 10001, REASON_NETOUT);
  RunUntilIdle();
  EXPECT_EQ(g_statusCalls, 1);
  EXPECT_EQ(g_lastStatus, LOGIN_STATUS_OFFLINE);
  remove(&OnStatus);
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  RunUntilIdle();
  EXPECT_EQ(g_statusCalls, 1);
}

TEST_F(ServiceWrappersTest, AnEntrySwitchedOffIsNullAndTheCallerSkipsIt) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 10001);
  sim::svcengine::SetEntryEnabled(orvix_engine_wrapper::kCurrentAccount, false);
  sim::prefsync::SetEntryEnabled(orvix_settingroam_wrapper::kAllowBeyondLimit, false);
  EXPECT_NE(Engine()->GetEngine(), nullptr);
  EXPECT_EQ(Engine()->Entry<orvix_engine_wrapper::CurrentAccountFn>(orvix_engine_wrapper::kCurrentAccount), nullptr);
  EXPECT_NE(Engine()->Entry<orvix_engine_wrapper::LoginStatusFn>(orvix_engine_wrapper::kLoginStatus), nullptr);
  EXPECT_EQ(Roam()->Entry<orvix_settingroam_wrapper::AllowBeyondLimitFn>(orvix_settingroam_wrapper::kAllowBeyondLimit),
            nullptr);
  EXPECT_NE(Roam()->Entry<orvix_settingroam_wrapper::RoamedAppsFn>(orvix_settingroam_wrapper::kRoamedApps), nullptr);
}

TEST_F(ServiceWrappersTest, AMissingLibraryGivesNullAndIsLoadedAtALaterCall) {
  RemoveBinFile("svcengine.dll");
  RemoveBinFile("prefsync.dll");
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Engine()->GetEngine(), nullptr);
    EXPECT_EQ(Roam()->GetApi(), nullptr);
    EXPECT_EQ(Engine()->Entry<orvix_engine_wrapper::LoginStatusFn>(orvix_engine_wrapper::kLoginStatus), nullptr);
  }
  LinkBin("svcengine.dll", "svcengine.dll");
  LinkBin("prefsync.dll", "prefsync.dll");
  EXPECT_NE(Engine()->GetEngine(), nullptr);
  EXPECT_NE(Roam()->GetApi(), nullptr);
}

TEST_F(ServiceWrappersTest, ALibraryWithoutTheExportIsFreedAndGivesNullEveryTime) {
  // datahub.dll under the engine's name: it loads, but has no "GetOrvixEngine".
  LinkBin("datahub.dll", "svcengine.dll");
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Engine()->GetEngine(), nullptr);
    EXPECT_EQ(GetModuleHandleW(GlobalTables::SvcEngineLibraryPath().c_str()), nullptr);
  }
}

TEST_F(ServiceWrappersTest, TheRoamedApplicationList) {
  auto roamed = Roam()->Entry<orvix_settingroam_wrapper::RoamedAppsFn>(orvix_settingroam_wrapper::kRoamedApps);
  auto beyond =
      Roam()->Entry<orvix_settingroam_wrapper::AllowBeyondLimitFn>(orvix_settingroam_wrapper::kAllowBeyondLimit);
  ASSERT_TRUE(roamed && beyond);
  DWORD* ids = reinterpret_cast<DWORD*>(1);
  int count = 7;
  EXPECT_FALSE(roamed(&ids, &count));
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(count, 0);

  sim::prefsync::SetRoamedApps(std::vector<DWORD>{300000001, 200000006});
  ASSERT_TRUE(roamed(&ids, &count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], 300000001u);
  EXPECT_EQ(ids[1], 200000006u);
  delete[] ids;

  EXPECT_FALSE(beyond(300000001));
  sim::prefsync::SetAllowBeyondLimit(true);
  EXPECT_TRUE(beyond(300000002));
  EXPECT_EQ(sim::prefsync::BeyondLimitQueries(), (std::vector<DWORD>{300000001, 300000002}));
}

}  // namespace
