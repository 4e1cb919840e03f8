// The recent list follows the applications started on this machine through
// the "AppRun" service event of the host's channel.
#include "guidescreen/RecentApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuideTestSupport.h"
#include "HostRpcChannel.h"
#include "core/ExportedApi.h"
#include "infohub/infohub_sim.h"

using host::packet::Build;
using host::packet::Byte;
using host::packet::U32;
using pandrel::test::GuideFixture;
using pandrel::test::RecordingSink;
using pandrel::test::ScriptedReply;

namespace {

// Reply queues its answers under this path, so it must match the one the recent list requests.
constexpr char kRecentPath[] = "/orvix2app_recent_app";

// Plays the host in the same process: m_channel sends the "AppRun" events, the server answers the
// list query, and m_sink notes what the list announces.
class RecentAppRunTest : public GuideFixture {
 protected:
  void SetUp() override {
    GuideFixture::SetUp();
    // The channel is handed over before the list is built, because a list built without one does
    // not follow starts at all.
    ODStartupService(&m_channel);
    m_recent = std::make_unique<RecentApp>();
  }
  void TearDown() override {
    // The list goes first, while the service it is registered with still runs and the sink it was
    // given is still alive.
    m_recent.reset();
    ODStopService();
    RunUntilIdle();
    GuideFixture::TearDown();
  }
  // The event holds the app id as 32 bits followed by one byte, 1 for a successful start. Sending
  // succeeds only while a handler is registered, so the assertion also proves that one was there.
  void Run(DWORD appId, bool ok = true) {
    ASSERT_TRUE(m_channel.SendServiceEvent(u"AppRun", Build({U32(appId), Byte(ok ? 1 : 0)})));
    RunUntilIdle();
  }
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    (void)m_recent->GetApps(ids);
    return ids;
  }
  // Fills the list from a reply of the server.
  void Reply(const std::vector<uint32_t>& ids) {
    std::string list;
    // Two ids become {"appid":200002001,"time":1},{"appid":200002002,"time":1}. The times are
    // equal, so the order expected later is simply that of the reply.
    for (uint32_t id : ids) list += (list.empty() ? "" : ",") + ("{\"appid\":" + std::to_string(id) + ",\"time\":1}");
    m_server->Enqueue(kRecentPath, ScriptedReply::Json("{\"retcode\":0,\"result\":{\"ls\":[" + list + "]}}"));
    ASSERT_TRUE(m_recent->UpdateRecentApp(&m_sink));
    // Waits for the answer and then empties the sink, so tests count only the calls made
    // afterwards. The list keeps announcing to this same sink.
    ASSERT_TRUE(RunUntil([&] { return !m_sink.calls.empty() && m_sink.calls.back() == "recent:1"; }, 10000));
    m_sink.calls.clear();
  }

  host::HostRpcChannel m_channel;
  std::unique_ptr<RecentApp> m_recent;
  RecordingSink m_sink;
};

TEST_F(RecentAppRunTest, StartsPutTheAppInFront) {
  ASSERT_TRUE(m_recent->FollowsAppRun());
  Reply({200002001, 200002002});
  struct Row {
    const char* name;
    DWORD appId;
    bool ok;
    DWORD loginStatus;
    std::vector<uint32_t> after;
  };
  // Each row starts from the list the previous one left, so rows cannot be reordered or removed
  // alone.
  const std::vector<Row> rows = {
      {"a new app", 200002000, true, LOGIN_STATUS_LOGGEDIN, {200002000, 200002001, 200002002}},
      {"the same again", 200002000, true, LOGIN_STATUS_LOGGEDIN, {200002000, 200002001, 200002002}},
      {"and a third time", 200002000, true, LOGIN_STATUS_LOGGEDIN, {200002000, 200002001, 200002002}},
      {"an older one", 200002002, true, LOGIN_STATUS_LOGGEDIN, {200002002, 200002000, 200002001}},
      {"a built-in app", 200000006, true, LOGIN_STATUS_LOGGEDIN, {200002002, 200002000, 200002001}},
      {"a folder", 200001501, true, LOGIN_STATUS_LOGGEDIN, {200002002, 200002000, 200002001}},
      {"a failed start", 200002009, false, LOGIN_STATUS_LOGGEDIN, {200002002, 200002000, 200002001}},
      {"while offline", 200002009, true, LOGIN_STATUS_OFFLINE, {200002002, 200002000, 200002001}},
      {"the last app id", 899999999, true, LOGIN_STATUS_LOGGEDIN, {899999999, 200002002, 200002000, 200002001}},
  };
  size_t changes = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::infohub::SetLoginStatus(row.loginStatus, kAccount);
    RunUntilIdle();
    const std::vector<uint32_t> before = Ids();
    Run(row.appId, row.ok);
    EXPECT_EQ(Ids(), row.after);
    // Starts count only if they succeeded, the user is not offline and the id is at least
    // 200002000, which leaves out 200000006 and 200001501. A repeated start of the front app keeps
    // the order but is still announced, so five of the nine rows add a call.
    const bool accepted = row.ok && row.loginStatus != LOGIN_STATUS_OFFLINE && row.appId >= 200002000;
    if (accepted) ++changes;
    EXPECT_EQ(m_sink.calls.size(), changes);
  }
  EXPECT_EQ(m_sink.calls, std::vector<std::string>(changes, "changed"));
}

// The list holds seven. 200002008 enters in front and 200002007 falls off the end.
TEST_F(RecentAppRunTest, AnEighthAppDropsTheLast) {
  Reply({200002001, 200002002, 200002003, 200002004, 200002005, 200002006, 200002007});
  Run(200002008);
  EXPECT_EQ(Ids(),
            (std::vector<uint32_t>{200002008, 200002001, 200002002, 200002003, 200002004, 200002005, 200002006}));
}

// The sink becomes known only through the first query, so this start changes the list in silence.
TEST_F(RecentAppRunTest, StartsBeforeTheFirstQueryAreKeptButNotAnnounced) {
  Run(200002000);
  EXPECT_EQ(Ids(), std::vector<uint32_t>{200002000});
  EXPECT_TRUE(m_sink.calls.empty());
  // The first reply replaces them.
  Reply({200002005});
  EXPECT_EQ(Ids(), std::vector<uint32_t>{200002005});
  Run(200002000);
  EXPECT_EQ(m_sink.calls, std::vector<std::string>{"changed"});
}

TEST_F(RecentAppRunTest, TheHandlerLeavesTheMapWithTheList) {
  ASSERT_TRUE(m_channel.IsRegistered(u"AppRun"));
  ASSERT_EQ(m_channel.GetEventMap()->Entries().count(u"AppRun"), 1u);
  // Destroying the list must remove both its map entry and its registration with the host. The
  // message loop runs before the check so that posted work can finish.
  m_recent.reset();
  RunUntilIdle();
  EXPECT_EQ(m_channel.GetEventMap()->Entries().count(u"AppRun"), 0u);
  EXPECT_FALSE(m_channel.IsRegistered(u"AppRun"));
  // A later start reaches nobody.
  EXPECT_FALSE(m_channel.SendServiceEvent(u"AppRun", Build({U32(200002000), Byte(1)})));
}

TEST_F(RecentAppRunTest, WithoutTheHostsChannelNothingIsFollowed) {
  m_recent.reset();
  // The service is stopped before the new list is built. TearDown stops it again, so a second stop
  // must do no harm.
  ODStopService();
  RecentApp recent;
  EXPECT_FALSE(recent.FollowsAppRun());
}

}  // namespace
