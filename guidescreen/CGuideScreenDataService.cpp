/*
 * Passes requests to four fetchers and turns their answers into bus events. A fetch gets the
 * service as its sink; when it reports back, the service fires an event with the flags only, and
 * listeners then read the list through the getters. Init must come before any fetch: without
 * fetchers the Begin calls only log, and the getters return false. A login starts the friends' and
 * recent fetches.
 */
#include "guidescreen/CGuideScreenDataService.h"

#include "core/EventBus.h"
#include "core/EventPacket.h"
#include "core/Log.h"

namespace {

// Fires nothing if packing fails. The bytes belong to the local packet, so they are valid only
// until Fire returns.
void FireBools(uint32_t eventId, bool ok) {
  EventPacket packet;
  if (!packet.PackOne<bool>(ok)) return;
  EventBus::Instance()->Fire(eventId, packet.Data(), packet.Size());
}

// The order, ok then changed, must match the parameters of the handlers that unpack it.
void FireBools(uint32_t eventId, bool ok, bool changed) {
  EventPacket packet;
  if (!packet.PackTwo<bool, bool>(ok, changed)) return;
  EventBus::Instance()->Fire(eventId, packet.Data(), packet.Size());
}

void Milestone(LPCWSTR tag, LPCWSTR text) { LogWriteText(u"file", __LINE__, u"func", 2, tag, text); }

}  // namespace

CGuideScreenDataService::~CGuideScreenDataService() { Release(); }

// Each part is made only if absent, so a repeated Init keeps the fetchers with their lists and
// registers the login callback once. A failed registration leaves the flag false and the next Init
// tries again.
void CGuideScreenDataService::Init() {
  if (!m_category) m_category = std::make_unique<CategoryApp>();
  if (!m_friends) m_friends = std::make_unique<FriendRelevantApp>();
  if (!m_recent) m_recent = std::make_unique<RecentApp>();
  if (!m_recommend) m_recommend = std::make_unique<RecommendApp>();
  if (!m_loginCallback) m_loginCallback = AddLoginStatusChangedCallback(&OnLoginStatusChanged, this) != FALSE;
}

void CGuideScreenDataService::Uninit() { Release(); }

// Shared by Uninit and the destructor and harmless when run twice: reset accepts empty pointers,
// and the flag stops a second removal of the callback.
void CGuideScreenDataService::Release() {
  m_category.reset();
  m_friends.reset();
  m_recent.reset();
  m_recommend.reset();
  if (m_loginCallback) {
    (void)DelLoginStatusChangedCallback(&OnLoginStatusChanged);
    m_loginCallback = false;
  }
}

void CGuideScreenDataService::BeginUpdateCategory() {
  Milestone(u"PerfStand.GuideScreenBeginUpdateCategory", u"引导屏开始拉取分类推荐");
  if (m_category) (void)m_category->UpdateCategoryApp(this);
}

// Starts both fetches without waiting for either; their answers arrive as separate events. The
// return value is true even if a fetch could not start.
bool CGuideScreenDataService::BeginUpdateFriendUsingAndRecent() {
  Milestone(u"PerfStand.GuideScreenBeginUpdateFriendUsing", u"引导屏开始拉取朋友在用");
  if (m_friends) (void)m_friends->UpdateFriendRelevantApp(this);
  Milestone(u"PerfStand.GuideScreenBeginUpdateRecent", u"引导屏开始拉取最近使用");
  if (m_recent) (void)m_recent->UpdateRecentApp(this);
  return true;
}

bool CGuideScreenDataService::UpdateRecommendApp(uint32_t count) {
  return m_recommend && m_recommend->UpdateRecommendApp(this, count);
}

// Without a fetcher this returns false and leaves out as it was; the other list getters do the
// same.
bool CGuideScreenDataService::GetCategoryApps(const CZRStringW& caption, std::vector<CategoryAppRecord>& out) const {
  return m_category && m_category->GetCategoryApps(caption, out);
}

bool CGuideScreenDataService::GetFriendRelevantApps(std::vector<FriendAppRecord>& out) const {
  return m_friends && m_friends->GetApps(out);
}

bool CGuideScreenDataService::GetRecommendApps(std::vector<uint32_t>& out) const {
  return m_recommend && m_recommend->GetApps(out);
}

bool CGuideScreenDataService::GetRecentApps(std::vector<uint32_t>& out) const {
  return m_recent && m_recent->GetApps(out);
}

bool CGuideScreenDataService::IsFriendRelevantLoaded() const { return m_friends && m_friends->IsLoaded(); }

void CGuideScreenDataService::OnCategoryAppUpdated(bool ok, bool changed) {
  FireBools(kGuideEventCategory, ok, changed);
}
void CGuideScreenDataService::OnFriendRelevantAppUpdated(bool ok) { FireBools(kGuideEventFriends, ok); }
void CGuideScreenDataService::OnRecentAppUpdated(bool ok) { FireBools(kGuideEventRecent, ok); }
// Carries no data, so there is no packet to build.
void CGuideScreenDataService::OnRecentAppChanged() { EventBus::Instance()->Fire(kGuideEventRecentChanged, nullptr, 0); }
void CGuideScreenDataService::OnRecommendAppUpdated(bool ok) { FireBools(kGuideEventRecommend, ok); }

void CALLBACK CGuideScreenDataService::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord*,
                                                            void* context) {
  // The context is the service pointer given at registration in Init. Statuses other than logged
  // in start no fetch and clear no list.
  auto* self = static_cast<CGuideScreenDataService*>(context);
  LogWriteText(u"file", __LINE__, u"func", 2, u"CGuideScreen", u"Begin OnLoginStatusChanged");
  if (self && status == LOGIN_STATUS_LOGGEDIN) (void)self->BeginUpdateFriendUsingAndRecent();
  LogWriteText(u"file", __LINE__, u"func", 2, u"CGuideScreen", u"End OnLoginStatusChanged");
}
