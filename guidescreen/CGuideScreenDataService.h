// CGuideScreenDataService: the model of the guide screen. Owns the four web
// fetchers, starts each fetch at its moment and announces every finished one
// on the event bus; the lists stay in the fetchers and are handed out as
// copies.
//
// Events (booleans one byte each):
//   0x40001 (ok, changed)  the category fetch finished (14 bytes)
//   0x40002 (ok)           the friends' fetch finished (9 bytes)
//   0x40003 (ok)           the recent fetch finished
//   0x40004 no data        the recent list changed through a local start
//   0x40005 (ok)           the recommendation fetch finished
//
// The friends' and recent lists are fetched at every change of the login
// status to 2, never before the first login. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Singlton.h"
#include "guidescreen/CategoryApp.h"
#include "guidescreen/FriendRelevantApp.h"
#include "guidescreen/GuideRecords.h"
#include "guidescreen/GuideSinks.h"
#include "guidescreen/RecentApp.h"
#include "guidescreen/RecommendApp.h"
#include "infohub/infohub.h"

inline constexpr uint32_t kGuideEventCategory = 0x40001;
inline constexpr uint32_t kGuideEventFriends = 0x40002;
inline constexpr uint32_t kGuideEventRecent = 0x40003;
inline constexpr uint32_t kGuideEventRecentChanged = 0x40004;
inline constexpr uint32_t kGuideEventRecommend = 0x40005;

class CGuideScreenDataService : public Singlton<CGuideScreenDataService>,
                                public VCategoryAppSink,
                                public VFriendRelevantAppSink,
                                public VRecentAppSink,
                                public VRecommendAppSink {
 public:
  CGuideScreenDataService() = default;
  ~CGuideScreenDataService() override;

  void Init() override;
  void Uninit() override;

  void BeginUpdateCategory();
  bool BeginUpdateFriendUsingAndRecent();
  [[nodiscard]] bool UpdateRecommendApp(uint32_t count);

  bool GetCategoryApps(const CZRStringW& caption, std::vector<CategoryAppRecord>& out) const;
  bool GetFriendRelevantApps(std::vector<FriendAppRecord>& out) const;
  bool GetRecommendApps(std::vector<uint32_t>& out) const;
  bool GetRecentApps(std::vector<uint32_t>& out) const;
  bool IsFriendRelevantLoaded() const;

  void OnCategoryAppUpdated(bool ok, bool changed) override;
  void OnFriendRelevantAppUpdated(bool ok) override;
  void OnRecentAppUpdated(bool ok) override;
  void OnRecentAppChanged() override;
  void OnRecommendAppUpdated(bool ok) override;

  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record, void* context);

  // For tests: the fetchers (null before Init and after Uninit).
  CategoryApp* Category() const { return m_category.get(); }
  FriendRelevantApp* Friends() const { return m_friends.get(); }
  RecentApp* Recent() const { return m_recent.get(); }
  RecommendApp* Recommend() const { return m_recommend.get(); }

 private:
  void Release();

  std::unique_ptr<CategoryApp> m_category;
  std::unique_ptr<FriendRelevantApp> m_friends;
  std::unique_ptr<RecentApp> m_recent;
  std::unique_ptr<RecommendApp> m_recommend;
  bool m_loginCallback = false;
};
