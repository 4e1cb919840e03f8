/*
 * Queries the account service for applications that friends use and holds the latest list for
 * GetApps. Each reply comes back through the static callback to OnHttpDone, which parses it and
 * then notifies the sink given last.
 */
#include "guidescreen/FriendRelevantApp.h"

#include "guidescreen/GuideWebQuery.h"

namespace {

constexpr LPCWSTR kTag = GuideWeb::kFriendsTag;
constexpr char kPath[] = "/orvix2app_friendrelevant_app";
constexpr char kQuery[] = "uin=$UIN$&clientkey=$KEY$&keyindex=18&count=8&tem=1";

}  // namespace

bool FriendRelevantApp::UpdateFriendRelevantApp(VFriendRelevantAppSink* sink) {
  if (!sink) {
    GuideWeb::Log(__LINE__, kTag, u"sink is null");
    return false;
  }
  m_sink = sink;
  // A request that never started gets no answer: the caller must not wait.
  return m_requests.Keep(GuideWeb::StartLoginQuery(kPath, kQuery, &OnHttpGetCallBack, this, kTag));
}

bool FriendRelevantApp::GetApps(std::vector<FriendAppRecord>& out) const {
  if (m_apps.empty()) return false;
  out = m_apps;
  return true;
}

void FriendRelevantApp::OnHttpGetCallBack(OXHttp::HttpRequest request, void* context) {
  if (auto* self = GuideRequestSet::Owner<FriendRelevantApp>(request, context, kTag)) self->OnHttpDone(request);
}

void FriendRelevantApp::OnHttpDone(OXHttp::HttpRequest request) {
  std::string body;
  const DWORD code = m_requests.Finish(request, body);
  // Set before the status is checked, so a failed reply also counts as loaded, and the sink
  // already sees it set.
  m_loaded = true;
  bool ok = false;
  if (code != 200) {
    GuideWeb::Log(__LINE__, u"FriendRelevantApp", u"服务器不是返回200");
  } else if ((ok = ParseJson(body))) {
    GuideWeb::Log(__LINE__, kTag, u"解析服务器json文件成功");
  }
  if (m_sink) m_sink->OnFriendRelevantAppUpdated(ok);
}

bool FriendRelevantApp::ParseJson(const std::string& body) {
  // Cleared first so that old entries never mix with new ones; a reply with a status other than
  // 200 does not get here and keeps the old list.
  m_apps.clear();
  return GuideWeb::ParseFriendsReply(body, m_apps);
}
