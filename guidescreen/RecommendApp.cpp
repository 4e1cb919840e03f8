/*
 * Requests a given number of recommended applications and holds the ids of the latest parsed
 * reply. UpdateRecommendApp stores the sink and starts the query; the reply comes back through
 * OnHttpGetCallBack to OnHttpDone, which parses it and tells the sink, after which GetApps can
 * hand out the ids.
 */
#include "guidescreen/RecommendApp.h"

#include "core/OrvixEngineWrapper.h"
#include "guidescreen/GuideWebQuery.h"

namespace {

constexpr LPCWSTR kTag = GuideWeb::kRecommendTag;
constexpr char kPath[] = "/orvix2app_commend_rand";
constexpr char kQuery[] = "uin=$UIN$&clientkey=$KEY$&keyindex=18&count=$COUNT$&source=2&page=0";

}  // namespace

bool RecommendApp::UpdateRecommendApp(VRecommendAppSink* sink, uint32_t count) {
  if (!sink) {
    GuideWeb::Log(__LINE__, kTag, u"sink is null");
    return false;
  }
  m_sink = sink;
  orvix_engine_wrapper* engine = Singlton<orvix_engine_wrapper>::Instance();
  // Account and ticket come from entries of the engine wrapper, and either may be null. The query
  // then still goes out, with account 0 or an empty key.
  auto account = engine->Entry<orvix_engine_wrapper::CurrentAccountFn>(orvix_engine_wrapper::kCurrentAccount);
  auto ticket = engine->Entry<orvix_engine_wrapper::WebTicketFn>(orvix_engine_wrapper::kWebTicket);
  const std::string query =
      GuideWeb::FillQuery(kQuery, account ? account() : 0, GuideWeb::TicketHex(ticket), static_cast<int>(count));
  return m_requests.Keep(GuideWeb::StartAccountQuery(kPath, query, &OnHttpGetCallBack, this, kTag));
}

bool RecommendApp::GetApps(std::vector<uint32_t>& out) const {
  if (m_apps.empty()) return false;
  // Replaces what the caller had in out, unlike RecentApp::GetApps, which appends.
  out = m_apps;
  return true;
}

void RecommendApp::OnHttpGetCallBack(OXHttp::HttpRequest request, void* context) {
  if (auto* self = GuideRequestSet::Owner<RecommendApp>(request, context, kTag)) self->OnHttpDone(request);
}

void RecommendApp::OnHttpDone(OXHttp::HttpRequest request) {
  std::string body;
  const DWORD code = m_requests.Finish(request, body);
  bool ok = false;
  // On another status the ids of the previous reply stay available, though the sink is told false.
  if (code != 200) {
    GuideWeb::Log(__LINE__, u"RecommendApp", u"服务器不是返回200");
  } else {
    ok = ParseJson(body);
    GuideWeb::Log(__LINE__, kTag, ok ? u"解析服务器json文件成功" : u"解释Json失败");
  }
  if (m_sink) m_sink->OnRecommendAppUpdated(ok);
}

bool RecommendApp::ParseJson(const std::string& body) {
  // Cleared first, so ids of an earlier reply cannot mix with the new ones.
  m_apps.clear();
  return GuideWeb::ParseRecommendReply(body, m_apps);
}
