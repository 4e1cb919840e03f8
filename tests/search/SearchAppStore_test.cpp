// The store search client against a loopback server: paging until three
// new applications, the reply checks, and the keyword's encoding.
#include "search/SearchAppStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SingletonRegistry.h"
#include "core/TextConv.h"
#include "prefsync/prefsync_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

// Runs the store client against scripted replies and checks both ends: the requests that reached
// the server and the results handed to the sink. Queued replies are used up in order, one for each
// page request, while a default reply answers any number of them. A test scripts the server first,
// then calls Search and runs the message loop until the sink has a result. Applications the user
// already owns come from the simulated roaming list and don't count towards the three wanted.
constexpr char kPath[] = "/cgi-bin/app_find";

// Holds copies of what the callback was given, so tests can look at it after the client has
// dropped its list.
struct Result {
  bool ok;
  std::u16string keyword;
  std::vector<uint32_t> ids;
  std::vector<std::string> names;
};

// Every call is kept rather than just the last, so a test can tell that a search reported exactly
// once.
class Sink : public ISearchAppStoreSink {
 public:
  void OnResult(bool ok, LPCWSTR keyword, const std::list<StoreApp>& apps) override {
    Result r{ok, keyword ? keyword : u"", {}, {}};
    for (const StoreApp& app : apps) {
      r.ids.push_back(app.id);
      r.names.push_back(app.name);
    }
    results.push_back(r);
  }
  std::vector<Result> results;
};

// A page of the given ids, each named "app<id>".
std::string Page(std::vector<uint32_t> ids) {
  // "2" is the id and "4" the name; "3" is filler. Page({7}) gives one entry with id 7 and name
  // "app7", and an empty list gives "ls":[].
  std::string body = R"({"ec":0,"ls":[)";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) body += ",";
    body += R"({"2":)" + std::to_string(ids[i]) + R"(,"3":"x","4":"app)" + std::to_string(ids[i]) + R"("})";
  }
  return body + "]}";
}

// Range(100, 8) gives 100 to 107.
std::vector<uint32_t> Range(uint32_t first, uint32_t count) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < count; ++i) ids.push_back(first + i);
  return ids;
}

class SearchAppStoreTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    // The client takes its host from this configuration string, so it is pointed at the test
    // server before any search.
    PointStringAt(u"platform:OD_SEARCH_STORE_HOST", m_server, "");
    m_client.SetSink(&m_sink);
  }
  void TearDown() override {
    // Stopped first, so that no late reply reaches the sink during the rest of the teardown.
    m_client.Stop();
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
  bool WaitResult() {
    // True at once if a result is already there, so a test that searches again must clear the list
    // first.
    return RunUntil([this] { return !m_sink.results.empty(); });
  }

  LoopbackServer m_server;
  Sink m_sink;
  // Declared last and therefore destroyed first, while the sink and the server it uses still
  // exist.
  SearchAppStore m_client;
};

TEST_F(SearchAppStoreTest, PagesUntilThreeNewOnes) {
  // 100 to 107 are owned, so the first page of 100 to 109 brings only 108 and 109. Two are too few
  // and page 2 is fetched; 500 completes the three and 501 is dropped.
  std::vector<DWORD> owned = Range(100, 8);
  sim::prefsync::SetRoamedApps(owned);
  m_server.Enqueue(kPath, ScriptedReply::Json(Page(Range(100, 10))));
  m_server.Enqueue(kPath, ScriptedReply::Json(Page({500, 501})));
  m_client.Search(u"记事本");
  ASSERT_TRUE(WaitResult());
  ASSERT_EQ(m_sink.results.size(), 1u);
  EXPECT_TRUE(m_sink.results[0].ok);
  EXPECT_EQ(m_sink.results[0].keyword, u"记事本");
  EXPECT_EQ(m_sink.results[0].ids, (std::vector<uint32_t>{108, 109, 500}));
  EXPECT_EQ(m_sink.results[0].names[2], "app500");
  const auto requests = m_server.RequestsTo(kPath);
  ASSERT_EQ(requests.size(), 2u);
  // Pages are counted from 1, and a page asks for ten entries.
  EXPECT_EQ(requests[0].Param("page"), "1");
  EXPECT_EQ(requests[1].Param("page"), "2");
  EXPECT_EQ(requests[1].Param("cnt"), "10");
  EXPECT_EQ(requests[1].Param("fields"), "2-4");
  EXPECT_EQ(requests[1].Param("terminal"), "1");
  EXPECT_EQ(requests[1].Param("source"), "2");
}

TEST_F(SearchAppStoreTest, AnEmptyListEndsAtOnce) {
  m_server.Enqueue(kPath, ScriptedReply::Json(Page({7})));
  // One new application is not enough, so a second page is asked for. Its empty list means there
  // is no more: the search ends well with what it has, and no third request follows.
  m_server.Enqueue(kPath, ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
  m_client.Search(u"a");
  ASSERT_TRUE(WaitResult());
  EXPECT_TRUE(m_sink.results[0].ok);
  EXPECT_EQ(m_sink.results[0].ids, std::vector<uint32_t>{7});
  EXPECT_EQ(m_server.RequestsTo(kPath).size(), 2u);
}

TEST_F(SearchAppStoreTest, TenPagesAtMost) {
  // Every page holds the same ten owned applications, so the wanted three are never reached and
  // only the page limit can end the search.
  sim::prefsync::SetRoamedApps(Range(1, 10));
  m_server.SetDefault(kPath, ScriptedReply::Json(Page(Range(1, 10))));
  m_client.Search(u"a");
  ASSERT_TRUE(WaitResult());
  EXPECT_TRUE(m_sink.results[0].ok);
  EXPECT_TRUE(m_sink.results[0].ids.empty());
  EXPECT_EQ(m_server.RequestsTo(kPath).size(), 10u);
}

TEST_F(SearchAppStoreTest, BadRepliesEndWithOkFalse) {
  struct Case {
    const char* what;
    ScriptedReply reply;
  };
  // The body is sent in chunks with a length header of 3, which is shorter than the body itself.
  ScriptedReply wrongLength = ScriptedReply::Json(Page({9}));
  wrongLength.chunked = true;
  wrongLength.headers = {{"Content-Length", "3"}};
  // Sent in chunks without a length header; the client requires one and treats the reply as bad.
  ScriptedReply noLength = ScriptedReply::Json(Page({9}));
  noLength.chunked = true;
  const Case cases[] = {
      {"status 500", ScriptedReply::Json(Page({9}), 500)},
      {"not JSON", ScriptedReply::Json("{\"ec\":0,\"ls\":[")},
      {"ec not 0", ScriptedReply::Json(R"({"ec":3,"ls":[{"2":9,"4":"x"}]})")},
      {"no ls", ScriptedReply::Json(R"({"ec":0})")},
      {"ls not an array", ScriptedReply::Json(R"({"ec":0,"ls":{}})")},
      {"no content-length", noLength},
      {"content-length wrong", wrongLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, WaitResult would return at once on the previous case's result.
    m_sink.results.clear();
    // The good first page brings two applications, one short of three, so the client goes on to
    // the bad second page.
    m_server.Enqueue(kPath, ScriptedReply::Json(Page({1, 2})));
    m_server.Enqueue(kPath, c.reply);
    m_client.Search(u"k");
    ASSERT_TRUE(WaitResult());
    ASSERT_EQ(m_sink.results.size(), 1u);
    EXPECT_FALSE(m_sink.results[0].ok);
    EXPECT_EQ(m_sink.results[0].ids, (std::vector<uint32_t>{1, 2})) << "what earlier pages brought stays";
  }
}

TEST_F(SearchAppStoreTest, SkipsEntriesWithoutIdOrName) {
  std::list<StoreApp> page;
  // In turn: a number, an id without a name, a name without an id, a complete entry and a string.
  // The four unusable ones are skipped without failing the page.
  const std::string body = R"({"ec":0,"ls":[1,{"2":5},{"4":"n"},{"2":6,"4":"six"},"x"]})";
  ASSERT_TRUE(SearchAppStore::ParseResult(page, body.data(), body.size()));
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page.front().id, 6u);
  EXPECT_EQ(page.front().name, "six");
}

TEST_F(SearchAppStoreTest, KeywordArrivesPercentEncoded) {
  // Three new applications on the first page end the search after one request.
  m_server.SetDefault(kPath, ScriptedReply::Json(Page({1, 2, 3})));
  m_client.Search(u"a b&c记");
  ASSERT_TRUE(WaitResult());
  const auto requests = m_server.RequestsTo(kPath);
  ASSERT_EQ(requests.size(), 1u);
  // A space becomes %20 and not a plus sign, "&" becomes %26 so that it cannot end the parameter,
  // and the last character becomes its three UTF-8 bytes.
  EXPECT_NE(requests[0].target.find("keyword=a%20b%26c%E8%AE%B0&page=1"), std::string::npos) << requests[0].target;
  EXPECT_EQ(requests[0].Param("keyword"), "a b&c记");
}

TEST_F(SearchAppStoreTest, AKeywordTooLongForTheUrlSendsNothing) {
  m_client.Search(std::u16string(2000, u'-').c_str());
  // The refusal arrives inside Search itself, so there is nothing to wait for here.
  ASSERT_EQ(m_sink.results.size(), 1u);
  EXPECT_FALSE(m_sink.results[0].ok);
  EXPECT_FALSE(m_client.Busy());
  RunUntilIdle();
  EXPECT_EQ(m_server.RequestCount(), 0u);
  // A "-" is encoded too and takes three characters. 1300 of them make 3900 and still fit; 1345
  // make 4035 and give an empty URL.
  EXPECT_EQ(SearchAppStore::BuildUrl("http://h", std::string(1345, '-'), 1).size(), 0u);
  EXPECT_GT(SearchAppStore::BuildUrl("http://h", std::string(1300, '-'), 1).size(), 3900u);
}

TEST_F(SearchAppStoreTest, ANewSearchCancelsTheOld) {
  ScriptedReply held = ScriptedReply::Json(Page({1}));
  held.hold = true;
  m_server.Enqueue(kPath, held);
  m_server.Enqueue(kPath, ScriptedReply::Json(Page({2, 3, 4})));
  m_client.Search(u"old");
  // Waits until the first request has really reached the server, so the second search cancels one
  // under way and not one still unsent.
  ASSERT_TRUE(RunUntil([this] { return m_server.HeldCount() == 1; }));
  m_client.Search(u"new");
  ASSERT_TRUE(WaitResult());
  m_server.ReleaseHeld();
  // Gives the released old reply its chance to arrive; the sink must still hold the new result
  // alone.
  RunUntilIdle();
  ASSERT_EQ(m_sink.results.size(), 1u);
  EXPECT_EQ(m_sink.results[0].keyword, u"new");
  EXPECT_EQ(m_sink.results[0].ids, (std::vector<uint32_t>{2, 3, 4}));
}

}  // namespace
}  // namespace pandrel::test
