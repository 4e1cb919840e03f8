// The guide data service: when it sends the friends' and recent queries, the
// events it fires with their shapes, and its getters.
#include "guidescreen/CGuideScreenDataService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GuideTestSupport.h"
#include "core/EventBus.h"
#include "core/EventPacket.h"
#include "infohub/infohub_sim.h"

using pandrel::test::GuideFixture;
using pandrel::test::ScriptedReply;

namespace {

// The same two strings set the default replies and select the requests that Queries() counts. If
// one stopped matching the path a fetcher asks for, its count would stay at 0 whatever the service
// did.
constexpr char kFriendsPath[] = "/orvix2app_friendrelevant_app";
constexpr char kRecentPath[] = "/orvix2app_recent_app";

// Handlers of each shape, recording what reached them.
struct Listener {
  // Each handler writes its shape and then one digit per argument, so OnTwo(true, false) leaves
  // "two:10" and OnOne(false) leaves "one:0".
  bool OnTwo(bool ok, bool changed) {
    heard.push_back(std::string("two:") + (ok ? "1" : "0") + (changed ? "1" : "0"));
    return true;
  }
  bool OnOne(bool ok) {
    heard.push_back(std::string("one:") + (ok ? "1" : "0"));
    return true;
  }
  bool OnNone() {
    heard.push_back("none");
    return true;
  }
  std::vector<std::string> heard;
};

// Each test begins logged out with both account queries answered by an empty list. Handlers added
// through m_handlers are taken off the bus when the test ends.
class GuideDataServiceTest : public GuideFixture {
 protected:
  void SetUp() override {
    GuideFixture::SetUp();
    // Start logged out: the fixture's login is not the service's business.
    sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
    // Work queued by the status change is finished here, before a test adds handlers or counts
    // requests.
    RunUntilIdle();
    m_server->SetDefault(kFriendsPath, ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[]}})"));
    m_server->SetDefault(kRecentPath, ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[]}})"));
  }
  void TearDown() override {
    // The listeners live in the test bodies and are already destroyed at this point. Their
    // handlers must leave the bus before the base teardown, or a late event would call into a dead
    // object.
    for (EventBus::HandlerId id : m_handlers) EventBus::RemoveHandlerById(id);
    GuideFixture::TearDown();
  }
  static CGuideScreenDataService* Service() { return Singlton<CGuideScreenDataService>::Instance(); }
  // The first run lets the status change be heard and requests start, the wait lets the HTTP work
  // end, and the second run delivers what that work posted back. The account is 0 only for the
  // logged-out status.
  void Login(DWORD status) {
    sim::infohub::SetLoginStatus(status, status == LOGIN_STATUS_NOTLOGIN ? 0 : kAccount);
    RunUntilIdle();
    (void)sim::oxhttp::WaitUntilIdle();
    RunUntilIdle();
  }
  // Friends' requests come first and recent ones second. Both counts run from the start of the
  // test and are not reset between logins.
  std::pair<size_t, size_t> Queries() {
    return {m_server->RequestsTo(kFriendsPath).size(), m_server->RequestsTo(kRecentPath).size()};
  }

  std::vector<EventBus::HandlerId> m_handlers;
};

TEST_F(GuideDataServiceTest, FriendsAndRecentAreFetchedAtEachChangeToLoggedIn) {
  (void)Service();
  RunUntilIdle();
  EXPECT_EQ(Queries(), std::make_pair(size_t{0}, size_t{0}));
  struct Row {
    DWORD status;
    size_t queries;  // of each kind, so far
  };
  // The counts are running totals. Logging in and offline add nothing, the first logged-in row
  // brings 1, going offline keeps it, and the second logged-in row brings 2.
  const std::vector<Row> rows = {
      {LOGIN_STATUS_LOGGINGIN, 0}, {LOGIN_STATUS_OFFLINE, 0},  {LOGIN_STATUS_LOGGEDIN, 1},
      {LOGIN_STATUS_OFFLINE, 1},   {LOGIN_STATUS_LOGGEDIN, 2}, {LOGIN_STATUS_LOGGINGIN, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    Login(row.status);
    // The test is for equality, not for at least: one query too many could never satisfy it, and
    // the wait would run out.
    ASSERT_TRUE(RunUntil([&] { return Queries().first == row.queries && Queries().second == row.queries; }, 10000));
  }
}

// The service's callbacks are called directly here, so no request is needed and each row tests
// only the step from callback to event.
TEST_F(GuideDataServiceTest, EachFinishedFetchFiresItsEvent) {
  Listener listener;
  m_handlers.push_back(AddEventHandler(kGuideEventCategory, &listener, &Listener::OnTwo));
  m_handlers.push_back(AddEventHandler(kGuideEventFriends, &listener, &Listener::OnOne));
  m_handlers.push_back(AddEventHandler(kGuideEventRecent, &listener, &Listener::OnOne));
  m_handlers.push_back(AddEventHandler(kGuideEventRecentChanged, &listener, &Listener::OnNone));
  m_handlers.push_back(AddEventHandler(kGuideEventRecommend, &listener, &Listener::OnOne));
  CGuideScreenDataService* service = Service();
  struct Row {
    const char* name;
    std::function<void()> act;
    const char* heard;
  };
  const std::vector<Row> rows = {
      {"category", [&] { service->OnCategoryAppUpdated(true, false); }, "two:10"},
      {"category changed", [&] { service->OnCategoryAppUpdated(true, true); }, "two:11"},
      {"friends", [&] { service->OnFriendRelevantAppUpdated(false); }, "one:0"},
      {"recent", [&] { service->OnRecentAppUpdated(true); }, "one:1"},
      {"recent changed", [&] { service->OnRecentAppChanged(); }, "none"},
      {"recommend", [&] { service->OnRecommendAppUpdated(true); }, "one:1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    listener.heard.clear();
    row.act();
    // The list is read straight after the call with no loop turn between, so the event has to
    // reach its handler within the callback. Comparing the whole list also rules out a second
    // event.
    EXPECT_EQ(listener.heard, std::vector<std::string>{row.heard});
  }
}

TEST_F(GuideDataServiceTest, AWronglyShapedPacketIsRefused) {
  Listener listener;
  m_handlers.push_back(AddEventHandler(kGuideEventCategory, &listener, &Listener::OnTwo));
  m_handlers.push_back(AddEventHandler(kGuideEventFriends, &listener, &Listener::OnOne));
  EventPacket one;
  ASSERT_TRUE(one.PackOne<bool>(true));
  EventPacket two;
  ASSERT_TRUE((two.PackTwo<bool, bool>(true, true)));
  // This packet has as many values as OnTwo takes, but they are ints. It shows that a matching
  // count is not enough and the types must agree too.
  EventPacket ints;
  ASSERT_TRUE(ints.PackTwoInts(1, 1));
  // The second bool adds 5 bytes, 14 against 9, so the two packets already differ in length.
  ASSERT_EQ(one.Size(), 9u);
  ASSERT_EQ(two.Size(), 14u);
  EventBus::Instance()->Fire(kGuideEventCategory, one.Data(), one.Size());
  EventBus::Instance()->Fire(kGuideEventCategory, ints.Data(), ints.Size());
  // An event without a packet must not reach a handler that expects arguments, since there would
  // be nothing to read them from.
  EventBus::Instance()->Fire(kGuideEventCategory, nullptr, 0);
  EventBus::Instance()->Fire(kGuideEventFriends, two.Data(), two.Size());
  EventBus::Instance()->Fire(kGuideEventFriends, nullptr, 0);
  EXPECT_TRUE(listener.heard.empty());
}

TEST_F(GuideDataServiceTest, AFetchFromTheServerEndsInItsEvent) {
  Listener listener;
  m_handlers.push_back(AddEventHandler(kGuideEventFriends, &listener, &Listener::OnOne));
  m_handlers.push_back(AddEventHandler(kGuideEventRecent, &listener, &Listener::OnOne));
  m_server->SetDefault(kFriendsPath,
                       ScriptedReply::Json(R"({"retcode":0,"result":{"ls":[{"appid":200002000,"usecount":3}]}})"));
  // One query succeeds and the other fails on purpose: a failed fetch must still fire its event,
  // carrying false.
  m_server->SetDefault(kRecentPath, ScriptedReply::Status(500));
  (void)Service();
  Login(LOGIN_STATUS_LOGGEDIN);
  ASSERT_TRUE(RunUntil([&] { return listener.heard.size() == 2; }, 10000));
  // The two replies may finish in either order. Sorting puts "one:0" before "one:1", so the
  // comparison does not depend on it.
  std::sort(listener.heard.begin(), listener.heard.end());
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"one:0", "one:1"}));
  std::vector<FriendAppRecord> friends;
  ASSERT_TRUE(Service()->GetFriendRelevantApps(friends));
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].useCount, 3u);
  EXPECT_TRUE(Service()->IsFriendRelevantLoaded());
}

TEST_F(GuideDataServiceTest, GettersAnswerFalseAndLeaveTheOutListAlone) {
  CGuideScreenDataService* service = Service();
  // The lists start with contents so that a getter which cleared or overwrote them before
  // answering false would be noticed.
  std::vector<uint32_t> ids = {1, 2};
  std::vector<FriendAppRecord> friends = {{5, 6}};
  std::vector<CategoryAppRecord> apps = {{7, CZRStringW(u"x")}};
  EXPECT_FALSE(service->GetRecentApps(ids));
  EXPECT_FALSE(service->GetRecommendApps(ids));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
  EXPECT_FALSE(service->GetFriendRelevantApps(friends));
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].appId, 5u);
  EXPECT_FALSE(service->GetCategoryApps(CZRStringW(u"玩游戏"), apps));
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].appId, 7u);
  EXPECT_FALSE(service->IsFriendRelevantLoaded());

  // Without its fetchers every operation is a quiet no.
  service->Uninit();
  EXPECT_FALSE(service->UpdateRecommendApp(24));
  EXPECT_FALSE(service->GetRecentApps(ids));
  service->BeginUpdateCategory();
  // This call answers true even though nothing is sent, while UpdateRecommendApp above answers
  // false. Its result therefore does not tell a caller that a query went out.
  EXPECT_TRUE(service->BeginUpdateFriendUsingAndRecent());
  // Uninit must also have withdrawn the service's login callback, or a later login would still
  // call into it.
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 0u);
  EXPECT_EQ(m_server->RequestCount(), 0u);
}

TEST_F(GuideDataServiceTest, WithoutTheHttpLibraryNoEventFollows) {
  RemoveBinFile("OXHttp.dll");
  // Deleting the file is not enough while a loaded copy is in use. Unloading makes the next
  // request look for the library again and find none.
  OXHttp::Unload();
  Listener listener;
  for (uint32_t id : {kGuideEventCategory, kGuideEventFriends, kGuideEventRecent, kGuideEventRecommend}) {
    // The category event carries two bools. With OnOne its packet would be refused for its shape,
    // and the empty list at the end would prove nothing.
    if (id == kGuideEventCategory) {
      m_handlers.push_back(AddEventHandler(id, &listener, &Listener::OnTwo));
    } else {
      m_handlers.push_back(AddEventHandler(id, &listener, &Listener::OnOne));
    }
  }
  Service()->BeginUpdateCategory();
  Login(LOGIN_STATUS_LOGGEDIN);
  EXPECT_FALSE(Service()->UpdateRecommendApp(24));
  // The time passed here gives a delayed event the chance to show up before the list is checked.
  AdvanceAndRun(1000);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(m_server->RequestCount(), 0u);
}

}  // namespace
