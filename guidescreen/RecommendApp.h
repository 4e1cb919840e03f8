// RecommendApp: fetches random guess-you-like applications (the account
// query "/orvix2app_commend_rand" with a count) and keeps their ids in reply
// order. UI thread only; owned by the guide data service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/OXHttpBinding.h"
#include "guidescreen/GuideRequestSet.h"
#include "guidescreen/GuideSinks.h"

class RecommendApp {
 public:
  RecommendApp() = default;
  ~RecommendApp() = default;
  RecommendApp(const RecommendApp&) = delete;
  RecommendApp& operator=(const RecommendApp&) = delete;

  [[nodiscard]] bool UpdateRecommendApp(VRecommendAppSink* sink, uint32_t count);
  // Copies the ids; false (out untouched) when there are none.
  bool GetApps(std::vector<uint32_t>& out) const;

  static void OnHttpGetCallBack(OXHttp::HttpRequest request, void* context);
  bool ParseJson(const std::string& body);

  size_t OutstandingRequests() const { return m_requests.Count(); }

 private:
  void OnHttpDone(OXHttp::HttpRequest request);

  std::vector<uint32_t> m_apps;
  VRecommendAppSink* m_sink = nullptr;
  GuideRequestSet m_requests;
};
