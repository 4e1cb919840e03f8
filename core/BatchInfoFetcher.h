// CBatchInfoFetcher: fetches the basic information of applications the user
// has not installed and the platform has no record of, from the app-store web
// service in batches of up to 50, downloads their 16- and 48-pixel icons into
// the applications folder, hands each complete record to the platform
// (infohub's DLW_OXInsertItemEx) and tells its sink.
//
// A fetch: batch requests one after the other (FetchApps), then the icon
// downloads one after the other, then over. A batch answered with a code
// other than 200, or that cannot be started, asks for no further batch but
// still goes on to the icons of the records received so far; a batch that
// cannot be parsed is skipped. A failed icon download counts as done, so the
// application is delivered without its local icon.
//
// Lifetime: owned by the object that creates it (usually also its sink). The
// destructor cancels the requests it has running; a completion that arrives
// anyway finds no fetcher (completions carry the fetcher's serial number,
// never its address). The sink may destroy the fetcher from inside
// OnBatchInfoFetched.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/OXHttpBinding.h"
#include "core/VBatchInfoFetcherSink.h"
#include "sharedkit/ZRString.h"

class CBatchInfoFetcher {
 public:
  // What to fetch (FetchApps' flags).
  static constexpr uint32_t kFetchBasicInfo = 1;
  static constexpr uint32_t kFetchIcon16 = 2;
  static constexpr uint32_t kFetchIcon48 = 4;
  // The most ids in one batch request.
  static constexpr size_t kBatchSize = 50;

  explicit CBatchInfoFetcher(VBatchInfoFetcherSink* sink);
  ~CBatchInfoFetcher();
  CBatchInfoFetcher(const CBatchInfoFetcher&) = delete;
  CBatchInfoFetcher& operator=(const CBatchInfoFetcher&) = delete;

  // Queues the ids (skipping 0, the platform's built-in ids 200000000 to
  // 200002000 and installed applications) and starts the first batch. A
  // second call while a fetch runs appends and starts a second chain.
  void FetchApps(const std::vector<uint32_t>& appIds, uint32_t flags);

  // The batch URL for these ids, or empty when the service host is not set
  // or the URL would pass 2,047 characters.
  static std::string BuildBatchUrl(const std::string& joinedIds);

 private:
  struct AppRecord {
    int32_t id = -1;
    std::string name;
    std::string runUrl;
    std::string field3;
    std::string browser;
    uint32_t flag49 = 0;
    uint8_t icon16Done = 0;
    uint8_t icon48Done = 0;
    int32_t defaultWidth = 0;
    int32_t defaultHeight = 0;
  };

  struct IconDownloadTask {
    int32_t appId = -1;
    int size = 16;
    std::string targetPath;  // UTF-8
  };

  // The steps of a fetch.
  void CBatchInfoFetchNext();
  static void OnJsonDownloadComplete(OXHttp::HttpRequest request, void* context);
  bool ParseBatchJson(const std::string& body);
  void OnBatchInfoFetchFinished();
  void FetchNextIcon();
  static void OnIconDownloaded(OXHttp::HttpRequest request, void* context);
  void IconDownloaded(OXHttp::HttpRequest request, const IconDownloadTask& task);
  // False when the fetcher no longer exists afterwards (the sink deleted it).
  [[nodiscard]] bool OnAppRecordReady(const AppRecord& record);
  [[nodiscard]] bool DeliverApp(uint32_t appId, uint32_t mask);

  // Whether a download of the record's icon of that size was started (the
  // walk ends); marks the icon done when there is nothing to download.
  bool StartIconDownload(AppRecord& record, int size);
  void* Context() const;
  static CBatchInfoFetcher* FromContext(void* context);

  std::vector<uint32_t> m_pending;
  uint32_t m_flags = kFetchIcon48;
  std::map<uint32_t, AppRecord> m_records;
  CZRStringW m_text;
  VBatchInfoFetcherSink* m_sink;
  // Serial number of this fetcher, the context of its requests.
  uint64_t m_serial;
  // The batch requests and icon downloads running now.
  std::vector<OXHttp::HttpRequest> m_batchRequests;
  std::map<OXHttp::HttpRequest, IconDownloadTask> m_downloads;
};
