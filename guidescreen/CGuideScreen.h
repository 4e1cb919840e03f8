// CGuideScreen: the frame of screen 3. Lays the guide panel over the work
// area, makes the recommend container and the recent row one loop turn
// after it is built, fills them from the guide data service and refills them
// whenever the service announces new data. "MyAppBtn" switches to the app
// screen.
//
// UI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "atl/atlcom.h"
#include "core/EventBus.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXPlatformCallbacks.h"
#include "guidescreen/CCategoryAppCtrl.h"
#include "guidescreen/CRecentAppCtrl.h"
#include "guidescreen/CRecommendAppContainer.h"
#include "uikit/LXObjects.h"

struct IGuideScreen : ILXControl {
  // Ends the visit of the recommendation cells (the stays on their pages).
  STDMETHOD(OnExit)() PURE;
};
PANDREL_INTERFACE_ID(IGuideScreen, "3B8F5D21-7A4C-4E9B-A1D6-58C2E7F9B403")

inline constexpr CLSID CLSID_GuideScreen = winapi::MakeGuid("{C4E2A9B7-1D3F-4A85-9E6C-7B0D2F1A3C58}");

// One row of the frame's category table.
struct GuideCategoryRow {
  const char16_t* caption;
  CategoryImageNames images;
};
inline constexpr std::array<GuideCategoryRow, 5> kGuideCategories = {{
    {u"玩游戏", {u"title_game_normal.png", u"title_game_hover.png", u"icon_game_normal.png", u"icon_game_hover.png"}},
    {u"看视频",
     {u"title_video_normal.png", u"title_video_hover.png", u"icon_video_normal.png", u"icon_video_hover.png"}},
    {u"看电子书", {u"title_book_normal.png", u"title_book_hover.png", u"icon_book_normal.png", u"icon_book_hover.png"}},
    {u"听音乐",
     {u"title_music_normal.png", u"title_music_hover.png", u"icon_music_normal.png", u"icon_music_hover.png"}},
    {u"生活帮手", {u"title_live_normal.png", u"title_live_hover.png", u"icon_live_normal.png", u"icon_live_hover.png"}},
}};

// The tick of the first switch to screen 3 (written by the addin).
void SetGuideFirstSwitchTick(DWORD tick);
DWORD GuideFirstSwitchTick();

class ATL_NO_VTABLE CGuideScreen : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                   public ATL::CComCoClass<CGuideScreen, &CLSID_GuideScreen>,
                                   public TLXCustomControl<IGuideScreen, ILXControl>,
                                   public ATL::IProvideClassInfo2Impl<&CLSID_GuideScreen, nullptr> {
  typedef TLXCustomControl<IGuideScreen, ILXControl> Base;

 public:
  static constexpr UINT kFirstSwitchCallback = 1;
  static constexpr LONG kPanelInset = 30;

  CGuideScreen();
  ~CGuideScreen() override;

  DECLARE_REGISTRY_ENTRIES(CGuideScreen)

  BEGIN_COM_MAP(CGuideScreen)
  COM_INTERFACE_ENTRY(IGuideScreen)
  COM_INTERFACE_ENTRY_CHAIN(Base)
  COM_INTERFACE_ENTRY(IProvideClassInfo)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  END_COM_MAP()

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  STDMETHODIMP OnExit() override;

  // Refreshers: 1, or 0 while their control does not exist.
  int OnCategoryAppUpdated();
  int OnFriendRelevantAppUpdated();
  int OnRecommendAppUpdated();
  int OnRecentAppUpdated();

  // For the tests.
  IRecommendAppContainer* Container() const { return m_container; }
  IRecentAppCtrl* RecentRow() const { return m_recent; }
  ILXFrame* GuidePanel() const { return m_panel; }

 private:
  bool OnCategoryEvent(bool ok, bool changed);
  bool OnFriendEvent(bool ok);
  bool OnRecentEvent(bool ok);
  bool OnRecentChangedEvent();
  bool OnRecommendEvent(bool ok);
  bool LayoutControls(int width, int height);
  HRESULT OnFirstSwitchEnd(UINT callbackId);
  HRESULT OnMyAppClick(ILXElement* sender);
  void RemoveHandlers();

  std::array<EventBus::HandlerId, 6> m_handlers;
  ATL::CComPtr<ILXFrame> m_panel;
  ATL::CComPtr<ILXFrame> m_recommendFrame;
  ATL::CComPtr<ILXFrame> m_recentFrame;
  ATL::CComPtr<ILXFrame> m_myAppButton;
  ATL::CComPtr<IRecentAppCtrl> m_recent;
  ATL::CComPtr<IRecommendAppContainer> m_container;
  CZRAsyncCallbackPtr<CGuideScreen> m_firstSwitch{this};
  CLXEventListenerHelper<CGuideScreen> m_events{this};
};
