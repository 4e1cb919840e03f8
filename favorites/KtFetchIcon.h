// Fetches the site icons of favorites links into the icon cache, one download
// at a time, and tells its sink which link's icon is ready. Requests come
// from any thread (the importer's, on the loader thread); the queue moves
// only when the UI thread calls ProcessQueue: once after a load, and again
// from the sink after every report.
//
// A request whose icon file exists (or cannot be checked for lack of access)
// is reported on a later turn of the message loop; one whose file is missing
// starts a download, which is reported when the downloaded file loads as a
// picture and deleted otherwise. The sink is always called without the
// queue's lock held, so the loader thread never waits on it.
#pragma once

#include <cstdint>
#include <string>

#include "core/LXPlatformCallbacks.h"
#include "core/OXHttpBinding.h"
#include "favorites/FetchIconQueue.h"
#include "favorites/IKtAsyncFuncInterface.h"
#include "favorites/IKtFetchIconCallback.h"
#include "favorites/IKtSyncFuncInterface.h"

class KtFetchIcon : public IKtSyncFuncInterface, public IKtAsyncFuncInterface {
 public:
  // The id of the asynchronous call that reports present files.
  static constexpr UINT kReportCallId = 1280;

  // The sink must outlive the fetcher's use of it.
  explicit KtFetchIcon(IKtFetchIconCallback* sink);
  // Cancels every running download: nothing is reported afterwards.
  ~KtFetchIcon() override;
  KtFetchIcon(const KtFetchIcon&) = delete;
  KtFetchIcon& operator=(const KtFetchIcon&) = delete;

  bool ProcessQueue() override;
  void CancelAll() override;
  void AddRequest(const std::u16string& url, const std::u16string& iconFile, int32_t id) override;

  size_t QueuedCount() const { return m_queue.QueuedCount(); }
  size_t RunningCount() const { return m_queue.RunningCount(); }

 private:
  HRESULT OnAsyncCall(UINT callId);
  static void OnDownloadDone(OXHttp::HttpRequest request, void* context);
  void DownloadDone(FetchIconJob* job, OXHttp::HttpRequest request);
  [[nodiscard]] bool StartDownload(const FetchIconTask& task);

  IKtFetchIconCallback* m_sink;
  FetchIconQueue m_queue;
  CZRAsyncCallbackPtr<KtFetchIcon> m_async{this};
};
