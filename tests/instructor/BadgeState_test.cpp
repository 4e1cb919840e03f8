// The badge web client against the HTTPS loopback server: what each reply
// reports, the addresses it fills, and when nothing is sent at all.
#include "instructor/BadgeState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "frame/HttpClientTestSupport.h"
#include "infohub/infohub_sim.h"
#include "instructor/BadgeReply.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"

using pandrel::test::HttpClientFixture;
using pandrel::test::LogHas;
using pandrel::test::LoopbackServer;
using pandrel::test::ScriptedReply;

namespace {

// Points a BadgeState client at a local HTTPS server and records what it reports. SetUp stores
// address templates with $UIN$, $KEY$ and $HASH$ marks, which the client fills from the account
// and the web ticket. A test queues a scripted reply for a path, starts the request and runs the
// loop until RecordingCallback has been called. The reply must be queued before the request is
// made. The parser and the digest are also tested directly, without a server.
constexpr char kStatePath[] = "/badge/state";
constexpr char kFinishPath[] = "/badge/finish";
// Has bytes below 0x10, so a conversion that drops a leading zero gives a different text, and
// bytes above 0x7f, where sign extension would show.
const std::vector<uint8_t> kTicket = {0x00, 0x0f, 0xa5, 0xff, 0x10};
constexpr char kTicketHex[] = "000fa5ff10";

struct RecordingCallback : ICheckBadgeStateCallback {
  void OnBadgeState(int32_t state) override { states.push_back(state); }
  void OnTextAnswer(const char*) override { ++others; }
  void OnFinishState(uint8_t state) override { finishes.push_back(state); }
  void OnBoolAnswer(uint8_t) override { ++others; }
  void OnSecondBoolAnswer(uint8_t) override { ++others; }
  std::vector<int32_t> states;
  std::vector<int> finishes;
  // Counts the answers that a state request must not cause.
  int others = 0;
};

class BadgeStateTest : public HttpClientFixture {
 protected:
  void SetUp() override {
    HttpClientFixture::SetUp();
    // The server comes first because its certificate file and base address are needed by the lines
    // below.
    m_server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::Https);
    sim::oxhttp::SetTrustedCaFile(m_server->CaFile());
    sim::infohub::SetWebTicket(kTicket);
    const std::string base = m_server->BaseUrl();
    SetTemplate(BadgeState::kStateUrlKey, base + kStatePath + "?uin=$UIN$&key=$KEY$");
    SetTemplate(BadgeState::kFinishUrlKey, base + kFinishPath + "?uin=$UIN$&key=$KEY$&hash=$HASH$");
    SetTemplate(BadgeState::kBadgeUrlKey, "https://badge.test/get?uin=$UIN$&key=$KEY$");
    SetTemplate(BadgeState::kFinishHashKey, "finish_$UIN$_guide");
    SetTemplate(BadgeState::kRefererKey, "https://www.badge.test/");
    m_client.SetCallback(&m_callback);
  }
  void TearDown() override {
    // The callback is taken away and open requests are cancelled before the server goes, so
    // nothing is reported while the fixture is being taken apart.
    m_client.SetCallback(nullptr);
    m_client.CancelAll();
    HttpClientFixture::TearDown();
    m_server.reset();
  }
  static void SetTemplate(LPCWSTR key, const std::string& text) {
    // Widens the text one char at a time, which is right for ASCII only.
    sim::sharedkit::SetString(std::u16string(u"platform:") + key, std::u16string(text.begin(), text.end()));
  }
  int32_t AskState(ScriptedReply reply) {
    m_server->Enqueue(kStatePath, std::move(reply));
    // Earlier states stay in the list, so a new answer is recognised by the list growing, not by
    // it being non-empty.
    const size_t before = m_callback.states.size();
    m_client.RequestBadgeState();
    EXPECT_TRUE(RunUntil([&] { return m_callback.states.size() > before; }, 10000));
    // -100 stands for no answer at all; no row expects it, so it cannot be mistaken for the -1 of
    // a bad reply.
    return m_callback.states.empty() ? -100 : m_callback.states.back();
  }

  std::unique_ptr<LoopbackServer> m_server;
  RecordingCallback m_callback;
  BadgeState m_client;
};

TEST_F(BadgeStateTest, RepliesGiveTheirState) {
  struct Row {
    const char* name;
    ScriptedReply reply;
    int32_t state;
  };
  // A state counts only with retcode 0, and is then passed on without a range check, as the 7
  // shows. Anything unreadable becomes -1, including the truncated row, which lacks one closing
  // brace. In the last row the status is 500 but the body is good, and the state 1 still comes
  // through: the body decides, not the HTTP status.
  const std::vector<Row> rows = {
      {"has the badge", ScriptedReply::Json(R"({"retcode":0,"result":{"state":2}})"), 2},
      {"new to the service", ScriptedReply::Json(R"({"retcode":0,"result":{"state":0}})"), 0},
      {"other value passes", ScriptedReply::Json(R"({"retcode":0,"result":{"state":7}})"), 7},
      {"non-zero retcode", ScriptedReply::Json(R"({"retcode":1,"result":{"state":2}})"), -1},
      {"empty body", ScriptedReply::Bytes(""), -1},
      {"not json", ScriptedReply::Bytes("<html>busy</html>"), -1},
      {"result missing", ScriptedReply::Json(R"({"retcode":0})"), -1},
      {"state missing", ScriptedReply::Json(R"({"retcode":0,"result":{}})"), -1},
      {"truncated", ScriptedReply::Json(R"({"retcode":0,"result":{"state":2})"), -1},
      {"error status with the right body", ScriptedReply::Json(R"({"retcode":0,"result":{"state":1}})", 500), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AskState(row.reply), row.state);
    // The request must already have left the pending list by the time its state has been reported.
    EXPECT_EQ(m_client.PendingCount(), 0u);
  }
  EXPECT_TRUE(m_callback.finishes.empty());
  EXPECT_EQ(m_callback.others, 0);
}

TEST_F(BadgeStateTest, StateRequestCarriesAccountTicketAndReferer) {
  EXPECT_EQ(AskState(ScriptedReply::Json(R"({"retcode":0,"result":{"state":2}})")), 2);
  const auto requests = m_server->RequestsTo(kStatePath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Param("uin"), std::to_string(kAccount));
  EXPECT_EQ(requests[0].Param("key"), kTicketHex);
  // Two digits for each byte: 5 bytes give 10 characters.
  EXPECT_EQ(requests[0].Param("key").size(), 2 * kTicket.size());
  EXPECT_EQ(requests[0].Header("referer"), "https://www.badge.test/");
}

TEST_F(BadgeStateTest, FinishRequestCarriesTheHashOfItsText) {
  m_server->Enqueue(kFinishPath, ScriptedReply::Json(R"({"retcode":0})"));
  m_client.SendFinishState();
  ASSERT_TRUE(RunUntil([&] { return !m_callback.finishes.empty(); }, 10000));
  // The retcode 0 of the reply arrives as finish state 0, through the finish callback and not the
  // state one.
  EXPECT_EQ(m_callback.finishes, std::vector<int>{0});
  const auto requests = m_server->RequestsTo(kFinishPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Param("key"), kTicketHex);
  // The hash is taken over the filled template: with account 10001 that is "finish_10001_guide",
  // not the text with the mark in it.
  EXPECT_EQ(requests[0].Param("hash"), BadgeState::Md5Text("finish_" + std::to_string(kAccount) + "_guide"));
  EXPECT_TRUE(m_callback.states.empty());
}

TEST(BadgeMd5, KnownDigests) {
  // The comparison is exact, so the digits have to be lower case.
  EXPECT_EQ(BadgeState::Md5Text(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(BadgeState::Md5Text("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(BadgeStateTest, BadgePageAddress) {
  std::u16string url = u"untouched";
  ASSERT_TRUE(m_client.GetBadgeUrl(url));
  EXPECT_EQ(url, u"https://badge.test/get?uin=10001&key=" + std::u16string(u"000fa5ff10"));
  // The address is only put together from the template; asking for it contacts no server.
  EXPECT_EQ(m_server->RequestCount(), 0u);
}

TEST_F(BadgeStateTest, NothingSentWithoutAccountTicketOrHttps) {
  struct Row {
    const char* name;
    bool signedIn;
    bool ticket;
    bool https;
  };
  // Each row takes away one condition and keeps the other two. The plain http row must stay last,
  // because its templates are not set back.
  const std::vector<Row> rows = {
      {"signed out", false, true, true},
      {"no ticket", true, false, true},
      {"plain http", true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::infohub::SetLoginStatus(row.signedIn ? LOGIN_STATUS_LOGGEDIN : LOGIN_STATUS_OFFLINE, row.signedIn ? kAccount : 0,
                                 3);
    sim::infohub::SetWebTicket(row.ticket ? kTicket : std::vector<uint8_t>{});
    if (!row.https) {
      // These addresses do not lead to the test server, so its request count proves nothing for
      // this row; the pending count of 0 is what shows that no request was started.
      SetTemplate(BadgeState::kStateUrlKey, "http://127.0.0.1:1/state?key=$KEY$");
      SetTemplate(BadgeState::kFinishUrlKey, "http://127.0.0.1:1/finish?key=$KEY$");
      SetTemplate(BadgeState::kBadgeUrlKey, "http://badge.test/get?key=$KEY$");
    }
    RunUntilIdle();
    m_client.RequestBadgeState();
    m_client.SendFinishState();
    EXPECT_EQ(m_client.PendingCount(), 0u);
    // Starts with a known text to show that a refused call leaves the caller's string alone.
    std::u16string url = u"untouched";
    EXPECT_FALSE(m_client.GetBadgeUrl(url));
    EXPECT_EQ(url, u"untouched");
    RunUntilIdle();
    EXPECT_EQ(m_server->RequestCount(), 0u);
    EXPECT_TRUE(m_callback.states.empty());
  }
  // The ticket-bearing address never reaches the log.
  EXPECT_FALSE(LogHas(u"000fa5ff10"));
}

TEST_F(BadgeStateTest, CancelledRequestNeverReachesTheListener) {
  ScriptedReply held = ScriptedReply::Json(R"({"retcode":0,"result":{"state":0}})");
  // The server keeps this reply back until ReleaseHeld, so the request stays open for as long as
  // the test needs.
  held.hold = true;
  m_server->Enqueue(kStatePath, held);
  m_client.RequestBadgeState();
  EXPECT_EQ(m_client.PendingCount(), 1u);
  // Waits until the server has the request, so the cancel hits one that is already under way and
  // not one still to be sent.
  ASSERT_TRUE(RunUntil([&] { return m_server->HeldCount() == 1; }, 10000));
  m_client.CancelAll();
  EXPECT_EQ(m_client.PendingCount(), 0u);
  // The reply is let go only after the cancel, and time then passes, so a late report would have
  // its chance to show up.
  m_server->ReleaseHeld();
  AdvanceAndRun(2000);
  RunUntilIdle();
  EXPECT_TRUE(m_callback.states.empty());
  // Cancelling again with nothing pending is harmless.
  m_client.CancelAll();
}

TEST(BadgeReply, ParserTable) {
  struct Row {
    const char* body;
    int32_t state;
  };
  // Types are strict: a state or retcode given as a string is not converted, and an array in place
  // of an object is refused. Text after the closing brace spoils the whole body, although the part
  // before it is valid. In the first row the state is itself -1, so the result looks the same as a
  // failure.
  const std::vector<Row> rows = {
      {R"({"retcode":0,"result":{"state":-1}})", -1},
      {R"({"retcode":0,"result":{"state":"2"}})", -1},
      {R"({"retcode":"0","result":{"state":2}})", -1},
      {R"({"retcode":0,"result":[{"state":2}]})", -1},
      {R"([1,2])", -1},
      {R"({"retcode":0,"result":{"state":2}} trailing)", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    EXPECT_EQ(Badge::ParseStateReply(row.body), row.state);
  }
}

}  // namespace
