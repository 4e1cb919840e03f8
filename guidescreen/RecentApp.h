// RecentApp: fetches the applications the user used lately (the account
// query "/orvix2app_recent_app", seven asked for) and keeps them current with
// the starts on this machine ("AppRun" of the platform's service events): a
// started application moves to the front, at most seven stay. UI thread only;
// owned by the guide data service.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/OXHttpBinding.h"
#include "guidescreen/GuideRequestSet.h"
#include "guidescreen/GuideSinks.h"
#include "winapi/types.h"

class RecentApp {
 public:
  static constexpr size_t kMaxApps = 7;
  using Entry = std::pair<uint32_t, uint32_t>;  // (app id, time)

  // Follows "AppRun" when the host's channel is there.
  RecentApp();
  // Leaves "AppRun" and cancels every request still out.
  ~RecentApp();
  RecentApp(const RecentApp&) = delete;
  RecentApp& operator=(const RecentApp&) = delete;

  [[nodiscard]] bool UpdateRecentApp(VRecentAppSink* sink);
  // Appends the ids front to back; false when the queue is empty.
  bool GetApps(std::vector<uint32_t>& out) const;
  void OnAppRun(uint32_t appId, bool success);

  static void OnHttpGetCallBack(OXHttp::HttpRequest request, void* context);
  bool ParseJson(const std::string& body);

  bool FollowsAppRun() const { return m_followsAppRun; }
  size_t OutstandingRequests() const { return m_requests.Count(); }

 private:
  static void OnAppRunEvent(void* context, DWORD appId, bool success);
  void OnHttpDone(OXHttp::HttpRequest request);

  std::deque<Entry> m_apps;
  VRecentAppSink* m_sink = nullptr;
  GuideRequestSet m_requests;
  bool m_followsAppRun = false;
};
