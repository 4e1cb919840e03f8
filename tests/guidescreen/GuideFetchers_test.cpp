// The three account queries against the loopback server: what each reply
// leaves in its list and reports, the request they send, and what happens
// when a request cannot start or its fetcher goes first.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "GuideTestSupport.h"
#include "guidescreen/FriendRelevantApp.h"
#include "guidescreen/RecentApp.h"
#include "guidescreen/RecommendApp.h"
#include "infohub/infohub_sim.h"

using pandrel::test::GuideFixture;
using pandrel::test::RecordingSink;
using pandrel::test::ScriptedReply;

namespace {

constexpr char kFriendsPath[] = "/orvix2app_friendrelevant_app";
constexpr char kRecentPath[] = "/orvix2app_recent_app";
constexpr char kRecommendPath[] = "/orvix2app_commend_rand";

// One fetcher under a common face: start, what it holds, its path.
struct Kind {
  const char* name;
  const char* path;
  // The member that a list element needs besides "appid" (none for
  // recommendations).
  const char* second;
};
// Start and Held tell these three objects apart by address, not by name. A copy of kFriends or
// kRecent would match neither test and be treated as the recommendation query.
const Kind kFriends{"friends", kFriendsPath, "usecount"};
const Kind kRecent{"recent", kRecentPath, "time"};
const Kind kRecommend{"recommend", kRecommendPath, nullptr};

class GuideFetchersTest : public GuideFixture {
 protected:
  // Returns the fetcher's own answer, which says whether the query could start. The 24 is the
  // count that the recommendation request must later carry.
  bool Start(const Kind& kind) {
    if (&kind == &kFriends) return m_friends.UpdateFriendRelevantApp(&m_sink);
    if (&kind == &kRecent) return m_recent.UpdateRecentApp(&m_sink);
    return m_recommend.UpdateRecommendApp(&m_sink, 24);
  }
  // Brings the three lists down to plain ids for comparison. An empty result can mean either an
  // empty list or a getter that answered false.
  std::vector<uint32_t> Held(const Kind& kind) {
    std::vector<uint32_t> ids;
    if (&kind == &kFriends) {
      std::vector<FriendAppRecord> records;
      if (m_friends.GetApps(records)) {
        for (const auto& r : records) ids.push_back(r.appId);
      }
    } else if (&kind == &kRecent) {
      (void)m_recent.GetApps(ids);
    } else {
      (void)m_recommend.GetApps(ids);
    }
    return ids;
  }
  // Sends one query and waits for its sink call.
  std::string Fetch(const Kind& kind, ScriptedReply reply) {
    // The reply is queued before the query starts, so it is ready when the request arrives.
    m_server->Enqueue(kind.path, std::move(reply));
    // The sink keeps calls from earlier fetches. The wait therefore looks for growth past this
    // count, not for a list that is merely filled.
    const size_t before = m_sink.calls.size();
    EXPECT_TRUE(Start(kind));
    // This helper returns a string, so it has to use EXPECT: a failed ASSERT returns without a
    // value and does not compile here. The next line guards against reading the last entry of an
    // empty list.
    EXPECT_TRUE(RunUntil([&] { return m_sink.calls.size() > before; }, 10000));
    return m_sink.calls.empty() ? std::string() : m_sink.calls.back();
  }

  // Members are destroyed in reverse order, so the sink declared first outlives the fetchers that
  // were given its address.
  RecordingSink m_sink;
  FriendRelevantApp m_friends;
  RecentApp m_recent;
  RecommendApp m_recommend;
};

// An element of kind's list with an id and its second member.
std::string Element(const Kind& kind, const std::string& id, bool withSecond = true) {
  // The id is pasted in as raw JSON text. That lets a caller pass "-5" or an id with its own
  // quotes to produce a negative or a string value. A plain friends' element reads
  // {"appid":200002000,"usecount":3}.
  std::string text = "{\"appid\":" + id;
  if (kind.second && withSecond) text += std::string(",\"") + kind.second + "\":3";
  return text + "}";
}

// A reply around a list text, with the error code the kind expects.
std::string Reply(const Kind& kind, const std::string& list) {
  // Recommendations hold their list at the top level, while the other two wrap it in "result"
  // beside a "retcode" of 0.
  if (!kind.second) return "{\"ls\":" + list + "}";
  return "{\"retcode\":0,\"result\":{\"ls\":" + list + "}}";
}

// The rows run one after another on the same fetchers, so each list is inherited from the row
// before. A failing row that expects no ids thus shows that a bad body with status 200 also drops
// the ids held until then.
TEST_F(GuideFetchersTest, RepliesOfEachQuery) {
  struct Row {
    const Kind* kind;
    const char* name;
    std::string body;
    bool ok;
    std::vector<uint32_t> ids;
  };
  std::vector<Row> rows;
  for (const Kind* kind : {&kFriends, &kRecent, &kRecommend}) {
    const Kind& k = *kind;
    const std::string two = "[" + Element(k, "200002000") + "," + Element(k, "899999999") + "]";
    rows.push_back({kind, "two apps", Reply(k, two), true, {200002000, 899999999}});
    rows.push_back({kind, "not json", "<html>busy</html>", false, {}});
    rows.push_back({kind, "list missing", k.second ? R"({"retcode":0,"result":{}})" : R"({"ec":0})", false, {}});
    rows.push_back({kind, "list not an array", Reply(k, R"({"appid":200002000})"), false, {}});
    // Of the six ids only the last is kept: 0 and -5 are too low, 4294967295 is 0xFFFFFFFF and one
    // too high, 99999999999 does not fit in 32 bits, and the fifth is a string. Bad elements are
    // skipped one by one and the reply still counts as good.
    rows.push_back({kind,
                    "ids outside 1..0xFFFFFFFE skipped",
                    Reply(k, "[" + Element(k, "0") + "," + Element(k, "-5") + "," + Element(k, "4294967295") + "," +
                                 Element(k, "99999999999") + "," + Element(k, "\"200002001\"") + "," +
                                 Element(k, "200002002") + "]"),
                    true,
                    {200002002}});
    if (k.second) {
      rows.push_back({kind,
                      "element without its second member skipped",
                      Reply(k, "[" + Element(k, "200002000") + "," + Element(k, "899999999", false) + "]"),
                      true,
                      {200002000}});
      // The list in this row and the next is well formed, so only the error code can make the
      // reply fail.
      rows.push_back({kind, "retcode missing", "{\"result\":{\"ls\":" + two + "}}", false, {}});
      rows.push_back({kind, "retcode non-zero", "{\"retcode\":-1,\"result\":{\"ls\":" + two + "}}", false, {}});
      rows.push_back({kind, "result missing", R"({"retcode":0,"ls":[]})", false, {}});
    } else {
      // Unlike "retcode", "ec" may be absent. Only a value other than zero turns the reply down.
      rows.push_back({kind, "ec missing", "{\"ls\":" + two + "}", true, {200002000, 899999999}});
      rows.push_back({kind, "ec zero", "{\"ec\":0,\"ls\":" + two + "}", true, {200002000, 899999999}});
      rows.push_back({kind, "ec non-zero", "{\"ec\":3,\"ls\":" + two + "}", false, {}});
      rows.push_back(
          {kind, "element without appid skipped", R"({"ls":[{"id":1},{"appid":200002000}]})", true, {200002000}});
    }
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.kind->name) + ": " + row.name);
    const std::string call = Fetch(*row.kind, ScriptedReply::Json(row.body));
    EXPECT_EQ(call, std::string(row.kind->name) + (row.ok ? ":1" : ":0"));
    EXPECT_EQ(Held(*row.kind), row.ids);
  }
  EXPECT_TRUE(m_friends.IsLoaded());
}

TEST_F(GuideFetchersTest, AStatusOtherThan200KeepsTheListAndReportsFalse) {
  for (const Kind* kind : {&kFriends, &kRecent, &kRecommend}) {
    SCOPED_TRACE(kind->name);
    ASSERT_EQ(Fetch(*kind, ScriptedReply::Json(Reply(*kind, "[" + Element(*kind, "200002005") + "]"))),
              std::string(kind->name) + ":1");
    // The earlier good reply left one id, and it must still be there after the 503. A bad body
    // under status 200 behaves differently and empties the list.
    EXPECT_EQ(Fetch(*kind, ScriptedReply::Status(503)), std::string(kind->name) + ":0");
    EXPECT_EQ(Held(*kind), std::vector<uint32_t>{200002005});
  }
}

// The flag means that an answer has come, not that it was good: even a 500 turns it on. Whether a
// list is there has to be asked of the getter.
TEST_F(GuideFetchersTest, TheFriendsFlagTurnsOnWithAnyReply) {
  EXPECT_FALSE(m_friends.IsLoaded());
  EXPECT_EQ(Fetch(kFriends, ScriptedReply::Status(500)), "friends:0");
  EXPECT_TRUE(m_friends.IsLoaded());
}

TEST_F(GuideFetchersTest, EachQueryCarriesAccountTicketCountAndReferer) {
  // A zero byte, a byte below 16 and one above.
  sim::infohub::SetWebTicket({0x00, 0x0f, 0xab, 0x10});
  for (const Kind* kind : {&kFriends, &kRecent, &kRecommend}) {
    (void)Fetch(*kind, ScriptedReply::Json(Reply(*kind, "[]")));
  }
  struct Row {
    const char* path;
    std::vector<std::pair<std::string, std::string>> params;
  };
  const std::vector<Row> rows = {
      {kFriendsPath, {{"count", "8"}, {"tem", "1"}}},
      {kRecentPath, {{"count", "7"}, {"tem", "1"}}},
      {kRecommendPath, {{"count", "24"}, {"source", "2"}, {"page", "0"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const auto requests = m_server->RequestsTo(row.path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Param("uin"), "10001");
    // Each ticket byte becomes two lowercase hex digits, so 00 0f ab 10 gives "000fab10". Without
    // the leading zeros it would be "0fab10", which no longer shows where one byte ends.
    EXPECT_EQ(requests[0].Param("clientkey"), "000fab10");
    EXPECT_EQ(requests[0].Param("keyindex"), "18");
    for (const auto& [name, value] : row.params) EXPECT_EQ(requests[0].Param(name), value) << name;
    EXPECT_EQ(requests[0].Header("referer"), "https://www.cgi.test");
  }
  // Neither the key nor the query reaches the log.
  EXPECT_FALSE(pandrel::test::LogHas(u"000fab10"));
  EXPECT_FALSE(pandrel::test::LogHas(u"clientkey"));
}

TEST_F(GuideFetchersTest, WithoutATicketTheKeyIsEmpty) {
  sim::infohub::SetWebTicket({});
  (void)Fetch(kFriends, ScriptedReply::Json(Reply(kFriends, "[]")));
  const auto requests = m_server->RequestsTo(kFriendsPath);
  ASSERT_EQ(requests.size(), 1u);
  // The raw target is searched because it shows that the parameter is present, has no value and is
  // followed by another one. A missing ticket does not stop the query.
  EXPECT_NE(requests[0].target.find("clientkey=&"), std::string::npos);
}

// The login host is pointed at a second server with a plain http address. Each query must be
// refused at the call itself, with neither a request nor a sink call following.
TEST_F(GuideFetchersTest, APlainHttpHostGetsNoQuery) {
  pandrel::test::LoopbackServer plain;
  const std::string base = plain.BaseUrl();
  // Copying char by char into UTF-16 is enough because the address is plain ASCII.
  sim::sharedkit::SetString(GuideWeb::kLoginCgiHostKey, std::u16string(base.begin(), base.end()));
  EXPECT_FALSE(m_friends.UpdateFriendRelevantApp(&m_sink));
  EXPECT_FALSE(m_recent.UpdateRecentApp(&m_sink));
  EXPECT_FALSE(m_recommend.UpdateRecommendApp(&m_sink, 24));
  RunUntilIdle();
  EXPECT_EQ(plain.RequestCount(), 0u);
  EXPECT_TRUE(m_sink.calls.empty());
}

TEST_F(GuideFetchersTest, ANullSinkSendsNothing) {
  EXPECT_FALSE(m_friends.UpdateFriendRelevantApp(nullptr));
  EXPECT_FALSE(m_recent.UpdateRecentApp(nullptr));
  EXPECT_FALSE(m_recommend.UpdateRecommendApp(nullptr, 24));
  EXPECT_EQ(m_server->RequestCount(), 0u);
}

// When the library is missing, the false return is the only sign a caller gets. The sink is not
// called as well, so nobody should wait for it after a false.
TEST_F(GuideFetchersTest, WithoutTheHttpLibraryNothingIsSentOrReported) {
  RemoveBinFile("OXHttp.dll");
  OXHttp::Unload();
  for (const Kind* kind : {&kFriends, &kRecent, &kRecommend}) {
    SCOPED_TRACE(kind->name);
    EXPECT_FALSE(Start(*kind));
  }
  AdvanceAndRun(1000);
  EXPECT_EQ(m_server->RequestCount(), 0u);
  EXPECT_TRUE(m_sink.calls.empty());
}

TEST_F(GuideFetchersTest, RequestsStillOutAreCancelledWithTheirFetcher) {
  // The sink stands outside the block so that it is still alive for a late reply, while the
  // fetchers inside are destroyed at the closing brace.
  RecordingSink sink;
  {
    FriendRelevantApp friends;
    RecentApp recent;
    RecommendApp recommend;
    ScriptedReply held = ScriptedReply::Json(Reply(kFriends, "[]"));
    // Held replies keep the requests open on the server until ReleaseHeld, so the fetchers are
    // certain to go while their queries are still out.
    held.hold = true;
    m_server->SetDefault(kFriendsPath, held);
    m_server->SetDefault(kRecentPath, held);
    m_server->SetDefault(kRecommendPath, held);
    // A second query of a kind while the first is out: both are kept.
    ASSERT_TRUE(friends.UpdateFriendRelevantApp(&sink));
    ASSERT_TRUE(friends.UpdateFriendRelevantApp(&sink));
    ASSERT_TRUE(recent.UpdateRecentApp(&sink));
    ASSERT_TRUE(recommend.UpdateRecommendApp(&sink, 24));
    EXPECT_EQ(friends.OutstandingRequests(), 2u);
    EXPECT_EQ(recommend.OutstandingRequests(), 1u);
    // Two friends' queries, one recent and one recommendation make 4. Waiting for all of them
    // proves that the requests had reached the server and were not dropped before being sent.
    ASSERT_TRUE(RunUntil([&] { return m_server->HeldCount() == 4; }, 10000));
  }
  // Checked before the replies are released: destroying the fetchers must itself have ended the
  // four requests.
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
  // The answers now come too late. Running the loop afterwards shows that none of them finds its
  // way to the sink.
  m_server->ReleaseHeld();
  (void)sim::oxhttp::WaitUntilIdle();
  AdvanceAndRun(100);
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
