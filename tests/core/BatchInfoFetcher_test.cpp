// The batch fetcher against a loopback app-store service and image host:
// batches of 50, the records it keeps and drops, the icon downloads, what it
// hands to infohub and to its sink, and the ways a fetch ends.
#include "core/BatchInfoFetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "OXHttp/OXHttp_sim.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;
using pandrel::test::LoopbackServer;
using pandrel::test::RecordedRequest;
using pandrel::test::ScriptedReply;

namespace {

constexpr char kBatchPath[] = "/cgi-bin/setup_config";

std::vector<uint32_t> IdsOf(const RecordedRequest& request) {
  std::vector<uint32_t> ids;
  std::stringstream list(request.Param("appids"));
  std::string id;
  while (std::getline(list, id, '-')) ids.push_back(static_cast<uint32_t>(std::stoul(id)));
  return ids;
}

// A complete reply element for an id.
std::string RecordJson(uint32_t id) {
  return "{\"id\":" + std::to_string(id) + ",\"name\":\"应用" + std::to_string(id) +
         "\",\"run_url\":\"http://apps.example/run/" + std::to_string(id) +
         "\",\"3\":\"desc\",\"49\":5,\"66\":1,\"default_window_width\":800,\"default_window_height\":600}";
}

std::string BatchReply(const std::vector<std::string>& elements, int ec = 0) {
  std::string body = "{\"ec\":" + std::to_string(ec) + ",\"ls\":[";
  for (size_t i = 0; i < elements.size(); ++i) body += (i ? "," : "") + elements[i];
  return body + "]}";
}

class Sink : public VBatchInfoFetcherSink {
 public:
  void OnBatchInfoFetched(uint32_t appId) override {
    fetched.push_back(appId);
    if (onFetched) onFetched(appId);
  }
  std::vector<uint32_t> fetched;
  std::function<void(uint32_t)> onFetched;
};

class BatchInfoFetcherTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    OXHttp::Unload();
    m_server = std::make_unique<LoopbackServer>();
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "");
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_ICON_HOST", *m_server, "/img$SHARD$");
    // By default every asked id has a complete record.
    m_server->SetHandler(kBatchPath, [](const RecordedRequest& request) {
      std::vector<std::string> elements;
      for (uint32_t id : IdsOf(request)) elements.push_back(RecordJson(id));
      return ScriptedReply::Json(BatchReply(elements));
    });
    // And every icon is a small picture.
    m_server->SetHandler("/img*", [](const RecordedRequest&) {
      return ScriptedReply::Bytes(std::string(64, '\x89'), "image/png");
    });
  }

  void TearDown() override {
    m_fetcher.reset();
    sim::oxhttp::Reset();
    m_server.reset();
    OXHttp::Unload();
    PlatformFixture::TearDown();
  }

  CBatchInfoFetcher& Fetcher() {
    if (!m_fetcher) m_fetcher = std::make_unique<CBatchInfoFetcher>(&m_sink);
    return *m_fetcher;
  }

  // Pumps until the fetch has quietened: no transfer left and nothing queued.
  void Settle() {
    for (int round = 0; round < 200; ++round) {
      ASSERT_TRUE(sim::oxhttp::WaitUntilIdle(10000));
      if (RunUntilIdle() == 0 && sim::oxhttp::LiveRequestCount() == 0) return;
    }
    FAIL() << "the fetch did not settle";
  }

  std::vector<RecordedRequest> IconRequests() const {
    std::vector<RecordedRequest> icons;
    for (const auto& request : m_server->Requests()) {
      if (request.path.rfind("/img", 0) == 0) icons.push_back(request);
    }
    return icons;
  }

  fs::path AppFile(uint32_t id, const char* name) {
    return HostPath(u"C:\\Orvix\\Apps\\") / std::to_string(id) / name;
  }

  static bool Logged(std::u16string_view text) {
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.text.find(text) != std::u16string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<LoopbackServer> m_server;
  Sink m_sink;
  std::unique_ptr<CBatchInfoFetcher> m_fetcher;
};

std::vector<uint32_t> Range(uint32_t first, uint32_t count) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < count; ++i) ids.push_back(first + i);
  return ids;
}

TEST_F(BatchInfoFetcherTest, OneHundredTwentyIdsAreAskedForInBatchesOfFiftyFiftyAndTwentyOneAfterTheOther) {
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};
  m_server->SetHandler(kBatchPath, [&](const RecordedRequest& request) {
    const int now = ++inFlight;
    mostInFlight = std::max(mostInFlight.load(), now);
    std::vector<std::string> elements;
    for (uint32_t id : IdsOf(request)) elements.push_back(RecordJson(id));
    ScriptedReply reply = ScriptedReply::Json(BatchReply(elements));
    --inFlight;
    return reply;
  });
  const std::vector<uint32_t> ids = Range(300000001, 120);
  Fetcher().FetchApps(ids, CBatchInfoFetcher::kFetchBasicInfo);
  Settle();

  auto batches = m_server->RequestsTo(kBatchPath);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(IdsOf(batches[0]), Range(300000001, 50));
  EXPECT_EQ(IdsOf(batches[1]), Range(300000051, 50));
  EXPECT_EQ(IdsOf(batches[2]), Range(300000101, 20));
  EXPECT_EQ(mostInFlight.load(), 1);
  for (const auto& batch : batches) {
    EXPECT_EQ(batch.Param("terminal"), "1");
    EXPECT_EQ(batch.Param("client_ver"), "1.0.0");
    EXPECT_EQ(batch.Param("fields"), "3-49-66");
  }
  // Basic information only: no icon is fetched, every record is delivered.
  EXPECT_TRUE(IconRequests().empty());
  EXPECT_EQ(m_sink.fetched, ids);
  EXPECT_EQ(sim::infohub::InsertedItems().size(), 120u);
  EXPECT_TRUE(Logged(u"共有120个应用需要获取基本信息"));
}

TEST_F(BatchInfoFetcherTest, TheRecordHandedToInfohubCarriesTheReplyFields) {
  Fetcher().FetchApps({300000007}, CBatchInfoFetcher::kFetchBasicInfo);
  Settle();
  auto items = sim::infohub::InsertedItems();
  ASSERT_EQ(items.size(), 1u);
  const AppInsertInfo& info = items[0];
  EXPECT_EQ(info.appId, 300000007u);
  EXPECT_STREQ(info.name, "应用300000007");
  EXPECT_STREQ(info.runUrl, "http://apps.example/run/300000007");
  EXPECT_STREQ(info.field3, "desc");
  EXPECT_STREQ(info.browser, "webkit");
  EXPECT_EQ(info.flag49, 4u);  // 5 keeps bit 2 only
  EXPECT_EQ(info.defaultWindowWidth, 800);
  EXPECT_EQ(info.defaultWindowHeight, 600);
  // Mask 1: no icon addresses.
  EXPECT_STREQ(info.logo16Url, "");
  EXPECT_STREQ(info.logo48Url, "");
  EXPECT_EQ(sim::infohub::AppInfo(300000007, "name"), "应用300000007");
  // Web texts are data: nothing was started from them.
  EXPECT_TRUE(sim::orvixcore::Starts().empty());
}

TEST_F(BatchInfoFetcherTest, IdsThatNeedNoFetchAreNotAskedFor) {
  sim::infohub::SetAppInstalled(300000002, true);
  Fetcher().FetchApps({0, 200000000, 200000006, 200001500, 200002000, 300000002, 200002001, 300000003},
                      CBatchInfoFetcher::kFetchBasicInfo);
  Settle();
  auto batches = m_server->RequestsTo(kBatchPath);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(IdsOf(batches[0]), (std::vector<uint32_t>{200002001, 300000003}));
}

TEST_F(BatchInfoFetcherTest, ElementsWithoutTheirRequiredFieldsAreDropped) {
  m_server->SetHandler(kBatchPath, [](const RecordedRequest&) {
    return ScriptedReply::Json(BatchReply({
        R"({"id":300000001,"name":"ok","run_url":"r","default_window_width":1,"default_window_height":2})",
        R"({"id":300000002,"run_url":"r","default_window_width":1,"default_window_height":2})",
        R"({"id":300000003,"name":"no run url","default_window_width":1,"default_window_height":2})",
        R"({"name":"no id","run_url":"r","default_window_width":1,"default_window_height":2})",
        R"({"id":"300000005","name":"id as text","run_url":"r","default_window_width":1,"default_window_height":2})",
        R"({"id":300000006,"name":"no height","run_url":"r","default_window_width":1})",
        R"({"id":300000007,"name":"no width","run_url":"r","default_window_height":1})",
        R"("not an object")",
        R"({"id":-4,"name":"negative","run_url":"r","default_window_width":1,"default_window_height":2})",
        R"({"id":300000008,"name":"ie","run_url":"r","66":0,"49":3,"default_window_width":1,"default_window_height":2})",
        R"({"id":300000009,"name":"other","run_url":"r","66":7,"default_window_width":1,"default_window_height":2})",
    }));
  });
  Fetcher().FetchApps(Range(300000001, 9), CBatchInfoFetcher::kFetchBasicInfo);
  Settle();
  EXPECT_EQ(m_sink.fetched, (std::vector<uint32_t>{300000001, 300000008, 300000009}));
  std::map<uint32_t, AppInsertInfo> byId;
  for (const auto& item : sim::infohub::InsertedItems()) byId[item.appId] = item;
  ASSERT_EQ(byId.size(), 3u);
  EXPECT_STREQ(byId[300000001].browser, "");
  EXPECT_STREQ(byId[300000008].browser, "ie");
  EXPECT_EQ(byId[300000008].flag49, 0u);
  EXPECT_STREQ(byId[300000009].browser, "");
}

TEST_F(BatchInfoFetcherTest, BothIconsAreDownloadedIntoTheAppFolderBeforeTheRecordIsDelivered) {
  Fetcher().FetchApps({300000012, 300000013}, CBatchInfoFetcher::kFetchIcon16 | CBatchInfoFetcher::kFetchIcon48);
  Settle();

  // One download at a time, in ascending id, the 16-pixel icon first; each
  // from the image host of its shard (id mod 5, plus 1).
  std::vector<std::string> targets;
  for (const auto& request : IconRequests()) targets.push_back(request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "/img3/appinfo/300000012/logo_16.png", "/img3/appinfo/300000012/logo_48.png",
                         "/img4/appinfo/300000013/logo_16.png", "/img4/appinfo/300000013/logo_48.png"}));
  EXPECT_EQ(m_sink.fetched, (std::vector<uint32_t>{300000012, 300000013}));
  EXPECT_EQ(fs::file_size(AppFile(300000012, "logo_16.png")), 64u);
  EXPECT_EQ(fs::file_size(AppFile(300000013, "logo_48.png")), 64u);

  auto items = sim::infohub::InsertedItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::string(items[0].logo16Url), m_server->Url("/img3/appinfo/300000012/logo_16.png"));
  EXPECT_EQ(std::string(items[0].logo48Url), m_server->Url("/img3/appinfo/300000012/logo_48.png"));
  // infohub keeps the local files.
  EXPECT_EQ(sim::infohub::AppInfo(300000012, "logo_16_url"), "C:\\Orvix\\Apps\\300000012\\logo_16.png");
}

TEST_F(BatchInfoFetcherTest, AnIconWhoseSizeDiffersFromItsContentLengthIsDeleted) {
  m_server->SetHandler("/img*", [](const RecordedRequest& request) {
    ScriptedReply reply = ScriptedReply::Bytes(std::string(64, 'p'), "image/png");
    if (request.target.find("logo_16") != std::string::npos) {
      // The reply announces more than it sends.
      reply.chunked = true;
      reply.headers.emplace_back("Content-Length", "100");
    }
    return reply;
  });
  Fetcher().FetchApps({300000021}, CBatchInfoFetcher::kFetchIcon16 | CBatchInfoFetcher::kFetchIcon48);
  Settle();
  EXPECT_FALSE(fs::exists(AppFile(300000021, "logo_16.png")));
  EXPECT_EQ(fs::file_size(AppFile(300000021, "logo_48.png")), 64u);
  // A failed icon still counts as done: the record is delivered.
  EXPECT_EQ(m_sink.fetched, (std::vector<uint32_t>{300000021}));
}

TEST_F(BatchInfoFetcherTest, FailedIconDownloadsLeaveNoFileAndStillDeliver) {
  struct Row {
    const char* name;
    std::function<ScriptedReply()> reply;
  };
  const Row rows[] = {
      {"404", [] { return ScriptedReply::Status(404); }},
      {"dropped connection",
       [] {
         ScriptedReply reply = ScriptedReply::Bytes(std::string(500, 'x'));
         reply.dropAfter = 100;
         return reply;
       }},
      {"no content-length",
       [] {
         ScriptedReply reply = ScriptedReply::Bytes(std::string(30, 'x'));
         reply.chunked = true;
         return reply;
       }},
  };
  uint32_t id = 300000031;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_server->SetHandler("/img*", [&row](const RecordedRequest&) { return row.reply(); });
    m_sink.fetched.clear();
    Fetcher().FetchApps({id}, CBatchInfoFetcher::kFetchIcon48);
    Settle();
    EXPECT_FALSE(fs::exists(AppFile(id, "logo_48.png")));
    EXPECT_EQ(m_sink.fetched, (std::vector<uint32_t>{id}));
    ++id;
  }
}

TEST_F(BatchInfoFetcherTest, AnIconAlreadyOnDiskIsNotDownloadedAgain) {
  fs::create_directories(AppFile(300000041, "x").parent_path());
  std::ofstream(AppFile(300000041, "logo_48.png")) << "kept";
  Fetcher().FetchApps({300000041}, CBatchInfoFetcher::kFetchIcon48);
  Settle();
  EXPECT_TRUE(IconRequests().empty());
  ASSERT_EQ(m_sink.fetched, (std::vector<uint32_t>{300000041}));
  auto items = sim::infohub::InsertedItems();
  ASSERT_EQ(items.size(), 1u);
  // Mask 5: the 48-pixel address only.
  EXPECT_STREQ(items[0].logo16Url, "");
  EXPECT_EQ(std::string(items[0].logo48Url), m_server->Url("/img2/appinfo/300000041/logo_48.png"));
}

TEST_F(BatchInfoFetcherTest, ABusyServiceSkipsItsBatchAndTheNextIsAskedFor) {
  std::atomic<int> batch{0};
  m_server->SetHandler(kBatchPath, [&](const RecordedRequest& request) {
    std::vector<std::string> elements;
    for (uint32_t id : IdsOf(request)) elements.push_back(RecordJson(id));
    return ScriptedReply::Json(BatchReply(elements, ++batch == 1 ? 1 : 0));
  });
  Fetcher().FetchApps(Range(300000101, 60), CBatchInfoFetcher::kFetchBasicInfo);
  Settle();
  EXPECT_EQ(m_server->RequestsTo(kBatchPath).size(), 2u);
  EXPECT_EQ(m_sink.fetched, Range(300000151, 10));
  EXPECT_TRUE(Logged(u"ec不为0，服务器繁忙，获取json文件失败"));
  EXPECT_TRUE(Logged(u"ParseJsonFile失败"));
}

TEST_F(BatchInfoFetcherTest, RepliesThatAreNotJsonAreSkipped) {
  const char* const bodies[] = {"", "not json", "[1,2]", "{\"ls\":[]}", "{\"ec\":0}", "{\"ec\":0,\"ls\":{}}"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    m_server->Enqueue(kBatchPath, ScriptedReply::Json(body));
  }
  for (size_t i = 0; i < std::size(bodies); ++i) {
    Fetcher().FetchApps({static_cast<uint32_t>(300000200 + i)}, CBatchInfoFetcher::kFetchBasicInfo);
    Settle();
  }
  EXPECT_TRUE(m_sink.fetched.empty());
  EXPECT_EQ(m_server->RequestsTo(kBatchPath).size(), std::size(bodies));
}

TEST_F(BatchInfoFetcherTest, ABatchThatFailsAfterEarlierBatchesStillDeliversTheirRecords) {
  std::atomic<int> batch{0};
  m_server->SetHandler(kBatchPath, [&](const RecordedRequest& request) {
    if (++batch == 2) return ScriptedReply::Status(500);
    std::vector<std::string> elements;
    for (uint32_t id : IdsOf(request)) elements.push_back(RecordJson(id));
    return ScriptedReply::Json(BatchReply(elements));
  });
  Fetcher().FetchApps(Range(300000301, 120), CBatchInfoFetcher::kFetchIcon16);
  Settle();
  // The third batch is never asked for; the first one's records get their
  // icons and are delivered.
  EXPECT_EQ(m_server->RequestsTo(kBatchPath).size(), 2u);
  EXPECT_EQ(m_sink.fetched, Range(300000301, 50));
  EXPECT_EQ(IconRequests().size(), 50u);
  EXPECT_TRUE(Logged(u"OnJsonDownloadComplete  服务器不是返回200"));
}

TEST_F(BatchInfoFetcherTest, AFetcherDestroyedDuringABatchGetsNoCompletion) {
  ScriptedReply held = ScriptedReply::Json(BatchReply({RecordJson(300000401)}));
  held.hold = true;
  m_server->Enqueue(kBatchPath, held);
  Fetcher().FetchApps({300000401}, CBatchInfoFetcher::kFetchBasicInfo);
  ASSERT_TRUE(RunUntil([&] { return m_server->HeldCount() == 1; }, 10000));
  m_fetcher.reset();
  EXPECT_EQ(sim::oxhttp::LiveRequestCount(), 0u);
  m_server->ReleaseHeld();
  Settle();
  EXPECT_TRUE(m_sink.fetched.empty());
  EXPECT_TRUE(sim::infohub::InsertedItems().empty());
}

TEST_F(BatchInfoFetcherTest, AFetcherDestroyedDuringAnIconDownloadLeavesNoFile) {
  m_server->SetHandler("/img*", [](const RecordedRequest&) {
    ScriptedReply reply = ScriptedReply::Bytes(std::string(64, 'p'));
    reply.hold = true;
    return reply;
  });
  Fetcher().FetchApps({300000402}, CBatchInfoFetcher::kFetchIcon48);
  ASSERT_TRUE(RunUntil([&] { return m_server->HeldCount() == 1; }, 10000));
  m_fetcher.reset();
  m_server->ReleaseHeld();
  Settle();
  EXPECT_TRUE(m_sink.fetched.empty());
  EXPECT_FALSE(fs::exists(AppFile(300000402, "logo_48.png")));
}

TEST_F(BatchInfoFetcherTest, TheSinkMayDestroyTheFetcherWhenItHearsOfAnApplication) {
  m_sink.onFetched = [this](uint32_t) { m_fetcher.reset(); };
  Fetcher().FetchApps(Range(300000501, 3), CBatchInfoFetcher::kFetchBasicInfo);
  Settle();
  EXPECT_EQ(m_sink.fetched, (std::vector<uint32_t>{300000501}));
  EXPECT_EQ(m_fetcher, nullptr);
}

TEST_F(BatchInfoFetcherTest, WithoutTheServiceHostOrTheHttpLibraryNothingHappens) {
  sim::sharedkit::SetString(u"platform:OD_APPINFO_BATCH_HOST", u"file:///etc");
  Fetcher().FetchApps({300000601}, CBatchInfoFetcher::kFetchBasicInfo);
  Settle();
  EXPECT_EQ(m_server->RequestCount(), 0u);

  pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "");
  RemoveBinFile("OXHttp.dll");
  OXHttp::Unload();
  Fetcher().FetchApps({300000602}, CBatchInfoFetcher::kFetchBasicInfo);
  Settle();
  EXPECT_EQ(m_server->RequestCount(), 0u);
  EXPECT_TRUE(m_sink.fetched.empty());
}

TEST_F(BatchInfoFetcherTest, TheBatchUrlIsRefusedRatherThanCut) {
  sim::sharedkit::SetString(u"platform:OD_APPINFO_BATCH_HOST", u"http://" + std::u16string(2040, u'h'));
  EXPECT_EQ(CBatchInfoFetcher::BuildBatchUrl("1-2"), "");
  pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "/");
  EXPECT_EQ(CBatchInfoFetcher::BuildBatchUrl("7-8"),
            m_server->Url("/cgi-bin/setup_config?terminal=1&client_ver=1.0.0&appids=7-8&fields=3-49-66"));
}

}  // namespace
