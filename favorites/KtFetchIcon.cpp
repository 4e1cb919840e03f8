/*
 * Works through a queue of icon requests, with two ways to a report: a file already present goes
 * onto the done list and is reported through a posted call, a missing one is downloaded and
 * reported from the download's callback. A running job is owned by the queue while the download
 * holds a bare pointer to it as its context, so jobs are taken out of the queue before they are
 * cancelled or finished.
 */
#include "favorites/KtFetchIcon.h"

#include "core/DownloadedPicture.h"
#include "core/Log.h"
#include "core/TextConv.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace {

constexpr const char16_t* kTag = u"KtFetchIcon";
// A site's icon is a few kilobytes.
constexpr OXHttp::HttpLimits kIconLimits{256u << 10, 30000, 0};

#define FETCH_LOG(...) LogWrite(u"KtFetchIcon.cpp", __LINE__, u"KtFetchIcon", 3, kTag, __VA_ARGS__)

// The error code must be read right after the failed query. A missing directory counts as missing
// too.
bool IconFileMissing(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED;
}

}  // namespace

KtFetchIcon::KtFetchIcon(IKtFetchIconCallback* sink) : m_sink(sink) { m_async.SetMethod(&KtFetchIcon::OnAsyncCall); }

KtFetchIcon::~KtFetchIcon() {
  CancelAll();
  m_async.Cancel(0);
}

void KtFetchIcon::AddRequest(const std::u16string& url, const std::u16string& iconFile, int32_t id) {
  m_queue.Append(FetchIconTask{url, iconFile, id});
}

bool KtFetchIcon::ProcessQueue() {
  bool started = false;
  // One call starts at most one download, but passes over any number of present files on the way.
  while (!started) {
    std::optional<FetchIconTask> task = m_queue.TakeFirst();
    if (!task) break;
    if (IconFileMissing(task->iconFile)) {
      // A request whose download cannot start is dropped.
      started = StartDownload(*task);
    } else {
      m_queue.AppendDone(task->id);
    }
  }
  // Posting instead of calling the sink here keeps it from re-entering ProcessQueue from within
  // ProcessQueue.
  if (m_queue.HasDone()) m_async.Post(kReportCallId);
  return started;
}

void KtFetchIcon::CancelAll() {
  // The taken jobs live until the loop ends, so each outlasts its own cancel call.
  for (std::unique_ptr<FetchIconJob>& job : m_queue.TakeAllRunning()) OXHttp::CancelAsyncDownload(job->handle);
}

bool KtFetchIcon::StartDownload(const FetchIconTask& task) {
  const std::string url = WideToUtf8(task.url);
  const std::string path = WideToUtf8(task.iconFile);
  auto job = std::make_unique<FetchIconJob>();
  job->url = task.url;
  job->iconFile = task.iconFile;
  job->owner = this;
  job->id = task.id;
  job->handle = OXHttp::oxAsyncDownloadEx(url.c_str(), nullptr, path.c_str(), &KtFetchIcon::OnDownloadDone,
                                          job.get(), nullptr, kIconLimits);
  if (job->handle == 0) {
    FETCH_LOG(u"the download of the icon of link %d did not start", task.id);
    return false;
  }
  // Moving the pointer leaves the job at its address, so the context given to the download stays
  // valid.
  m_queue.AddRunning(std::move(job));
  return true;
}

void KtFetchIcon::OnDownloadDone(OXHttp::HttpRequest request, void* context) {
  auto* job = static_cast<FetchIconJob*>(context);
  if (job == nullptr || job->owner == nullptr) {
    OXHttp::oxFreeHttp(request);
    return;
  }
  job->owner->DownloadDone(job, request);
}

void KtFetchIcon::DownloadDone(FetchIconJob* running, OXHttp::HttpRequest request) {
  std::unique_ptr<FetchIconJob> job = m_queue.TakeRunning(running);
  // The request is freed before the check, so it is released even if the job is no longer in the
  // queue.
  OXHttp::oxFreeHttp(request);
  if (!job) return;
  // A failed download leaves no file; a reply that is no picture is removed.
  if (!KeepDownloadedPicture(job->iconFile, kTag)) return;
  // The sink may move the queue on (ProcessQueue), so it is called last.
  if (m_sink != nullptr) m_sink->OnFetchIcon(job->id);
}

HRESULT KtFetchIcon::OnAsyncCall(UINT callId) {
  if (callId != kReportCallId) return 0;
  // Ids that the sink's own ProcessQueue adds are reported in the same pass.
  for (std::vector<int32_t> done = m_queue.TakeDone(); !done.empty(); done = m_queue.TakeDone()) {
    for (int32_t id : done) {
      if (m_sink != nullptr) m_sink->OnFetchIcon(id);
    }
  }
  return 0;
}
