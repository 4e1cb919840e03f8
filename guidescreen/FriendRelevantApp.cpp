#include "guidescreen/FriendRelevantApp.h"

#include "guidescreen/GuideWebQuery.h"
#include "infohub/infohub.h"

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
  const std::string query =
      GuideWeb::FillQuery(kQuery, GetCurrentAccount(), GuideWeb::TicketHex(&GetSTWebTicketEngine), 0);
  const OXHttp::HttpRequest request = GuideWeb::StartAccountQuery(kPath, query, &OnHttpGetCallBack, this, kTag);
  // A request that never started gets no answer: the caller must not wait.
  if (request == 0) return false;
  m_requests.Add(request);
  return true;
}

bool FriendRelevantApp::GetApps(std::vector<FriendAppRecord>& out) const {
  if (m_apps.empty()) return false;
  out = m_apps;
  return true;
}

void FriendRelevantApp::OnHttpGetCallBack(OXHttp::HttpRequest request, void* context) {
  if (!context) {
    GuideWeb::Log(__LINE__, kTag, u"completion without its fetcher");
    OXHttp::oxFreeHttp(request);
    return;
  }
  static_cast<FriendRelevantApp*>(context)->OnHttpDone(request);
}

void FriendRelevantApp::OnHttpDone(OXHttp::HttpRequest request) {
  m_requests.Finished(request);
  const std::string body = GuideWeb::Body(request);
  m_loaded = true;
  const DWORD code = OXHttp::oxGetHttpCode(request);
  OXHttp::oxFreeHttp(request);
  if (code != 200) {
    GuideWeb::Log(__LINE__, u"FriendRelevantApp", u"服务器不是返回200");
    if (m_sink) m_sink->OnFriendRelevantAppUpdated(false);
    return;
  }
  const bool ok = ParseJson(body);
  if (ok) GuideWeb::Log(__LINE__, kTag, u"解析服务器json文件成功");
  if (m_sink) m_sink->OnFriendRelevantAppUpdated(ok);
}

bool FriendRelevantApp::ParseJson(const std::string& body) {
  m_apps.clear();
  return GuideWeb::ParseFriendsReply(body, m_apps);
}
