// The icon fetcher's state: requests in arrival order, the downloads under
// way and the ids whose icon files are present, waiting to be reported. The
// loader thread adds requests while the UI thread moves the queue, so every
// member is reached under the one critical section, and only through these
// operations, none of which calls out while holding it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/OXHttpBinding.h"
#include "winapi/thread.h"

class KtFetchIcon;

// One queued request.
struct FetchIconTask {
  std::u16string url;       // the icon's address
  std::u16string iconFile;  // the cache file to create
  int32_t id = -1;          // the link node's id
};

// One running download.
struct FetchIconJob {
  std::u16string url;
  std::u16string iconFile;
  KtFetchIcon* owner = nullptr;
  int32_t id = -1;
  OXHttp::HttpRequest handle = 0;
};

class FetchIconQueue {
 public:
  FetchIconQueue();
  ~FetchIconQueue();
  FetchIconQueue(const FetchIconQueue&) = delete;
  FetchIconQueue& operator=(const FetchIconQueue&) = delete;

  void Append(FetchIconTask task);
  std::optional<FetchIconTask> TakeFirst();
  size_t QueuedCount() const;

  void AddRunning(std::unique_ptr<FetchIconJob> job);
  // The job, when it is still running; it is no longer.
  std::unique_ptr<FetchIconJob> TakeRunning(FetchIconJob* job);
  std::vector<std::unique_ptr<FetchIconJob>> TakeAllRunning();
  size_t RunningCount() const;

  void AppendDone(int32_t id);
  bool HasDone() const;
  std::vector<int32_t> TakeDone();

 private:
  class Lock;

  mutable CRITICAL_SECTION m_lock;
  std::deque<FetchIconTask> m_requests;
  std::map<FetchIconJob*, std::unique_ptr<FetchIconJob>> m_running;
  std::vector<int32_t> m_done;
};
