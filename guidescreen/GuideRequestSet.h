// The HTTP requests of one guide fetcher that are still out. A fetcher keeps
// every one it started (a newer request of the same kind does not make an
// older one unowned) and cancels them all when it goes, so that no completion
// reaches a deleted fetcher. UI thread only.
#pragma once

#include <set>

#include "core/OXHttpBinding.h"

class GuideRequestSet {
 public:
  GuideRequestSet() = default;
  ~GuideRequestSet() { CancelAll(); }
  GuideRequestSet(const GuideRequestSet&) = delete;
  GuideRequestSet& operator=(const GuideRequestSet&) = delete;

  // 0 is not kept.
  void Add(OXHttp::HttpRequest request) {
    if (request != 0) m_requests.insert(request);
  }
  // Called by the completion, which frees the request itself.
  void Finished(OXHttp::HttpRequest request) { m_requests.erase(request); }
  void CancelAll() {
    for (OXHttp::HttpRequest request : m_requests) OXHttp::oxAsyncCancel(request);
    m_requests.clear();
  }
  size_t Count() const { return m_requests.size(); }

 private:
  std::set<OXHttp::HttpRequest> m_requests;
};
