#include "core/BatchInfoFetcher.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstring>

#include "core/AppInfo.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "core/UrlEncode.h"
#include "infohub/infohub.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

constexpr LPCWSTR kTag = u"CBatchInfoFetcher";
constexpr size_t kMaxUrlLength = 2047;
constexpr uint32_t kFirstBuiltInId = 200000000;
constexpr uint32_t kLastBuiltInId = 200002000;

#define FETCH_LOG(...) LogWrite(u"BatchInfoFetcher.cpp", __LINE__, u"CBatchInfoFetcher", 2, kTag, __VA_ARGS__)

// Live fetchers by serial number. A completion carries the serial, so one
// that arrives for a fetcher that is gone, or whose address now belongs to
// another, finds nothing.
std::map<uint64_t, CBatchInfoFetcher*>& LiveFetchers() {
  static std::map<uint64_t, CBatchInfoFetcher*> fetchers;
  return fetchers;
}

uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

bool IsAlive(uint64_t serial) { return LiveFetchers().count(serial) > 0; }

// Copies a UTF-8 text into a zero-terminated field, cut before a character
// that would not fit whole.
void CopyText(char* field, size_t size, const std::string& text) {
  size_t length = std::min(text.size(), size - 1);
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  std::memcpy(field, text.data(), length);
  field[length] = 0;
}

uint32_t FileSizeOf(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  CloseHandle(file);
  if (low == INVALID_FILE_SIZE || high != 0) return 0;
  return low;
}

// A member of the object of the given type, or null.
json_object* Member(json_object* object, const char* name, json_type type) {
  json_object* value = nullptr;
  if (!json_object_object_get_ex(object, name, &value) || !value) return nullptr;
  return json_object_is_type(value, type) ? value : nullptr;
}

}  // namespace

CBatchInfoFetcher::CBatchInfoFetcher(VBatchInfoFetcherSink* sink) : m_sink(sink), m_serial(NextSerial()) {
  LiveFetchers().emplace(m_serial, this);
  OXHttp::oxHttpStartup();
}

CBatchInfoFetcher::~CBatchInfoFetcher() {
  LiveFetchers().erase(m_serial);
  // What is still running is cancelled, so that no completion of it comes.
  for (OXHttp::HttpRequest request : m_batchRequests) OXHttp::oxAsyncCancel(request);
  for (const auto& [request, task] : m_downloads) OXHttp::CancelAsyncDownload(request);
  m_records.clear();
  m_pending.clear();
}

void* CBatchInfoFetcher::Context() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(m_serial)); }

CBatchInfoFetcher* CBatchInfoFetcher::FromContext(void* context) {
  auto it = LiveFetchers().find(reinterpret_cast<uintptr_t>(context));
  return it == LiveFetchers().end() ? nullptr : it->second;
}

void CBatchInfoFetcher::FetchApps(const std::vector<uint32_t>& appIds, uint32_t flags) {
  m_flags = flags;
  for (uint32_t id : appIds) {
    if (id == 0) continue;
    if (id >= kFirstBuiltInId && id <= kLastBuiltInId) continue;
    if (DLW_OXCheckAppInstalled(id)) continue;
    m_pending.push_back(id);
  }
  FETCH_LOG(u"共有%d个应用需要获取基本信息", static_cast<int>(m_pending.size()));
  CBatchInfoFetchNext();
}

std::string CBatchInfoFetcher::BuildBatchUrl(const std::string& joinedIds) {
  const std::string host = AppInfo::GetBatchServiceHost();
  if (host.empty()) return {};
  std::string url = host + "/cgi-bin/setup_config?terminal=1&client_ver=" +
                    UrlEncodeUnreserved(Util::GetClientVersionFolder()) + "&appids=" + joinedIds +
                    "&fields=3-49-66";
  // A cut URL would ask for ids nobody meant.
  if (url.size() > kMaxUrlLength) return {};
  return url;
}

void CBatchInfoFetcher::CBatchInfoFetchNext() {
  if (m_pending.empty()) {
    OnBatchInfoFetchFinished();
    return;
  }
  const size_t count = std::min(kBatchSize, m_pending.size());
  std::string joined;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) joined += '-';
    joined += std::to_string(m_pending[i]);
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<ptrdiff_t>(count));

  const std::string url = BuildBatchUrl(joined);
  if (url.empty()) {
    FETCH_LOG(u"CBatchInfoFetcher::CBatchInfoFetchNext 无法生成拉取的url");
    OnBatchInfoFetchFinished();
    return;
  }
  const std::u16string wideUrl = Utf8ToWide(url);
  FETCH_LOG(u"CBatchInfoFetcher::CBatchInfoFetchNext 拉取的url为%s", wideUrl.c_str());
  const OXHttp::HttpRequest request = OXHttp::oxAsyncGet(url.c_str(), nullptr, &OnJsonDownloadComplete, Context(), 0);
  FETCH_LOG(u"CBatchInfoFetcher::CBatchInfoFetchNext oxAsyncGet %u", static_cast<unsigned>(request));
  if (request == 0) {
    // No completion will come: go on with what has been received.
    OnBatchInfoFetchFinished();
    return;
  }
  m_batchRequests.push_back(request);
}

void CBatchInfoFetcher::OnJsonDownloadComplete(OXHttp::HttpRequest request, void* context) {
  CBatchInfoFetcher* self = FromContext(context);
  if (!self) {
    OXHttp::oxFreeHttp(request);
    return;
  }
  auto& running = self->m_batchRequests;
  running.erase(std::remove(running.begin(), running.end(), request), running.end());

  if (OXHttp::oxGetHttpCode(request) == 200) {
    const char* body = OXHttp::oxGetHttpBody(request);
    const DWORD length = OXHttp::oxGetHttpBodyLen(request);
    const std::string text = body ? std::string(body, strnlen(body, length)) : std::string();
    if (!self->ParseBatchJson(text)) FETCH_LOG(u"CBatchInfoFetcher::OnJsonDownloadComplete ParseJsonFile失败");
    OXHttp::oxFreeHttp(request);
    self->CBatchInfoFetchNext();
    return;
  }
  OXHttp::oxFreeHttp(request);
  FETCH_LOG(u"OnJsonDownloadComplete  服务器不是返回200");
  // No further batch is asked for, but the records of the batches that
  // succeeded are still completed and delivered.
  self->OnBatchInfoFetchFinished();
}

bool CBatchInfoFetcher::ParseBatchJson(const std::string& body) {
  if (body.empty()) return false;
  json_object* root = json_tokener_parse(body.c_str());
  if (!root) return false;
  struct Release {
    json_object* object;
    ~Release() { json_object_put(object); }
  } release{root};

  json_object* ec = nullptr;
  if (!json_object_object_get_ex(root, "ec", &ec)) return false;
  if (json_object_get_int(ec) != 0) {
    FETCH_LOG(u"ec不为0，服务器繁忙，获取json文件失败");
    return false;
  }
  json_object* list = nullptr;
  if (!json_object_object_get_ex(root, "ls", &list)) return false;
  if (!json_object_is_type(list, json_type_array)) return true;

  const size_t count = json_object_array_length(list);
  for (size_t i = 0; i < count; ++i) {
    json_object* element = json_object_array_get_idx(list, i);
    if (!element || !json_object_is_type(element, json_type_object)) continue;
    json_object* id = Member(element, "id", json_type_int);
    json_object* name = Member(element, "name", json_type_string);
    json_object* runUrl = Member(element, "run_url", json_type_string);
    if (!id || !name || !runUrl) continue;
    const int64_t idValue = json_object_get_int64(id);
    if (idValue <= 0 || idValue >= 0xFFFFFFFFll || idValue > INT32_MAX) continue;

    AppRecord record;
    record.id = static_cast<int32_t>(idValue);
    record.name = json_object_get_string(name);
    record.runUrl = json_object_get_string(runUrl);
    if (json_object* field3 = Member(element, "3", json_type_string)) record.field3 = json_object_get_string(field3);
    if (json_object* flag = Member(element, "49", json_type_int)) {
      record.flag49 = static_cast<uint32_t>(json_object_get_int(flag)) & 4u;
    }
    if (json_object* kind = Member(element, "66", json_type_int)) {
      const int value = json_object_get_int(kind);
      record.browser = value == 0 ? "ie" : value == 1 ? "webkit" : "";
    }
    json_object* width = Member(element, "default_window_width", json_type_int);
    json_object* height = width ? Member(element, "default_window_height", json_type_int) : nullptr;
    if (!width || !height) continue;
    record.defaultWidth = json_object_get_int(width);
    record.defaultHeight = json_object_get_int(height);
    m_records[static_cast<uint32_t>(record.id)] = record;
  }
  return true;
}

void CBatchInfoFetcher::OnBatchInfoFetchFinished() {
  FETCH_LOG(u"CBatchInfoFetcher::OnBatchInfoFetchFinished 完成基本信息的拉取，开始拉各应用图标");
  FetchNextIcon();
}

bool CBatchInfoFetcher::StartIconDownload(AppRecord& record, int size) {
  uint8_t& done = size == 16 ? record.icon16Done : record.icon48Done;
  const uint32_t id = static_cast<uint32_t>(record.id);
  const std::string url = GetAppIconUrl(id, size);
  char folder[MAX_PATH] = {};
  const std::string file = FileNameFromUrl(url.c_str());
  if (url.empty() || file.empty() || !PathUtil::GetAppFolderA(id, folder, sizeof(folder))) return false;
  if (!Util::PathExistsUtf8(folder) && !Util::CreateDirectoryUtf8(folder)) return false;
  const std::string target = std::string(folder) + file;
  if (Util::PathExistsUtf8(target.c_str())) {
    done = 1;
    return false;
  }
  // The other chain of a second FetchApps is fetching this very file: its
  // completion carries the walk on.
  for (const auto& [request, task] : m_downloads) {
    if (task.targetPath == target) return true;
  }
  const OXHttp::HttpRequest request =
      OXHttp::oxAsyncDownload(url.c_str(), nullptr, target.c_str(), &OnIconDownloaded, Context(), nullptr);
  if (request == 0) {
    // Nothing will come back for it: a failed download counts as done.
    FETCH_LOG(u"CBatchInfoFetcher::FetchNextIcon oxAsyncDownload failed for %u", id);
    done = 1;
    return false;
  }
  m_downloads.emplace(request, IconDownloadTask{record.id, size, target});
  return true;
}

void CBatchInfoFetcher::FetchNextIcon() {
  std::vector<uint32_t> ids;
  for (const auto& [id, record] : m_records) ids.push_back(id);
  for (uint32_t id : ids) {
    auto it = m_records.find(id);
    if (it == m_records.end()) continue;
    AppRecord& record = it->second;
    bool nextRecord = false;
    for (int size : {16, 48}) {
      const uint32_t flag = size == 16 ? kFetchIcon16 : kFetchIcon48;
      const uint8_t done = size == 16 ? record.icon16Done : record.icon48Done;
      if (!(m_flags & flag) || done) continue;
      if (StartIconDownload(record, size)) return;
      // No URL or no folder: the next record. A file already there is done.
      if (!(size == 16 ? record.icon16Done : record.icon48Done)) {
        nextRecord = true;
        break;
      }
    }
    if (nextRecord) continue;
    const AppRecord ready = record;
    if (!OnAppRecordReady(ready)) return;
  }
}

void CBatchInfoFetcher::OnIconDownloaded(OXHttp::HttpRequest request, void* context) {
  CBatchInfoFetcher* self = FromContext(context);
  if (!self) {
    OXHttp::oxFreeHttp(request);
    return;
  }
  auto it = self->m_downloads.find(request);
  if (it == self->m_downloads.end()) {
    OXHttp::oxFreeHttp(request);
    return;
  }
  const IconDownloadTask task = it->second;
  self->m_downloads.erase(it);
  self->IconDownloaded(request, task);
}

void CBatchInfoFetcher::IconDownloaded(OXHttp::HttpRequest request, const IconDownloadTask& task) {
  const char* header = OXHttp::oxGetHttpHeader(request, "content-length");
  const uint32_t contentLength = header ? ParseUInt32Strict(header) : 0;
  const std::u16string target = Utf8ToWide(task.targetPath);
  const uint32_t fileSize = FileSizeOf(target);
  const bool keep = OXHttp::oxIsSuccess(request) && contentLength != 0 && contentLength == fileSize;
  if (!keep) {
    DeleteFileW(target.c_str());
    FETCH_LOG(u"CBatchInfoFetcher::OnIconDownloaded %u: %u bytes of %u, deleted", static_cast<unsigned>(task.appId),
              fileSize, contentLength);
  }
  OXHttp::oxFreeHttp(request);

  auto it = m_records.find(static_cast<uint32_t>(task.appId));
  if (it != m_records.end()) {
    (task.size == 16 ? it->second.icon16Done : it->second.icon48Done) = 1;
    const AppRecord ready = it->second;
    if (!OnAppRecordReady(ready)) return;
  }
  FetchNextIcon();
}

bool CBatchInfoFetcher::OnAppRecordReady(const AppRecord& record) {
  const uint32_t id = static_cast<uint32_t>(record.id);
  const bool want16 = (m_flags & kFetchIcon16) != 0;
  const bool want48 = (m_flags & kFetchIcon48) != 0;
  if (want16 && want48) {
    if (record.icon16Done && record.icon48Done) return DeliverApp(id, 7);
  } else if (want16) {
    if (record.icon16Done) return DeliverApp(id, 3);
  } else if (want48) {
    if (record.icon48Done) return DeliverApp(id, 5);
  } else if (m_flags & kFetchBasicInfo) {
    return DeliverApp(id, 1);
  }
  return true;
}

bool CBatchInfoFetcher::DeliverApp(uint32_t appId, uint32_t mask) {
  auto it = m_records.find(appId);
  if (it == m_records.end()) return true;
  const AppRecord record = it->second;
  // Taken out first: the sink may delete this fetcher.
  m_records.erase(it);

  AppInsertInfo info;
  std::memset(&info, 0, sizeof(info));
  info.appId = appId;
  CopyText(info.name, sizeof(info.name), record.name);
  if (mask & kFetchIcon16) CopyText(info.logo16Url, sizeof(info.logo16Url), GetAppIconUrl(appId, 16));
  if (mask & kFetchIcon48) CopyText(info.logo48Url, sizeof(info.logo48Url), GetAppIconUrl(appId, 48));
  CopyText(info.runUrl, sizeof(info.runUrl), record.runUrl);
  CopyText(info.field3, sizeof(info.field3), record.field3);
  CopyText(info.browser, sizeof(info.browser), record.browser);
  info.defaultWindowWidth = record.defaultWidth;
  info.defaultWindowHeight = record.defaultHeight;
  info.flag49 = record.flag49;
  DLW_OXInsertItemEx(info);

  if (m_sink) {
    const uint64_t serial = m_serial;
    m_sink->OnBatchInfoFetched(appId);
    if (!IsAlive(serial)) return false;
  }
  return true;
}
