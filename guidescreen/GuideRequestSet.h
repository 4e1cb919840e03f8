// The HTTP requests of one guide fetcher that are still out. A fetcher keeps
// every one it started (a newer request of the same kind does not make an
// older one unowned) and cancels them all when it goes, so that no completion
// reaches a deleted fetcher. UI thread only.
#pragma once

#include <set>
#include <string>

#include "core/OXHttpBinding.h"
#include "winapi/types.h"

class GuideRequestSet {
 public:
  GuideRequestSet() = default;
  ~GuideRequestSet() { CancelAll(); }
  GuideRequestSet(const GuideRequestSet&) = delete;
  GuideRequestSet& operator=(const GuideRequestSet&) = delete;

  // Keeps a started request; false for 0 (nothing started, nothing will
  // complete).
  bool Keep(OXHttp::HttpRequest request);
  // In the completion: forgets the request, copies its body and frees it.
  // Answers the reply's status (200 for success).
  DWORD Finish(OXHttp::HttpRequest request, std::string& body);
  void CancelAll();
  size_t Count() const { return m_requests.size(); }

  // The fetcher a completion's context names; null (the request freed, a
  // log line under the tag) when there is none.
  template <class T>
  static T* Owner(OXHttp::HttpRequest request, void* context, LPCWSTR tag) {
    if (!context) FreeOrphan(request, tag);
    return static_cast<T*>(context);
  }

 private:
  static void FreeOrphan(OXHttp::HttpRequest request, LPCWSTR tag);

  std::set<OXHttp::HttpRequest> m_requests;
};
