/*
 * Runs HTTP and HTTPS requests, either GETs into memory or downloads into a file, on a worker
 * thread that drives curl, and reports back through tasks posted to the UI thread. Start checks
 * the arguments, fills a Request and queues it; the worker picks it up, curl's callbacks gather
 * headers and body, and FinishTransfer publishes the result under the mutex before it posts the
 * completion. The getters answer only for a published result, which nothing writes again. Release
 * forgets a handle and cancels what still runs. Shutdown joins the worker before freeing the multi
 * handle, then raises the generation so that tasks posted earlier do nothing.
 */
#include "HttpEngine.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#include "sharedkit/PlatformLog.h"
#include "winapi/dispatch.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace oxhttp {

namespace {

// The curl limits are typed long because curl_easy_setopt is variadic and reads these options as
// long; a plain int could be read with the wrong size.
constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutMs = 15000;
// A transfer that moves less than one byte per second for this long ends.
constexpr long kStallSeconds = 60;

void Log(int level, const std::string& text) {
  std::u16string wide = winapi::internal::FromUtf8(text);
  // The text goes in as an argument, not as the format, so a percent sign in a URL is printed as
  // it stands.
  sharedkit::internal::LogPlatform(level, u"OXHttp", u"%s", wide.c_str());
}

// What a log line may show of a URL: no query and no fragment, which is
// where the services carry account numbers and web tickets.
std::string LoggableUrl(const std::string& url) {
  // "/list?id=7" is logged as "/list?..."; a cut at "#" gets the same ending.
  size_t cut = url.find_first_of("?#");
  return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

// Only the text is folded, so the prefix must be given in lower case. The folding covers ASCII
// letters alone and does not depend on the locale.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t length = std::strlen(prefix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string ToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks has no first character to keep, and substr would throw on npos.
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool HasControlCharacters(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // character without this conversion.
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

// The caller's header block as single lines; a line without a name and a
// colon is dropped, so a header text can never smuggle in a second request.
std::vector<std::string> SplitHeaderLines(LPCSTR headers) {
  std::vector<std::string> lines;
  if (!headers) return lines;
  std::string block(headers);
  size_t start = 0;
  // For "A: 1\r\nB: 2" (size 10) the first newline is at 5, so the pieces start at 0 and 6; the
  // last one ends at 10, start becomes 11 and the loop stops. Trim takes the "\r" off, and a
  // closing newline only yields an empty piece, which is skipped.
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    std::string line = Trim(block.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || HasControlCharacters(line)) {
      Log(1, "a request header line without a name was dropped");
      continue;
    }
    lines.push_back(line);
  }
  return lines;
}

// "scheme://host:port" of a URL, lower case, the port always written;
// empty when curl cannot read it.
std::string OriginOf(const char* url) {
  if (!url) return {};
  CURLU* parts = curl_url();
  if (!parts) return {};
  std::string origin;
  // The three pointers start as null because the chain below stops at its first failure, and all
  // of them are handed to curl_free whatever was reached.
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    // An https URL for "Host" without a port ends in "host:443", since CURLU_DEFAULT_PORT fills
    // the port in. A URL that spells out 443 therefore compares equal to one that leaves it out.
    origin = ToLower(std::string(scheme) + "://" + host + ":" + port);
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(parts);
  return origin;
}

void EnsureCurlGlobal() {
  // Both Startup and Start come through here, possibly many times; the flag keeps the global
  // set-up to a single run.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// One request from Start to Release. The table, the two queues and the worker's active map share
// ownership, so it outlives its handle while the worker still uses it. The incoming fields belong
// to the worker without a lock; their published counterparts are filled in one step under the
// mutex, together with finished.
struct Request {
  OXHTTP_REQUEST handle = 0;
  uint64_t generation = 0;
  HttpEngine* engine = nullptr;
  OXHttpCompletion done = nullptr;
  void* context = nullptr;
  OXHttpProgress progress = nullptr;
  std::string url;
  bool https = false;
  std::vector<std::string> headerLines;
  bool download = false;
  fs::path target;
  fs::path temp;
  uint64_t maxBytes = kDefaultMaxBytes;
  DWORD totalMs = kDefaultTotalMs;
  // Set for OXHTTP_SAME_ORIGIN: every address of the chain must have it.
  std::string origin;

  // The worker's, from the moment it takes the request until it finishes it.
  FILE* file = nullptr;
  CURL* easy = nullptr;
  curl_slist* slist = nullptr;
  std::string incomingBody;
  std::vector<std::pair<std::string, std::string>> incomingHeaders;
  uint64_t written = 0;
  // Both flags record why a callback stopped the transfer, because curl's own result code only
  // says that a callback did.
  bool bodyTooLarge = false;
  bool leftOrigin = false;
  char error[CURL_ERROR_SIZE] = {};

  // Published under the engine's mutex when the transfer ends.
  bool finished = false;
  DWORD code = 0;
  bool success = false;
  std::string body;
  std::string finalUrl;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  bool delivered = false;
  bool inFlight = false;

  // Set on the UI thread, read by the worker without the lock to stop early.
  std::atomic<bool> released{false};

  // Progress: the worker stores the numbers, one task at a time carries the
  // latest ones to the UI thread.
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> total{0};
  std::atomic<bool> progressPending{false};
  // No real count equals UINT64_MAX, so the first report always differs from these, even one of 0
  // of 0 for an empty download.
  uint64_t reportedReceived = UINT64_MAX;  // UI thread
  uint64_t reportedTotal = UINT64_MAX;
};

namespace {

// Takes one piece of the body. Returning a count other than the one offered makes curl end the
// transfer with a write error, which is how release, the size limit and a failed disk write all
// stop it.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  size_t bytes = size * count;
  if (request->released.load()) return 0;
  const uint64_t had = request->download ? request->written : request->incomingBody.size();
  // Checked before anything is stored, so the limit itself is allowed: with a limit of 100 and 90
  // held, 10 more bytes are taken and 11 are refused whole.
  if (had + bytes > request->maxBytes) {
    request->bodyTooLarge = true;
    return 0;
  }
  if (request->download) {
    if (std::fwrite(data, 1, bytes, request->file) != bytes) return 0;
    request->written += bytes;
    return bytes;
  }
  request->incomingBody.append(data, bytes);
  return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  size_t bytes = size * count;
  std::string line(data, bytes);
  // Each reply of a redirect chain starts with its status line; only the
  // headers of the last reply count.
  if (StartsWithNoCase(line, "http/")) {
    request->incomingHeaders.clear();
    return bytes;
  }
  size_t colon = line.find(':');
  if (colon != std::string::npos && colon > 0) {
    // Names are stored in lower case so that Header can compare them directly. Repeated headers
    // are all kept, in the order they came.
    request->incomingHeaders.emplace_back(ToLower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
  }
  return bytes;
}

// Before each request of a redirect chain is sent: one that would leave the
// first address's origin is never asked.
int OnBeforeRequest(void* user, char*, char*, int, int) {
  auto* request = static_cast<Request*>(user);
  char* url = nullptr;
  // A URL that cannot be read gives an empty origin. Start never lets an empty origin through for
  // a same-origin request, so the comparison fails and the request is not sent.
  if (curl_easy_getinfo(request->easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || OriginOf(url) != request->origin) {
    request->leftOrigin = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

// curl calls this regularly even while no data moves, so a released request is noticed on a silent
// connection too, where OnBody would not run.
int OnTransferInfo(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t) {
  auto* request = static_cast<Request*>(user);
  if (request->released.load()) return 1;  // aborts the transfer
  if (!request->progress) return 0;
  // curl gives 0 for a size it does not know, so a total of 0 reaches the caller as "not known
  // yet".
  uint64_t now = downloadNow > 0 ? static_cast<uint64_t>(downloadNow) : 0;
  uint64_t total = downloadTotal > 0 ? static_cast<uint64_t>(downloadTotal) : 0;
  if (now == request->received.load() && total == request->total.load()) return 0;
  request->received.store(now);
  request->total.store(total);
  request->engine->PostProgress(*request);
  return 0;
}

}  // namespace

HttpEngine& HttpEngine::Instance() {
  static HttpEngine engine;
  return engine;
}

HttpEngine::~HttpEngine() { Shutdown(); }

void HttpEngine::Startup() {
  EnsureCurlGlobal();
  std::lock_guard guard(m_mutex);
  EnsureWorkerLocked();
}

// Returns 0 when the request is refused, and then no callback is ever made. Otherwise the
// completion comes later, as a task posted by the worker. The checks and the Request are done
// without the lock, since nobody else can see the object yet.
OXHTTP_REQUEST HttpEngine::Start(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done, void* context,
                                OXHttpProgress progress, const OXHttpLimits* limits) {
  if (!url || !done) {
    Log(1, "a request without a URL or a completion was refused");
    return 0;
  }
  auto request = std::make_shared<Request>();
  request->url = url;
  request->https = StartsWithNoCase(request->url, "https://");
  if (!request->https && !StartsWithNoCase(request->url, "http://")) {
    Log(1, "refused a request that is neither http nor https: " + LoggableUrl(request->url));
    return 0;
  }
  if (HasControlCharacters(request->url)) {
    Log(1, "refused a URL with control characters");
    return 0;
  }
  // A limit of 0 keeps the default. If the default size is N, a GET asking for 2N stays at N and
  // one asking for N/2 gets N/2, while a download gets either as asked.
  if (limits) {
    // A GET holds its body in memory: never more than the default.
    if (limits->maxBytes != 0 && (path || limits->maxBytes < kDefaultMaxBytes)) request->maxBytes = limits->maxBytes;
    if (limits->totalMs != 0) request->totalMs = limits->totalMs;
    if (limits->flags & OXHTTP_SAME_ORIGIN) {
      request->origin = OriginOf(url);
      if (request->origin.empty()) {
        Log(1, "refused a URL without an origin: " + LoggableUrl(request->url));
        return 0;
      }
    }
  }
  request->headerLines = SplitHeaderLines(headers);
  request->done = done;
  request->context = context;
  request->progress = progress;
  request->engine = this;

  if (path) {
    // Refused here are paths that do not map to a host path and those that end in a separator and
    // so name no file.
    auto host = winapi::internal::ToHostPath(winapi::internal::FromUtf8(path));
    if (!host || host->filename().empty()) {
      Log(1, std::string("refused a download into a path that is not under the platform root: ") + path);
      return 0;
    }
    request->download = true;
    request->target = *host;
  }

  EnsureCurlGlobal();
  std::lock_guard guard(m_mutex);
  request->handle = NextHandleLocked();
  request->generation = m_generation;
  if (request->download) {
    // The temporary file is made here, so that a target folder that does not
    // exist fails the start rather than the transfer.
    request->temp = request->target;
    // For handle 7, "a.zip" is written as "a.zip.oxpart7". The handle keeps two downloads to one
    // target apart, and staying in the target's folder lets the final step be a plain rename.
    request->temp += ".oxpart" + std::to_string(request->handle);
    request->file = std::fopen(request->temp.c_str(), "wb");
    if (!request->file) {
      Log(1, std::string("cannot write the download file ") + request->temp.string());
      return 0;
    }
  }
  EnsureWorkerLocked();
  m_requests.emplace(request->handle, request);
  m_toAdd.push_back(request);
  // The worker cannot take the request before the lock is let go, so it never meets one that is
  // queued but not counted. Each request counted here is later taken off by LandedLocked or by
  // Shutdown's reset.
  request->inFlight = true;
  ++m_inFlight;
  WakeLocked();
  return request->handle;
}

DWORD HttpEngine::Code(OXHTTP_REQUEST handle) {
  std::lock_guard guard(m_mutex);
  Request* request = FindFinishedLocked(handle);
  // 0 stands for an unknown handle, a request that is not finished, and a transfer that ended
  // without any HTTP reply.
  return request ? request->code : 0;
}

// The pointer leads into the Request itself and is good until the handle is released or the engine
// shut down. It can be used after the lock is gone because a finished result is not written again.
// A download gives an empty string, as its bytes went to the file.
LPCSTR HttpEngine::Body(OXHTTP_REQUEST handle) {
  std::lock_guard guard(m_mutex);
  Request* request = FindFinishedLocked(handle);
  return request ? request->body.c_str() : nullptr;
}

// The body may contain zero bytes, so its length has to come from here and not from a search for
// the terminator.
DWORD HttpEngine::BodyLength(OXHTTP_REQUEST handle) {
  std::lock_guard guard(m_mutex);
  Request* request = FindFinishedLocked(handle);
  return request ? static_cast<DWORD>(request->body.size()) : 0;
}

LPCSTR HttpEngine::Header(OXHTTP_REQUEST handle, LPCSTR name) {
  if (!name) return nullptr;
  // OnHeader stored the names in lower case; "ETag" has to become "etag" to match.
  const std::string wanted = ToLower(name);
  std::lock_guard guard(m_mutex);
  Request* request = FindFinishedLocked(handle);
  if (!request) return nullptr;
  // The last of repeated headers, as most servers mean it.
  for (auto it = request->headers.rbegin(); it != request->headers.rend(); ++it) {
    if (it->first == wanted) return it->second.c_str();
  }
  return nullptr;
}

LPCSTR HttpEngine::FinalUrl(OXHTTP_REQUEST handle) {
  std::lock_guard guard(m_mutex);
  Request* request = FindFinishedLocked(handle);
  return request ? request->finalUrl.c_str() : nullptr;
}

BOOL HttpEngine::Success(OXHTTP_REQUEST handle) {
  std::lock_guard guard(m_mutex);
  Request* request = FindFinishedLocked(handle);
  // True needs a complete transfer with a status from 200 to 299 and, for a download, the file
  // moved into place. A 404 that arrived whole gives FALSE, though Code still reports 404.
  return request && request->success ? TRUE : FALSE;
}

// What happens depends on how far the request got: a finished one is only forgotten, a queued one
// is withdrawn and cleaned up here, and one the worker has taken is passed back to it for
// cancelling.
void HttpEngine::Release(OXHTTP_REQUEST handle) {
  std::shared_ptr<Request> request;
  {
    std::lock_guard guard(m_mutex);
    auto it = m_requests.find(handle);
    if (it == m_requests.end()) return;
    // This copy keeps the Request alive once the table entry is erased.
    request = it->second;
    m_requests.erase(it);
    request->released.store(true);
    if (request->finished) return;
    auto queued = std::find(m_toAdd.begin(), m_toAdd.end(), request);
    if (queued != m_toAdd.end()) {
      // Not taken by the worker yet: nothing of it runs.
      m_toAdd.erase(queued);
      LandedLocked(*request);
    } else {
      // The worker owns the curl handle and the open file from the moment it took the request, so
      // they must not be touched from this thread.
      m_toCancel.push_back(request);
      WakeLocked();
      return;
    }
  }
  // Only a request withdrawn from the queue gets this far. Its temporary file was already opened
  // by Start.
  if (request->file) {
    std::fclose(request->file);
    request->file = nullptr;
    std::error_code ec;
    fs::remove(request->temp, ec);
  }
}

void HttpEngine::Shutdown() {
  std::thread worker;
  {
    std::lock_guard guard(m_mutex);
    m_stop = true;
    WakeLocked();
    // Moving the thread out lets the join happen without the lock. The worker needs the mutex to
    // finish its loop and drop its transfers, so joining with it held would deadlock.
    worker = std::move(m_worker);
  }
  if (worker.joinable()) worker.join();
  std::deque<std::shared_ptr<Request>> unstarted;
  {
    std::lock_guard guard(m_mutex);
    // Requests the worker never took are still here; those it took were dropped by the worker
    // itself before it ended. No completion is called for either.
    unstarted.swap(m_toAdd);
    m_toCancel.clear();
    m_requests.clear();
    // The queued requests do not pass through LandedLocked, so the count is reset and the waiters
    // are woken directly.
    m_inFlight = 0;
    m_idle.notify_all();
    ++m_generation;
    // Only after the join: the worker has by then removed its easy handles and no longer uses the
    // multi handle.
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    m_multi = nullptr;
    // With the flag cleared, a later Startup or Start can bring up a new worker. The CA file is
    // forgotten as well and must be set again.
    m_stop = false;
    m_caFile.clear();
  }
  for (auto& request : unstarted) {
    if (request->file) std::fclose(request->file);
    request->file = nullptr;
    std::error_code ec;
    if (request->download) fs::remove(request->temp, ec);
  }
}

void HttpEngine::SetTrustedCaFile(const fs::path& pemFile) {
  std::lock_guard guard(m_mutex);
  // Read by the worker on each round and applied as it adds a transfer, so those already running
  // keep the setting they began with.
  m_caFile = pemFile.string();
}

size_t HttpEngine::LiveCount() {
  std::lock_guard guard(m_mutex);
  return m_requests.size();
}

size_t HttpEngine::RunningCount() { return m_runningCount.load(); }

bool HttpEngine::WorkerRunning() {
  std::lock_guard guard(m_mutex);
  return m_worker.joinable();
}

void HttpEngine::EnsureWorkerLocked() {
  if (m_worker.joinable()) return;
  // Must exist before the thread does, because WorkerLoop reads m_multi once at its start, without
  // the lock.
  if (!m_multi) m_multi = curl_multi_init();
  if (!m_multi) {
    Log(1, "curl_multi_init failed");
    return;
  }
  m_worker = std::thread([this] { WorkerLoop(); });
}

OXHTTP_REQUEST HttpEngine::NextHandleLocked() {
  // Handles are not reused while the counter lasts, so a stale handle in a
  // caller's hands finds nothing rather than someone else's request.
  for (;;) {
    OXHTTP_REQUEST handle = m_nextHandle++;
    // 0 is skipped because Start returns it for a refusal, and a handle still in the table is
    // skipped should the counter come round.
    if (handle != 0 && m_requests.count(handle) == 0) return handle;
  }
}

// Gives null for an unknown handle and for a running request alike. The raw pointer is kept alive
// by the table, so look at it only while the lock is held.
Request* HttpEngine::FindFinishedLocked(OXHTTP_REQUEST handle) {
  auto it = m_requests.find(handle);
  if (it == m_requests.end() || !it->second->finished) return nullptr;
  return it->second.get();
}

// May be called twice for one request, for instance when it is released just as it finishes and
// the cancel is handled on the next round. The flag makes sure that it is counted down once.
void HttpEngine::LandedLocked(Request& request) {
  if (!request.inFlight) return;
  request.inFlight = false;
  if (m_inFlight > 0 && --m_inFlight == 0) m_idle.notify_all();
}

// Returns false if requests are still in flight when the time is up. Idle means that the
// completions have been posted, not that they have run.
bool HttpEngine::WaitUntilIdle(uint32_t realTimeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_idle.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [this] { return m_inFlight == 0; });
}

void HttpEngine::WakeLocked() {
  // curl allows this call from another thread. A wake-up sent while the worker is not polling
  // makes its next poll return at once, so none is lost.
  if (m_multi) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void HttpEngine::WorkerLoop() {
  auto* multi = static_cast<CURLM*>(m_multi);
  for (;;) {
    std::deque<std::shared_ptr<Request>> toAdd;
    std::vector<std::shared_ptr<Request>> toCancel;
    std::string caFile;
    {
      std::lock_guard guard(m_mutex);
      if (m_stop) break;
      // The queues are swapped out so that the curl work runs without the lock; dropping and
      // finishing a transfer both take the mutex again. Release removes a request from m_toAdd
      // before the swap or queues a cancel after it, so no request is in both lists of one round.
      toAdd.swap(m_toAdd);
      toCancel.swap(m_toCancel);
      caFile = m_caFile;
    }
    for (auto& request : toCancel) DropTransfer(*request);
    for (auto& request : toAdd) {
      AddTransfer(request);
      if (request->easy && !caFile.empty()) curl_easy_setopt(request->easy, CURLOPT_CAINFO, caFile.c_str());
      // The handle is null if AddTransfer could not create it; that request has already been
      // finished as failed.
      if (request->easy) curl_multi_add_handle(multi, request->easy);
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = m_active.find(message->easy_handle);
      if (it == m_active.end()) continue;
      // A copy, since FinishTransfer erases the map entry that a reference would point into.
      std::shared_ptr<Request> request = it->second;
      FinishTransfer(request, message->data.result);
    }
    // Sleeps until a socket is ready, WakeLocked is called or a second has passed.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Stopping: whatever still runs is abandoned, its files removed.
  std::vector<std::shared_ptr<Request>> active;
  // Copied first because DropTransfer erases from m_active, which would invalidate the iteration.
  for (auto& [easy, request] : m_active) active.push_back(request);
  for (auto& request : active) DropTransfer(*request);
}

void HttpEngine::AddTransfer(const std::shared_ptr<Request>& request) {
  CURL* easy = curl_easy_init();
  if (!easy) {
    Log(1, "curl_easy_init failed");
    FinishTransfer(request, CURLE_FAILED_INIT);
    return;
  }
  request->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
  // curl keeps this raw pointer, as do the callback options below. The shared pointer put into
  // m_active holds the Request until the easy handle is cleaned up.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
  // Keeps curl from using signals for its timeouts, which does not go with a program of several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // A secure request never continues in the clear.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, request->https ? "https" : "http,https");
  // Certificate checks are always on; nothing in this library turns them off.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // Covers the whole transfer, connecting and redirects included, while the two options above only
  // end one that has stalled.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request->totalMs));
  // A body announced larger than the limit is refused before it comes;
  // OnBody counts what comes unannounced.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->maxBytes));
  if (!request->origin.empty()) {
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnBeforeRequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, request.get());
  }
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "OXHttp/1.0");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request.get());
  // curl leaves the progress function uncalled by default. It is needed even without a progress
  // callback, as it also stops released requests.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  // curl does not copy this list, so it is kept in the Request and freed only after the easy
  // handle.
  for (const auto& line : request->headerLines) request->slist = curl_slist_append(request->slist, line.c_str());
  if (request->slist) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->slist);
  m_active.emplace(easy, request);
  m_runningCount.store(m_active.size());
}

// Ends a transfer without publishing or delivering anything. Each part is checked first, so a
// cancel that arrives after the request has finished does no harm.
void HttpEngine::DropTransfer(Request& request) {
  if (request.easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), request.easy);
    // Not the last owner: the caller's list still holds the Request, so the reference stays valid.
    m_active.erase(request.easy);
    m_runningCount.store(m_active.size());
    curl_easy_cleanup(request.easy);
    request.easy = nullptr;
  }
  if (request.slist) curl_slist_free_all(request.slist);
  request.slist = nullptr;
  if (request.file) {
    std::fclose(request.file);
    request.file = nullptr;
    std::error_code ec;
    fs::remove(request.temp, ec);
  }
  std::lock_guard guard(m_mutex);
  LandedLocked(request);
}

void HttpEngine::FinishTransfer(const std::shared_ptr<Request>& request, int curlResult) {
  long code = 0;
  std::string finalUrl;
  if (request->easy) {
    // Everything wanted from the easy handle is read before its cleanup, and the URL is copied
    // because its memory belongs to the handle.
    curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &code);
    char* effective = nullptr;
    if (curl_easy_getinfo(request->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
      finalUrl = effective;
    }
  }
  if (request->easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), request->easy);
    m_active.erase(request->easy);
    m_runningCount.store(m_active.size());
    curl_easy_cleanup(request->easy);
    request->easy = nullptr;
  }
  if (request->slist) curl_slist_free_all(request->slist);
  request->slist = nullptr;

  // curl reports CURLE_OK for any reply that arrived whole, a 404 or 500 included, so the status
  // has to be checked too.
  bool ok = curlResult == CURLE_OK && code >= 200 && code < 300;
  if (request->download) {
    // Closing writes out what is still buffered, so a full disk may show only here; such a file
    // must not be moved into place.
    bool closed = request->file && std::fclose(request->file) == 0;
    request->file = nullptr;
    std::error_code ec;
    if (ok && closed && !request->released.load()) {
      // The target's name is touched only now, once the file is complete, so a failed transfer
      // leaves an earlier file there as it was.
      fs::rename(request->temp, request->target, ec);
      if (ec) {
        Log(1, "cannot move the download into place: " + request->target.string());
        ok = false;
      }
    } else {
      ok = false;
    }
    if (!ok) fs::remove(request->temp, ec);
  }
  if (curlResult != CURLE_OK) {
    std::string why;
    // The flags are asked before the error text, which for a transfer stopped by a callback would
    // only name the callback.
    if (request->bodyTooLarge || curlResult == CURLE_FILESIZE_EXCEEDED) {
      why = "the reply is larger than its limit of " + std::to_string(request->maxBytes) + " bytes";
    } else if (request->leftOrigin) {
      why = "a redirect to another origin was refused: " + LoggableUrl(finalUrl);
    } else if (curlResult == CURLE_OPERATION_TIMEDOUT) {
      why = "it timed out (its limit: " + std::to_string(request->totalMs) + " ms in all)";
    } else {
      why = request->error[0] ? std::string(request->error)
                              : std::string(curl_easy_strerror(static_cast<CURLcode>(curlResult)));
    }
    Log(2, "request " + std::to_string(request->handle) + " to " + LoggableUrl(request->url) + " failed: " + why);
    // What came of a body cut at a limit is no reply: nobody reads a part.
    if (request->bodyTooLarge || curlResult == CURLE_FILESIZE_EXCEEDED || curlResult == CURLE_OPERATION_TIMEDOUT) {
      request->incomingBody.clear();
    }
  }

  bool deliver;
  {
    std::lock_guard guard(m_mutex);
    // Set under the same lock as the results, so a getter sees either nothing or all of them.
    // Release marks a request under this lock too, so the choice to deliver cannot fall between
    // the two.
    request->finished = true;
    request->code = static_cast<DWORD>(code);
    request->success = ok;
    request->body = std::move(request->incomingBody);
    request->finalUrl = std::move(finalUrl);
    request->headers = std::move(request->incomingHeaders);
    deliver = !request->released.load();
  }
  // In flight until its calls are posted: whoever waits for the engine to be
  // idle finds every completion in the UI thread's queue.
  struct Land {
    HttpEngine* engine;
    Request& request;
    // Runs on every way out, the early return included. It takes the mutex, so the block above has
    // to have let go of it.
    ~Land() {
      std::lock_guard guard(engine->m_mutex);
      engine->LandedLocked(request);
    }
  } land{this, *request};
  if (!deliver) return;
  if (request->progress && ok) {
    // The last numbers reach the caller before the completion.
    request->received.store(request->written);
    if (request->total.load() < request->written) request->total.store(request->written);
    PostProgress(*request);
  }
  // The task carries the handle and generation instead of the Request, so that it finds nothing if
  // the request was released or the engine shut down before it ran.
  const uint64_t generation = request->generation;
  const OXHTTP_REQUEST handle = request->handle;
  if (!winapi::internal::PostUiTask([this, generation, handle] { DeliverCompletion(generation, handle); })) {
    Log(1, "no UI thread: the completion of request " + std::to_string(handle) + " is lost");
  }
}

void HttpEngine::PostProgress(Request& request) {
  // Fifty changes before the UI thread gets round to it cost one task, which reads the newest
  // numbers when it runs.
  if (request.progressPending.exchange(true)) return;
  const uint64_t generation = request.generation;
  const OXHTTP_REQUEST handle = request.handle;
  if (!winapi::internal::PostUiTask([this, generation, handle] { DeliverProgress(generation, handle); })) {
    // Without this reset the flag would stay set and hold back every later report of this request.
    request.progressPending.store(false);
  }
}

void HttpEngine::DeliverCompletion(uint64_t generation, OXHTTP_REQUEST handle) {
  OXHttpCompletion done;
  void* context;
  {
    std::lock_guard guard(m_mutex);
    if (generation != m_generation) return;
    auto it = m_requests.find(handle);
    if (it == m_requests.end() || it->second->delivered) return;
    it->second->delivered = true;
    done = it->second->done;
    context = it->second->context;
  }
  // Called without the lock, which is not recursive: the callback may use the getters, Release or
  // Start, and these lock it themselves.
  done(handle, context);
}

void HttpEngine::DeliverProgress(uint64_t generation, OXHTTP_REQUEST handle) {
  OXHttpProgress progress;
  void* context;
  uint64_t received;
  uint64_t total;
  {
    std::lock_guard guard(m_mutex);
    if (generation != m_generation) return;
    auto it = m_requests.find(handle);
    if (it == m_requests.end()) return;
    Request& request = *it->second;
    // Cleared before the numbers are read. A change stored after the reading then posts a task of
    // its own, and one stored earlier is picked up here.
    request.progressPending.store(false);
    if (request.delivered || !request.progress) return;
    received = request.received.load();
    total = request.total.load();
    // The numbers may not have changed since the last report, as a task can already have carried
    // them; the caller is not told the same thing twice.
    if (received == request.reportedReceived && total == request.reportedTotal) return;
    request.reportedReceived = received;
    request.reportedTotal = total;
    progress = request.progress;
    context = request.context;
  }
  progress(handle, received, total, context);
}

}  // namespace oxhttp
