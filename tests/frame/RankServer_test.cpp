// The rank client against the loopback server: the URL it builds from the
// bundle template, the reply it reads, one request at a time.
#include "frame/RankServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "HttpClientTestSupport.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;
using pandrel::test::LogHas;
using pandrel::test::LoopbackServer;
using pandrel::test::PointStringAt;
using pandrel::test::ScriptedReply;

namespace {

// Runs RankServer against a loopback HTTP server and checks the request it sends and how it reads
// the reply. A test points the URL template at the server, queues replies and calls Request; the
// reply comes back through the message loop to OnRank, which stores it in g_answer. The client is
// a singleton that holds one request at a time, so its pending state carries over within a test.
// Several tests have the server hold a reply, to act while a request is surely under way.
struct Answer {
  int calls = 0;
  int level = 0;
  int record = 0;
  int left = 0;
  void* user = nullptr;
};
Answer g_answer;

// Counts the calls as well as keeping the values, so a second or late answer shows even if its
// numbers are the same.
void OnRank(int level, int record, int left, void* user) {
  ++g_answer.calls;
  g_answer.level = level;
  g_answer.record = record;
  g_answer.left = left;
  g_answer.user = user;
}

// Searches the formatted narrow text of each record, where LogHas looks at the wide text. It
// serves the checks that something was not logged.
bool LogMentions(const std::string& text) {
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.formatted.find(text) != std::string::npos) return true;
  }
  return false;
}

class RankServerTest : public pandrel::test::HttpClientFixture {
 protected:
  void SetUp() override {
    g_answer = {};
    HttpClientFixture::SetUp();
  }
  static RankServer* Client() { return Singlton<RankServer>::Instance(); }
  // The number is the total since the test began, not the answers still to come: a second wait
  // passes 2. Running the loop once more afterwards lets an unwanted extra answer arrive before
  // the count is compared.
  bool WaitForAnswer(int calls = 1) {
    bool done = RunUntil([&] { return g_answer.calls >= calls; }, 10000);
    RunUntilIdle();
    return done;
  }
};

TEST_F(RankServerTest, RepliesAreReadIntoLevelRecordAndLeft) {
  struct Row {
    const char* name;
    ScriptedReply reply;
    int level, record, left;
    const char16_t* logged;
  };
  // A reply is taken whole or not at all: one bad field makes all three values -1. Fields are
  // checked in the order level, record, left, so a reply with several faults logs the first. Level
  // may be 0 to 1000. Record and left must also add up to no more than an int holds: 2147483646 +
  // 1 just fits, 2147483647 + 1 does not.
  const std::vector<Row> rows = {
      {"full", ScriptedReply::Json(R"({"result":{"record":120,"level":3,"left":80}})"), 3, 120, 80, nullptr},
      {"level zero is a level", ScriptedReply::Json(R"({"result":{"record":0,"level":0,"left":10}})"), 0, 0, 10,
       nullptr},
      {"largest values", ScriptedReply::Json(R"({"result":{"record":2147483646,"level":1000,"left":1}})"), 1000,
       2147483646, 1, nullptr},
      {"level only", ScriptedReply::Json(R"({"result":{"level":5}})"), -1, -1, -1, u"lacks \"record\""},
      {"empty result", ScriptedReply::Json(R"({"result":{}})"), -1, -1, -1, u"lacks \"level\""},
      {"mistyped values", ScriptedReply::Json(R"({"result":{"level":"abc","record":null,"left":[1]}})"), -1, -1, -1,
       u"\"level\" is not an integer"},
      {"null record", ScriptedReply::Json(R"({"result":{"level":1,"record":null,"left":1}})"), -1, -1, -1,
       u"\"record\" is not an integer"},
      {"a number with a fraction", ScriptedReply::Json(R"({"result":{"level":3.5,"record":1,"left":1}})"), -1, -1, -1,
       u"\"level\" is not an integer"},
      {"a number as text", ScriptedReply::Json(R"({"result":{"level":"3","record":1,"left":1}})"), -1, -1, -1,
       u"\"level\" is not an integer"},
      {"level beyond an int", ScriptedReply::Json(R"({"result":{"level":99999999999,"record":1,"left":1}})"), -1, -1,
       -1, u"\"level\" is out of range"},
      {"level beyond the highest", ScriptedReply::Json(R"({"result":{"level":1001,"record":1,"left":1}})"), -1, -1,
       -1, u"\"level\" is out of range"},
      {"beyond 64 bits", ScriptedReply::Json(R"({"result":{"level":1,"record":99999999999999999999,"left":1}})"), -1,
       -1, -1, u"\"record\" is out of range"},
      {"negative record", ScriptedReply::Json(R"({"result":{"level":3,"record":-5,"left":80}})"), -1, -1, -1,
       u"\"record\" is out of range"},
      {"negative left", ScriptedReply::Json(R"({"result":{"level":3,"record":5,"left":-1}})"), -1, -1, -1,
       u"\"left\" is out of range"},
      {"record and left past an int together",
       ScriptedReply::Json(R"({"result":{"level":3,"record":2147483647,"left":1}})"), -1, -1, -1,
       u"out of range together"},
      {"no result", ScriptedReply::Json(R"({"retcode":1})"), -1, -1, -1, u"Json中没有result对象"},
      {"result not an object", ScriptedReply::Json(R"({"result":7})"), -1, -1, -1, u"Json中没有result对象"},
      {"not JSON", ScriptedReply::Json("abc"), -1, -1, -1, u"Json的返回值不正常"},
      {"empty body", ScriptedReply::Json(""), -1, -1, -1, u"Json的返回值不正常"},
      {"status 404", ScriptedReply::Status(404), -1, -1, -1, u"Json下载不等于200"},
  };
  LoopbackServer server;
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank?uin=$UIN$");
  int user = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sim::sharedkit::ClearLog();
    server.Enqueue("/rank", row.reply);
    // The same client serves all rows, so the count keeps growing and each row must add exactly
    // one answer.
    const int before = g_answer.calls;
    ASSERT_TRUE(Client()->Request(OnRank, &user));
    ASSERT_TRUE(WaitForAnswer(before + 1));
    EXPECT_EQ(g_answer.calls, before + 1);
    EXPECT_EQ(g_answer.level, row.level);
    EXPECT_EQ(g_answer.record, row.record);
    EXPECT_EQ(g_answer.left, row.left);
    // The user pointer comes back with failed replies too, so a caller can tell which request has
    // failed.
    EXPECT_EQ(g_answer.user, &user);
    // Any outcome, good or bad, must end the pending state, or the next row's request would be
    // refused.
    EXPECT_FALSE(Client()->IsPending());
    if (row.logged) {
      EXPECT_TRUE(LogHas(row.logged));
    }
  }
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
}

TEST_F(RankServerTest, TheUrlCarriesAccountAndTicketButTheLogNeverDoes) {
  // A zero byte and a byte below 0x10 each keep both digits.
  sim::infohub::SetWebTicket({0x00, 0x0a, 0xff, 0x10, 0x7c});
  sim::sharedkit::SetString(u"platform:ORVIXGRADE_URL_REFERER", u"https://grade.example/page");
  LoopbackServer server;
  server.Enqueue("/rank", ScriptedReply::Json(R"({"result":{"level":1,"record":0,"left":1}})"));
  // The account placeholder stands here twice to show that each occurrence is replaced and not
  // just the first.
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank?uin=$UIN$&key=$KEY$&again=$UIN$");
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  ASSERT_TRUE(WaitForAnswer());

  const auto requests = server.RequestsTo("/rank");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].Param("uin"), "10001");
  EXPECT_EQ(requests[0].Param("again"), "10001");
  // The ticket's five bytes in order, 00 0a ff 10 7c; dropping leading zeros would give a shorter
  // and wrong key.
  EXPECT_EQ(requests[0].Param("key"), "000aff107c");
  EXPECT_EQ(requests[0].Header("referer"), "https://grade.example/page");
  // Both the key itself and the name of its parameter are looked for, so logging the finished URL
  // would fail here even if the key were cut short.
  EXPECT_FALSE(LogMentions("000aff107c"));
  EXPECT_FALSE(LogMentions("key="));
}

TEST_F(RankServerTest, WithoutATicketTheKeyIsEmpty) {
  EXPECT_EQ(RankServer::GetTicketHex(), "");
  LoopbackServer server;
  server.Enqueue("/rank", ScriptedReply::Json(R"({"result":{"level":2,"record":0,"left":1}})"));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank?uin=$UIN$&key=$KEY$");
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  ASSERT_TRUE(WaitForAnswer());
  const auto requests = server.RequestsTo("/rank");
  ASSERT_EQ(requests.size(), 1u);
  // The placeholder is replaced by nothing and the request still goes out; a missing ticket is no
  // reason to refuse it.
  EXPECT_EQ(requests[0].target, "/rank?uin=10001&key=");
  EXPECT_EQ(g_answer.level, 2);
}

TEST_F(RankServerTest, BytesToHexGivesTwoLowerCaseDigitsPerByte) {
  const uint8_t bytes[] = {0x00, 0x01, 0x0f, 0x10, 0xab, 0xff};
  EXPECT_EQ(RankServer::BytesToHex(sizeof bytes, bytes), "00010f10abff");
  EXPECT_EQ(RankServer::BytesToHex(0, bytes), "");
  // A null pointer gives an empty string whatever length is passed with it.
  EXPECT_EQ(RankServer::BytesToHex(3, nullptr), "");
}

TEST_F(RankServerTest, ASecondRequestIsRefusedUntilTheFirstEnds) {
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::Json(R"({"result":{"level":4,"record":1,"left":2}})");
  held.hold = true;
  server.Enqueue("/rank", held);
  server.Enqueue("/rank", ScriptedReply::Json(R"({"result":{"level":6,"record":0,"left":1}})"));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank");
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  // Waiting until the server holds the reply makes sure that the first request is really under way
  // when the second is tried.
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 1; }, 10000));
  EXPECT_TRUE(Client()->IsPending());
  // The refusal is told by the return value alone; no answer follows, which the later counts of
  // one and two confirm.
  EXPECT_FALSE(Client()->Request(OnRank, nullptr));
  server.ReleaseHeld();
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_EQ(g_answer.level, 4);
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  ASSERT_TRUE(WaitForAnswer(2));
  EXPECT_EQ(g_answer.level, 6);
  // Two requests for three calls: the refused one never reached the server.
  EXPECT_EQ(server.RequestsTo("/rank").size(), 2u);
}

TEST_F(RankServerTest, ARequestWithoutAnAnswerIsGivenUpAfterAMinute) {
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::Json(R"({"result":{"level":4,"record":0,"left":1}})");
  held.hold = true;
  server.Enqueue("/rank", held);
  server.Enqueue("/rank", ScriptedReply::Json(R"({"result":{"level":8,"record":0,"left":1}})"));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank");
  int first = 0;
  int second = 0;
  ASSERT_TRUE(Client()->Request(OnRank, &first));
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 1; }, 10000));
  // One millisecond short of the limit the old request still blocks. The next step reaches
  // kStaleMs exactly, and that is enough to give it up.
  AdvanceAndRun(RankServer::kStaleMs - 1);
  EXPECT_FALSE(Client()->Request(OnRank, &second));
  AdvanceAndRun(1);
  ASSERT_TRUE(Client()->Request(OnRank, &second));
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_EQ(g_answer.level, 8);
  // The two requests pass different user pointers, so this shows that the answer belongs to the
  // second.
  EXPECT_EQ(g_answer.user, &second);
  // The late answer of the first request reaches nobody.
  server.ReleaseHeld();
  // The network side has to finish first, and then the loop has to run whatever it posted. Only
  // then does a count of one prove that the late answer was dropped.
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle());
  RunUntilIdle();
  EXPECT_EQ(g_answer.calls, 1);
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
}

TEST_F(RankServerTest, ARequestThatNeverStartedDoesNotBlockTheNextOne) {
  LoopbackServer server;
  server.Enqueue("/rank", ScriptedReply::Json(R"({"result":{"level":9,"record":0,"left":1}})"));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank");
  // The fixture has unloaded the library, so with the file gone it cannot be loaded and the
  // request fails at its start. False comes back, nothing stays pending and the callback is not
  // called.
  RemoveBinFile("OXHttp.dll");
  EXPECT_FALSE(Client()->Request(OnRank, nullptr));
  EXPECT_FALSE(Client()->IsPending());
  RunUntilIdle();
  EXPECT_EQ(g_answer.calls, 0);

  // The library back in place: the next request goes out.
  fs::create_symlink(pandrel::test::BuildBinDir() / "OXHttp.dll", HostPath(u"C:\\Orvix\\1.0.0\\bin") / "OXHttp.dll");
  OXHttp::oxHttpStartup();
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_EQ(g_answer.level, 9);
}

TEST_F(RankServerTest, WithoutATemplateNothingIsSentOrKeptPending) {
  // No template string is set in this test, so there is no URL to build and the request fails
  // before anything is sent.
  EXPECT_FALSE(Client()->Request(OnRank, nullptr));
  EXPECT_FALSE(Client()->IsPending());
  EXPECT_FALSE(Client()->Request(nullptr, nullptr));
}

TEST_F(RankServerTest, OverHttpsTheServersCertificateIsChecked) {
  sim::infohub::SetWebTicket({0x12, 0x34});
  LoopbackServer server(LoopbackServer::Scheme::Https);
  // A default reply is not used up, so it serves however many requests get through.
  server.SetDefault("/rank", ScriptedReply::Json(R"({"result":{"level":7,"record":70,"left":30}})"));
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank?key=$KEY$");

  // An authority nobody trusts: the ticket never reaches the server.
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  // The request did start, so Request gives true and the refused certificate arrives later as an
  // answer of -1.
  ASSERT_TRUE(WaitForAnswer());
  EXPECT_EQ(g_answer.level, -1);
  EXPECT_EQ(server.RequestCount(), 0u);

  // The same server and the same client now succeed; the authority is all that has changed.
  sim::oxhttp::SetTrustedCaFile(server.CaFile());
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  ASSERT_TRUE(WaitForAnswer(2));
  EXPECT_EQ(g_answer.level, 7);
  EXPECT_EQ(g_answer.record, 70);
  EXPECT_EQ(g_answer.left, 30);
  ASSERT_EQ(server.RequestsTo("/rank").size(), 1u);
  EXPECT_EQ(server.RequestsTo("/rank")[0].Param("key"), "1234");
}

TEST_F(RankServerTest, AClientDestroyedWhileARequestRunsHearsNothingMore) {
  LoopbackServer server;
  ScriptedReply held = ScriptedReply::Json(R"({"result":{"level":4,"record":0,"left":1}})");
  held.hold = true;
  server.Enqueue("/rank", held);
  PointStringAt(u"platform:OD_ORVIXGRADE", server, "/rank");
  ASSERT_TRUE(Client()->Request(OnRank, nullptr));
  ASSERT_TRUE(RunUntil([&] { return server.HeldCount() == 1; }, 10000));
  // Destroys the client while the server still holds its reply, so the request outlives the object
  // that started it.
  SingletonRegistry::Shutdown();
  server.ReleaseHeld();
  // The reply is released and given every chance to arrive before the count is read; otherwise
  // zero would prove nothing.
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle());
  RunUntilIdle();
  EXPECT_EQ(g_answer.calls, 0);
}

}  // namespace
