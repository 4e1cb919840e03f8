// The suggestion service's client against the loopback server: the request,
// replies checked against the latest keyword, reply files that go with their
// completion, downloads cancelled with the service; and the arrow-key cycle.
#include "navigate/SmartBoxService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "OXHttp/OXHttp_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"

namespace {

namespace fs = std::filesystem;
using pandrel::test::ScriptedReply;

// Keeps a copy of each callback so that a test can check the answers after the message loop has
// run.
struct Seen : CSmartBoxService::ISmartBoxServiceObserver {
  struct Call {
    int valid;
    std::u16string keyword, resultId, recommend;
    std::vector<std::u16string> words;
  };
  void OnWordListDownload(int valid, std::u16string keyword, const std::u16string& resultId, std::u16string recommend,
                          const std::vector<std::u16string>& words) override {
    // The words and the result id arrive by reference and are copied, as they need not outlive the
    // call. The keyword and the recommendation arrive by value and can be moved.
    calls.push_back({valid, std::move(keyword), resultId, std::move(recommend), words});
  }
  std::vector<Call> calls;
};

// Points the suggestion host at a loopback server and connects a new service to a recording
// observer for each test.
class SmartBoxServiceTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    PointStringAt(u"platform:OD_NAVIGATE_SUGGEST_HOST", m_web, "");
    m_service = std::make_unique<CSmartBoxService>();
    m_service->SetObserver(&m_seen);
  }
  void TearDown() override {
    // The service goes before the platform is torn down, because its destruction cancels running
    // downloads. The observer is a member of the fixture and is still alive at that point.
    m_service.reset();
    PlatformFixture::TearDown();
  }
  size_t ReplyFiles() const {
    const fs::path folder = HostPath(Utf8ToWide(GetProductTempDir()));
    size_t count = 0;
    // Iterating over a missing folder would throw, and the folder may not exist when nothing was
    // downloaded.
    if (!fs::exists(folder)) return 0;
    // rfind with position 0 matches only at the start, so this counts the names beginning with
    // "ht_"; each comparison adds 0 or 1.
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().filename().string().rfind("ht_", 0) == 0;
    return count;
  }
  // The number is the total in the list, not the count of new calls, so a test that loops has to
  // clear the list first. The idle run afterwards lets a surplus callback arrive and be noticed.
  void WaitForReplies(size_t calls) {
    ASSERT_TRUE(RunUntil([&] { return m_seen.calls.size() >= calls; }, 10000));
    RunUntilIdle();
  }

  pandrel::test::LoopbackServer m_web;
  Seen m_seen;
  std::unique_ptr<CSmartBoxService> m_service;
};

TEST_F(SmartBoxServiceTest, TheRequestCarriesTheEncodedKeywordAndTheReplyFileGoesAfterIt) {
  m_web.Enqueue("/index.php", ScriptedReply::Json(R"({"kw":"a b","resid":"r1","recommend":"","detail":["a b c","a bd"]})"));
  ASSERT_TRUE(m_service->RequestSuggestions(u"a b"));
  WaitForReplies(1);
  const auto requests = m_web.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The space in the keyword must travel as %20.
  EXPECT_EQ(requests[0].target, "/index.php?st=smartbox&ie=utf-8&w=a%20b");
  ASSERT_EQ(m_seen.calls.size(), 1u);
  EXPECT_EQ(m_seen.calls[0].valid, 1);
  EXPECT_EQ(m_seen.calls[0].resultId, u"r1");
  EXPECT_EQ(m_seen.calls[0].words, (std::vector<std::u16string>{u"a b c", u"a bd"}));
  EXPECT_EQ(ReplyFiles(), 0u);
}

// Makes the replies arrive in the opposite order to the requests: the one for "ab" is held at the
// server while "abc" is asked and answered.
TEST_F(SmartBoxServiceTest, AStaleReplyIsRejectedAndTheLatestFillsTheWords) {
  ScriptedReply first = ScriptedReply::Json(R"({"kw":"ab","detail":["abx"]})");
  first.hold = true;
  m_web.Enqueue("/index.php", first);
  m_web.Enqueue("/index.php", ScriptedReply::Json(R"({"kw":"abc","detail":["abcd"]})"));
  ASSERT_TRUE(m_service->RequestSuggestions(u"ab"));
  // Both replies are queued under one path and are taken in order. Waiting here makes sure that
  // the first request has taken the held one before the second goes out.
  ASSERT_TRUE(RunUntil([&] { return m_web.HeldCount() == 1; }, 10000));
  ASSERT_TRUE(m_service->RequestSuggestions(u"abc"));
  WaitForReplies(1);
  m_web.ReleaseHeld();
  WaitForReplies(2);
  ASSERT_EQ(m_seen.calls.size(), 2u);
  EXPECT_EQ(m_seen.calls[0].valid, 1);
  EXPECT_EQ(m_seen.calls[0].words, (std::vector<std::u16string>{u"abcd"}));
  // The reply for "ab" answers the old keyword: no words.
  EXPECT_EQ(m_seen.calls[1].valid, 0);
  // The observer is still told about the rejected reply, but with the latest keyword "abc" and not
  // with the "ab" the reply was for.
  EXPECT_EQ(m_seen.calls[1].keyword, u"abc");
  EXPECT_TRUE(m_seen.calls[1].words.empty());
  EXPECT_EQ(ReplyFiles(), 0u);
}

TEST_F(SmartBoxServiceTest, RepliesByShape) {
  struct Row {
    std::string body;
    int valid;
    std::u16string recommend;
    size_t words;
  };
  // A reply counts as valid when it names the keyword, has a detail list and offers words or a
  // recommendation. A recommendation without the list is dropped, and entries that are not strings
  // are skipped: "k1", 5, null, "k2" leaves 2 words.
  const std::vector<Row> rows = {
      {R"({"kw":"k","recommend":"best k","detail":[]})", 1, u"best k", 0},
      {R"({"kw":"k","detail":[]})", 0, u"", 0},
      {R"({"kw":"k","recommend":"x"})", 0, u"", 0},
      {R"({"detail":["k1"]})", 0, u"", 0},
      {R"({"kw":"k","detail":["k1",5,null,"k2"]})", 1, u"", 2},
      {"not json", 0, u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    // Without this WaitForReplies(1) would return at once on the call of the row before.
    m_seen.calls.clear();
    m_web.Enqueue("/index.php", ScriptedReply::Json(row.body));
    ASSERT_TRUE(m_service->RequestSuggestions(u"k"));
    WaitForReplies(1);
    ASSERT_EQ(m_seen.calls.size(), 1u);
    EXPECT_EQ(m_seen.calls[0].valid, row.valid);
    EXPECT_EQ(m_seen.calls[0].recommend, row.recommend);
    EXPECT_EQ(m_seen.calls[0].words.size(), row.words);
  }
  m_seen.calls.clear();
  // A failed transfer is reported like an unusable reply, so the observer hears back in this case
  // too.
  m_web.Enqueue("/index.php", ScriptedReply::Status(500));
  ASSERT_TRUE(m_service->RequestSuggestions(u"k"));
  WaitForReplies(1);
  EXPECT_EQ(m_seen.calls[0].valid, 0);
  EXPECT_EQ(ReplyFiles(), 0u);
}

TEST_F(SmartBoxServiceTest, DownloadsInFlightAreCancelledWithTheService) {
  ScriptedReply held = ScriptedReply::Json(R"({"kw":"k","detail":["k1"]})");
  held.hold = true;
  m_web.Enqueue("/index.php", held);
  ASSERT_TRUE(m_service->RequestSuggestions(u"k"));
  // The request must have reached the server first, otherwise the test would cancel a download
  // that had not yet begun.
  ASSERT_TRUE(RunUntil([&] { return m_web.HeldCount() == 1; }, 10000));
  EXPECT_EQ(m_service->InFlight(), 1u);
  m_service.reset();
  m_web.ReleaseHeld();
  // The HTTP worker drops a cancelled transfer, and its file, on its own turn.
  ASSERT_TRUE(sim::oxhttp::WaitUntilIdle());
  // Moves the clock on by a second and empties the queue, which gives a late callback the chance
  // to show itself before the list is checked.
  AdvanceAndRun(1000);
  RunUntilIdle();
  EXPECT_TRUE(m_seen.calls.empty());
  EXPECT_EQ(ReplyFiles(), 0u);
}

TEST_F(SmartBoxServiceTest, NoHostNoRequest) {
  // The host is changed after the service was built and still takes effect, so it is read with
  // each request and not kept from construction.
  sim::sharedkit::SetString(u"platform:OD_NAVIGATE_SUGGEST_HOST", u"");
  EXPECT_FALSE(m_service->RequestSuggestions(u"k"));
  EXPECT_EQ(ReplyFiles(), 0u);
}

TEST(SmartBoxSelectionTest, UpAndDownCycleThroughTheRowsAndTheTypedText) {
  struct Row {
    int key, selected, count, next;
  };
  // Position -1 stands for the typed text, so three rows make a cycle of four places: down from 2
  // gives -1, and up from -1 gives 2. With no rows the selection stays at -1, and a key other than
  // 38 (up) and 40 (down) leaves it alone.
  for (const Row& row : {Row{40, -1, 3, 0}, Row{40, 0, 3, 1}, Row{40, 2, 3, -1}, Row{38, -1, 3, 2}, Row{38, 0, 3, -1},
                         Row{38, 2, 3, 1}, Row{40, -1, 0, -1}, Row{38, -1, 0, -1}, Row{13, 1, 3, 1}}) {
    SCOPED_TRACE(testing::Message() << row.key << " " << row.selected << " " << row.count);
    EXPECT_EQ(SmartBoxNextSelection(row.key, row.selected, row.count), row.next);
  }
}

}  // namespace
