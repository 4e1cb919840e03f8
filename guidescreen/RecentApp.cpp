/*
 * Keeps a short list of recently used applications, newest first, fed from two sides. A web reply
 * replaces the list through OnHttpGetCallBack, OnHttpDone and ParseJson, while an "AppRun" event
 * edits it in place through OnAppRun. Both report to the sink of the last UpdateRecentApp call, so
 * before the first such call starts are recorded without a report.
 */
#include "guidescreen/RecentApp.h"

#include <algorithm>

#include "core/ExportedApi.h"
#include "guidescreen/GuideWebQuery.h"
#include "hostrpc/RpcChannel.h"
#include "infohub/infohub.h"
#include "itemgrid/ItemType.h"
#include "search/Event2.h"

namespace {

constexpr LPCWSTR kTag = GuideWeb::kRecentTag;
constexpr char kPath[] = "/orvix2app_recent_app";
constexpr char kQuery[] = "uin=$UIN$&clientkey=$KEY$&keyindex=18&count=7&tem=1";
constexpr LPCWSTR kAppRun = u"AppRun";

ServiceEventMap* EventMap() {
  RpcChannel* channel = GetRpcChannel();
  return channel ? channel->GetEventMap() : nullptr;
}

}  // namespace

RecentApp::RecentApp() {
  if (ServiceEventMap* map = EventMap()) {
    ServiceEventMap::AddHandler(map, kAppRun, RpcChannel::kDefaultTarget, new AppEvent2(&OnAppRunEvent), this);
    m_followsAppRun = true;
  }
}

RecentApp::~RecentApp() {
  if (m_followsAppRun) {
    // The map is looked up again because the channel may be gone by now; then there is nothing to
    // leave.
    if (ServiceEventMap* map = EventMap()) {
      (void)ServiceEventMap::RemoveHandler(map, kAppRun, RpcChannel::kDefaultTarget, this);
    }
  }
}

bool RecentApp::UpdateRecentApp(VRecentAppSink* sink) {
  if (!sink) {
    GuideWeb::Log(__LINE__, kTag, u"sink is null");
    return false;
  }
  // The sink is kept after the reply, since later application starts are reported to it too. It
  // must stay valid as long as replies or events can arrive.
  m_sink = sink;
  return m_requests.Keep(GuideWeb::StartLoginQuery(kPath, kQuery, &OnHttpGetCallBack, this, kTag));
}

bool RecentApp::GetApps(std::vector<uint32_t>& out) const {
  if (m_apps.empty()) return false;
  for (const Entry& entry : m_apps) out.push_back(entry.first);
  return true;
}

void RecentApp::OnAppRunEvent(void* context, DWORD appId, bool success) {
  if (context) static_cast<RecentApp*>(context)->OnAppRun(appId, success);
}

void RecentApp::OnAppRun(uint32_t appId, bool success) {
  if (!success || GetItemTypeFromId(appId) != ItemType::App || GetLoginStatus() == LOGIN_STATUS_OFFLINE) return;
  m_apps.emplace_front(appId, 0);
  // The search skips the entry just added and finds the application's earlier place. With 5, 8, 9
  // in the list, a start of 9 gives 9, 5, 8, 9 and then 9, 5, 8.
  auto older = std::find_if(m_apps.begin() + 1, m_apps.end(), [appId](const Entry& e) { return e.first == appId; });
  if (older != m_apps.end()) m_apps.erase(older);
  while (m_apps.size() > kMaxApps) m_apps.pop_back();
  if (m_sink) m_sink->OnRecentAppChanged();
}

void RecentApp::OnHttpGetCallBack(OXHttp::HttpRequest request, void* context) {
  if (auto* self = GuideRequestSet::Owner<RecentApp>(request, context, kTag)) self->OnHttpDone(request);
}

void RecentApp::OnHttpDone(OXHttp::HttpRequest request) {
  std::string body;
  const DWORD code = m_requests.Finish(request, body);
  bool ok = false;
  // Any other status leaves the previous list in place, because ParseJson, which clears it, is not
  // reached.
  if (code != 200) {
    GuideWeb::Log(__LINE__, kTag, u"服务器不是返回200");
  } else if ((ok = ParseJson(body))) {
    GuideWeb::Log(__LINE__, kTag, u"解析服务器json文件成功");
  }
  if (m_sink) m_sink->OnRecentAppUpdated(ok);
}

bool RecentApp::ParseJson(const std::string& body) {
  m_apps.clear();
  return GuideWeb::ParseRecentReply(body, m_apps);
}
