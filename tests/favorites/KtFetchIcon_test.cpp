// The icon fetcher against the loopback server: present files reported from
// one asynchronous call, one download at a time, replies that are no
// picture, cancelling, a missing HTTP library, and a sink that is never
// called with the queue's lock held.
#include "favorites/KtFetchIcon.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

#include "FavoritesTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "core/OXHttpBinding.h"
#include "support/LoopbackServer.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

class KtFetchIconTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    OXHttp::Unload();
    fs::create_directories(HostPath(u"C:\\Icons"));
    m_fetcher = std::make_unique<KtFetchIcon>(&m_sink);
    m_sink.fetcher = m_fetcher.get();
  }
  void TearDown() override {
    m_fetcher.reset();
    sim::oxhttp::Reset();
    OXHttp::Unload();
    FavoritesFixture::TearDown();
  }
  static std::u16string IconFile(int id) {
    std::u16string name = u"C:\\Icons\\";
    for (char c : std::to_string(id)) name += static_cast<char16_t>(c);
    return name + u".ico";
  }
  void Present(int id) { WriteFile(IconFile(id), "ICON"); }
  std::u16string Url(const std::string& path) { return Utf8ToWide(m_server.Url(path)); }
  void Request(int id, const std::string& path = "/none") { m_fetcher->AddRequest(Url(path), IconFile(id), id); }

  LoopbackServer m_server;
  PanelSink m_sink;
  std::unique_ptr<KtFetchIcon> m_fetcher;
};

TEST_F(KtFetchIconTest, TenPresentFilesAreReportedFromOneAsynchronousCall) {
  for (int id = 1; id <= 10; ++id) {
    Present(id);
    Request(id);
  }
  EXPECT_FALSE(m_fetcher->ProcessQueue());
  EXPECT_THAT(m_sink.ids, IsEmpty());  // never inside the call
  EXPECT_EQ(sim::sharedkit::PendingAsyncCount(), 1u);
  RunUntilIdle();
  EXPECT_THAT(m_sink.ids, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  EXPECT_EQ(sim::sharedkit::PendingAsyncCount(), 0u);
  EXPECT_EQ(m_server.RequestCount(), 0u);
  EXPECT_EQ(m_fetcher->QueuedCount(), 0u);
}

TEST_F(KtFetchIconTest, AnEmptyQueueArmsNothing) {
  EXPECT_FALSE(m_fetcher->ProcessQueue());
  EXPECT_EQ(sim::sharedkit::PendingAsyncCount(), 0u);
  RunUntilIdle();
  EXPECT_THAT(m_sink.ids, IsEmpty());
}

TEST_F(KtFetchIconTest, AMissingFileStartsOneDownloadAndTheRestWait) {
  m_server.SetDefault("/a.png", ScriptedReply::Bytes(PngBytes(), "image/png"));
  m_server.SetDefault("/c.png", ScriptedReply::Bytes(PngBytes(), "image/png"));
  Request(1, "/a.png");
  Present(2);
  Request(2);
  Request(3, "/c.png");
  Present(4);
  Request(4);

  EXPECT_TRUE(m_fetcher->ProcessQueue());
  EXPECT_EQ(m_fetcher->RunningCount(), 1u);
  EXPECT_EQ(m_fetcher->QueuedCount(), 3u);
  EXPECT_EQ(sim::sharedkit::PendingAsyncCount(), 0u);
  ASSERT_TRUE(RunUntil([&] { return m_sink.ids.size() == 4; }, 10000));
  // After 1 the sink moves on: 2 is present, 3 starts. Whether 2 is
  // reported before 3 arrives is the network's affair; 4 follows 2, as the
  // report of 2 moves the queue on.
  EXPECT_EQ(m_sink.ids.front(), 1);
  EXPECT_THAT(m_sink.ids, UnorderedElementsAre(1, 2, 3, 4));
  EXPECT_LT(std::find(m_sink.ids.begin(), m_sink.ids.end(), 2), std::find(m_sink.ids.begin(), m_sink.ids.end(), 4));
  ASSERT_EQ(m_server.Requests().size(), 2u);
  EXPECT_EQ(m_server.Requests()[0].path, "/a.png");
  EXPECT_EQ(m_server.Requests()[1].path, "/c.png");
  EXPECT_EQ(ReadFile(IconFile(1)), PngBytes());
  EXPECT_EQ(m_fetcher->RunningCount(), 0u);
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
}

TEST_F(KtFetchIconTest, AReplyThatIsNoPictureIsDeletedAndNotReported) {
  const std::string png = PngBytes();
  struct Row {
    const char* name;
    ScriptedReply reply;
  } rows[] = {
      {"a web page", ScriptedReply::Bytes("<html>moved</html>", "text/html")},
      {"an empty body", ScriptedReply::Bytes("", "image/x-icon")},
      {"a cut picture", ScriptedReply::Bytes(png.substr(0, png.size() / 2), "image/png")},
      {"not found", ScriptedReply::Status(404)},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_sink.ids.clear();
    m_server.Enqueue("/icon", row.reply);
    Request(1, "/icon");
    Present(2);
    Request(2);
    const size_t before = m_server.RequestCount();
    ASSERT_TRUE(m_fetcher->ProcessQueue());
    ASSERT_TRUE(RunUntil([&] { return m_fetcher->RunningCount() == 0; }, 10000));
    RunUntilIdle();
    EXPECT_EQ(m_server.RequestCount(), before + 1);
    EXPECT_THAT(m_sink.ids, IsEmpty());
    EXPECT_FALSE(Exists(IconFile(1)));
    // Nothing was reported, so the queue rests until it is moved again.
    EXPECT_EQ(m_fetcher->QueuedCount(), 1u);
    EXPECT_FALSE(m_fetcher->ProcessQueue());
    RunUntilIdle();
    EXPECT_THAT(m_sink.ids, ElementsAre(2));
  }
}

TEST_F(KtFetchIconTest, DestroyingTheFetcherCancelsItsDownloadAndReportsNothing) {
  ScriptedReply held = ScriptedReply::Bytes(PngBytes(), "image/png");
  held.hold = true;
  m_server.Enqueue("/slow.png", held);
  Request(1, "/slow.png");
  Present(2);
  Request(2);
  ASSERT_TRUE(m_fetcher->ProcessQueue());
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  m_fetcher.reset();
  m_sink.fetcher = nullptr;
  m_server.ReleaseHeld();
  EXPECT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
  RunUntilIdle();
  EXPECT_THAT(m_sink.ids, IsEmpty());
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
  EXPECT_FALSE(Exists(IconFile(1)));
}

TEST_F(KtFetchIconTest, CancelAllStopsTheDownloadsAndKeepsTheQueue) {
  ScriptedReply held = ScriptedReply::Bytes(PngBytes(), "image/png");
  held.hold = true;
  m_server.Enqueue("/slow.png", held);
  m_server.SetDefault("/next.png", ScriptedReply::Bytes(PngBytes(), "image/png"));
  Request(1, "/slow.png");
  Request(2, "/next.png");
  ASSERT_TRUE(m_fetcher->ProcessQueue());
  ASSERT_TRUE(RunUntil([&] { return m_server.HeldCount() == 1; }, 10000));
  m_fetcher->CancelAll();
  EXPECT_EQ(m_fetcher->RunningCount(), 0u);
  EXPECT_EQ(m_fetcher->QueuedCount(), 1u);
  m_server.ReleaseHeld();
  ASSERT_TRUE(m_fetcher->ProcessQueue());
  ASSERT_TRUE(RunUntil([&] { return !m_sink.ids.empty(); }, 10000));
  EXPECT_THAT(m_sink.ids, ElementsAre(2));
  EXPECT_FALSE(Exists(IconFile(1)));
}

TEST_F(KtFetchIconTest, WithoutTheHttpLibraryOnlyPresentFilesAreReported) {
  RemoveBinFile("OXHttp.dll");
  Request(1, "/a.png");
  Present(2);
  Request(2);
  EXPECT_FALSE(m_fetcher->ProcessQueue());
  EXPECT_EQ(m_fetcher->QueuedCount(), 0u);
  RunUntilIdle();
  EXPECT_THAT(m_sink.ids, ElementsAre(2));
  EXPECT_TRUE(LogHas(u"the download of the icon of link 1 did not start"));
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

// A request from another thread while the sink runs: it would wait for ever
// if the sink were called with the queue's lock held.
TEST_F(KtFetchIconTest, TheSinkIsCalledWithoutTheQueuesLock) {
  m_server.SetDefault("/a.png", ScriptedReply::Bytes(PngBytes(), "image/png"));
  std::vector<bool> requestsGotThrough;
  m_sink.moveOn = false;
  m_sink.onReport = [&](int32_t id) {
    std::promise<void> done;
    std::thread loader([&] {
      m_fetcher->AddRequest(Url("/later"), IconFile(100 + id), 100 + id);
      done.set_value();
    });
    requestsGotThrough.push_back(done.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    loader.join();
  };
  Present(1);
  Request(1);                // reported from the asynchronous call
  Request(2, "/a.png");      // reported from the download's completion
  EXPECT_TRUE(m_fetcher->ProcessQueue());
  ASSERT_TRUE(RunUntil([&] { return m_sink.ids.size() == 2; }, 10000));
  EXPECT_THAT(m_sink.ids, UnorderedElementsAre(1, 2));
  EXPECT_THAT(requestsGotThrough, ElementsAre(true, true));
  EXPECT_EQ(m_fetcher->QueuedCount(), 2u);
}

}  // namespace
}  // namespace pandrel::test
