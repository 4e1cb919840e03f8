// The transfers of the HTTP library: one libcurl multi handle driven by one
// worker thread, which the engine starts on the first request and joins when
// it is reset or destroyed.
//
// Threads: starts, cancels, frees and the getters come from the UI thread;
// the worker owns the curl handles and the files being written; the two
// share the request table under one mutex. The worker reaches the UI thread
// only through posted tasks, which look the handle up again when they run,
// so a request released in the meantime calls nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "OXHttp/OXHttp.h"

namespace oxhttp {

struct Request;

class HttpEngine {
 public:
  static HttpEngine& Instance();

  HttpEngine() = default;
  ~HttpEngine();
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  void Startup();
  // path null: a GET into memory; otherwise a download into that file.
  OXHTTP_REQUEST Start(LPCSTR url, LPCSTR headers, LPCSTR path, OXHttpCompletion done, void* context,
                       OXHttpProgress progress, const OXHttpLimits* limits);

  DWORD Code(OXHTTP_REQUEST handle);
  LPCSTR Body(OXHTTP_REQUEST handle);
  DWORD BodyLength(OXHTTP_REQUEST handle);
  LPCSTR Header(OXHTTP_REQUEST handle, LPCSTR name);
  LPCSTR FinalUrl(OXHTTP_REQUEST handle);
  BOOL Success(OXHTTP_REQUEST handle);
  // Releases the handle; a request still running is cancelled.
  void Release(OXHTTP_REQUEST handle);

  // Cancels everything, joins the worker, forgets every handle.
  void Shutdown();
  void SetTrustedCaFile(const std::filesystem::path& pemFile);
  size_t LiveCount();
  size_t RunningCount();
  bool WorkerRunning();
  bool WaitUntilIdle(uint32_t realTimeoutMs);

  // Called by the curl callbacks on the worker thread.
  void PostProgress(Request& request);

 private:
  // The worker thread.
  void WorkerLoop();
  void AddTransfer(const std::shared_ptr<Request>& request);
  void FinishTransfer(const std::shared_ptr<Request>& request, int curlResult);
  void DropTransfer(Request& request);

  // Tasks on the UI thread.
  void DeliverCompletion(uint64_t generation, OXHTTP_REQUEST handle);
  void DeliverProgress(uint64_t generation, OXHTTP_REQUEST handle);

  // Called with m_mutex held.
  void EnsureWorkerLocked();
  OXHTTP_REQUEST NextHandleLocked();
  Request* FindFinishedLocked(OXHTTP_REQUEST handle);
  // The request no longer waits or runs.
  void LandedLocked(Request& request);
  void WakeLocked();

  std::mutex m_mutex;
  std::unordered_map<OXHTTP_REQUEST, std::shared_ptr<Request>> m_requests;
  std::deque<std::shared_ptr<Request>> m_toAdd;
  std::vector<std::shared_ptr<Request>> m_toCancel;
  std::thread m_worker;
  void* m_multi = nullptr;  // CURLM*
  bool m_stop = false;
  // Bumped by Shutdown: tasks posted for an earlier worker find nothing.
  uint64_t m_generation = 1;
  OXHTTP_REQUEST m_nextHandle = 1;
  std::string m_caFile;
  // The worker's transfers, by easy handle (worker thread only).
  std::unordered_map<void*, std::shared_ptr<Request>> m_active;
  std::atomic<size_t> m_runningCount{0};
  // Requests started and not yet finished, dropped or cancelled.
  size_t m_inFlight = 0;
  std::condition_variable m_idle;
};

}  // namespace oxhttp
