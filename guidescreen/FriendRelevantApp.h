// FriendRelevantApp: fetches the applications the user's friends use (the
// account query "/orvix2app_friendrelevant_app", eight asked for) and keeps
// the last list. UI thread only; owned by the guide data service.
#pragma once

#include <string>
#include <vector>

#include "core/OXHttpBinding.h"
#include "guidescreen/GuideRecords.h"
#include "guidescreen/GuideRequestSet.h"
#include "guidescreen/GuideSinks.h"

class FriendRelevantApp {
 public:
  FriendRelevantApp() = default;
  // Cancels every request still out.
  ~FriendRelevantApp() = default;
  FriendRelevantApp(const FriendRelevantApp&) = delete;
  FriendRelevantApp& operator=(const FriendRelevantApp&) = delete;

  // Sends the query; false when the sink is null or nothing was sent.
  [[nodiscard]] bool UpdateFriendRelevantApp(VFriendRelevantAppSink* sink);
  // Copies the list; false (out untouched) when it is empty.
  bool GetApps(std::vector<FriendAppRecord>& out) const;
  // True once any reply arrived.
  bool IsLoaded() const { return m_loaded; }

  static void OnHttpGetCallBack(OXHttp::HttpRequest request, void* context);
  // Empties the list, then reads the reply into it.
  bool ParseJson(const std::string& body);

  size_t OutstandingRequests() const { return m_requests.Count(); }

 private:
  void OnHttpDone(OXHttp::HttpRequest request);

  std::vector<FriendAppRecord> m_apps;
  VFriendRelevantAppSink* m_sink = nullptr;
  GuideRequestSet m_requests;
  bool m_loaded = false;
};
