/*
 * Builds the guide screen's frame at once and its two child controls later, from a posted
 * callback, then copies lists from the data service into them. Bus subscriptions made in the
 * constructor lead the service's announcements to refreshers, which read the current list and pass
 * it on. A refresher returns 0 while its control is missing, so an early event changes nothing and
 * the posted callback reads the data itself. Teardown cancels the callback and the subscriptions
 * before it destroys the controls.
 */
#include "guidescreen/CGuideScreen.h"

#include <vector>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "sharedkit/ZRBSTR.h"
#include "frame/DesktopFacade.h"
#include "guidescreen/CGuideScreenDataService.h"
#include "winapi/clock.h"

OBJECT_ENTRY_AUTO(CLSID_GuideScreen, CGuideScreen)

namespace {

constexpr DWORD kButtonClick = 0x1003;
constexpr int kAppScreenId = 2;
// Start of the timing that OnFirstSwitchEnd logs; the addin writes it before it builds the screen,
// and it is 0 until then.
DWORD s_firstSwitchTick = 0;

// Makes a control inside parent, or returns an empty pointer when the parent is null or a step
// fails. CreateInstance hands out an object with no reference yet, so the CComPtr takes the first
// one and frees the object on the failure path too.
template <class T, class I>
ATL::CComPtr<I> NewControlIn(ILXFrame* parent) {
  ATL::CComObject<T>* made = nullptr;
  if (!parent || FAILED(ATL::CComObject<T>::CreateInstance(&made)) || !made) return {};
  ATL::CComPtr<I> control(made);
  if (FAILED(control->Create(parent, 0))) {
    (void)control->Destroy();
    return {};
  }
  (void)control->SetAnchor(u"FILL");
  return control;
}

CGuideScreenDataService* Service() { return Singlton<CGuideScreenDataService>::Instance(); }

}  // namespace

void SetGuideFirstSwitchTick(DWORD tick) { s_firstSwitchTick = tick; }
DWORD GuideFirstSwitchTick() { return s_firstSwitchTick; }

// Subscribing here, before any control exists, is harmless because the refreshers and
// LayoutControls test their pointers first. The ids are kept so that RemoveHandlers can undo all
// six.
CGuideScreen::CGuideScreen() {
  m_handlers[0] = AddEventHandler(kGuideEventCategory, this, &CGuideScreen::OnCategoryEvent);
  m_handlers[1] = AddEventHandler(kGuideEventFriends, this, &CGuideScreen::OnFriendEvent);
  m_handlers[2] = AddEventHandler(kGuideEventRecent, this, &CGuideScreen::OnRecentEvent);
  m_handlers[3] = AddEventHandler(kGuideEventRecentChanged, this, &CGuideScreen::OnRecentChangedEvent);
  m_handlers[4] = AddEventHandler(kGuideEventRecommend, this, &CGuideScreen::OnRecommendEvent);
  m_handlers[5] = AddEventHandler(EventId::kWorkAreaChanged, this, &CGuideScreen::LayoutControls);
  m_firstSwitch.SetMethod(&CGuideScreen::OnFirstSwitchEnd);
}

CGuideScreen::~CGuideScreen() {
  m_firstSwitch.Cancel(0);
  RemoveHandlers();
}

// Runs from both OnDestroy and the destructor; resetting each id to kNoHandler makes the second
// run do nothing.
void CGuideScreen::RemoveHandlers() {
  for (EventBus::HandlerId& id : m_handlers) {
    if (id != EventBus::kNoHandler) EventBus::RemoveHandlerById(id);
    id = EventBus::kNoHandler;
  }
}

// A missing named part gives E_FAIL with the screen half built; the caller must then call Destroy,
// as the addin does.
STDMETHODIMP CGuideScreen::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"guidescreen.xml|GuideScreen";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  if (!GetChildElementAs(ThisElement(), u"GuidePanel", &m_panel) ||
      !GetChildElementAs(ThisElement(), u"RecommendAppFrm", &m_recommendFrame) ||
      !GetChildElementAs(ThisElement(), u"RecentAppFrm", &m_recentFrame) ||
      !GetChildElementAs(ThisElement(), u"MyAppBtn", &m_myAppButton)) {
    LogWriteText(u"file", __LINE__, u"func", 2, u"CGuideScreen", u"a part of the guide screen is missing");
    return E_FAIL;
  }
  (void)SetRect(::GetScreenRect());
  // The panel keeps kPanelInset free above and below: a work area from 0 to 1040 gives a panel
  // from 30 to 1010.
  RECT work = GetWorkAreaRect();
  work.top += kPanelInset;
  work.bottom -= kPanelInset;
  (void)m_panel->SetRect(work);
  (void)m_events.AddEventListener(m_myAppButton, kButtonClick, &CGuideScreen::OnMyAppClick);
  // The child controls are left to OnFirstSwitchEnd, so Create returns before they are built and
  // filled. Cancelling first keeps a single call pending.
  m_firstSwitch.Cancel(kFirstSwitchCallback);
  (void)m_firstSwitch.Post(kFirstSwitchCallback);
  return S_OK;
}

// The posted callback goes first, or it could build controls in a screen being taken down. The
// child controls are destroyed while the frames that hold them are still referenced, and the base
// class comes last.
STDMETHODIMP CGuideScreen::OnDestroy() {
  m_firstSwitch.Cancel(0);
  m_events.RemoveAll();
  RemoveHandlers();
  if (m_container) (void)m_container->Destroy();
  m_container.Release();
  if (m_recent) (void)m_recent->Destroy();
  m_recent.Release();
  m_panel.Release();
  m_recommendFrame.Release();
  m_recentFrame.Release();
  m_myAppButton.Release();
  return Base::OnDestroy();
}

STDMETHODIMP CGuideScreen::OnExit() {
  // The container is cleared but not released, so later events still find it.
  if (m_container) (void)m_container->Clear();
  return S_OK;
}

// Second half of the construction. The container must exist before the category and friends'
// refreshers run, and the row before the recent one, since each returns 0 without its control.
// Controls already made are kept if this runs again.
HRESULT CGuideScreen::OnFirstSwitchEnd(UINT callbackId) {
  if (callbackId != kFirstSwitchCallback) return S_OK;
  if (!m_container) {
    m_container = NewControlIn<CRecommendAppContainer, IRecommendAppContainer>(m_recommendFrame);
    if (!m_container) return E_FAIL;
  }
  if (OnCategoryAppUpdated() == 0 || OnFriendRelevantAppUpdated() == 0) return E_FAIL;
  if (!m_recent) {
    m_recent = NewControlIn<CRecentAppCtrl, IRecentAppCtrl>(m_recentFrame);
    if (!m_recent) return E_FAIL;
  }
  if (OnRecentAppUpdated() == 0) return E_FAIL;
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 5 is 21
  // ms.
  LogWrite(u"file", __LINE__, u"func", 2, u"PerfStand.GuideScreenEndSwitch", u"首次切入引导屏结束计时 %d ms 耗时:%d ms",
           static_cast<int>(now), static_cast<int>(now - s_firstSwitchTick));
  return S_OK;
}

// Walks kGuideCategories in table order and hands over a row even when the service has no apps for
// its caption; the list is then empty.
int CGuideScreen::OnCategoryAppUpdated() {
  if (!m_container) return 0;
  for (const GuideCategoryRow& row : kGuideCategories) {
    std::vector<CategoryAppRecord> apps;
    (void)Service()->GetCategoryApps(CZRStringW(row.caption), apps);
    (void)m_container->AddCategory(CZRBSTR(row.caption), &row.images, &apps);
  }
  LogWriteText(u"file", __LINE__, u"func", 2, u"PerfStand.GuideScreenEndUpdateCategory", u"引导屏结束拉取分类推荐");
  return 1;
}

// Before the friends' list has loaded, only the control is created, without a list. An empty list
// would say something else: that the friends use no apps.
int CGuideScreen::OnFriendRelevantAppUpdated() {
  if (!m_container) return 0;
  if (Service()->IsFriendRelevantLoaded()) {
    std::vector<FriendAppRecord> friends;
    (void)Service()->GetFriendRelevantApps(friends);
    (void)m_container->SetFriendApps(&friends);
  } else {
    (void)m_container->CreateFriendControl();
  }
  LogWriteText(u"file", __LINE__, u"func", 2, u"PerfStand.GuideScreenEndUpdateFriendUsing", u"引导屏结束拉取朋友在用");
  return 1;
}

int CGuideScreen::OnRecommendAppUpdated() {
  if (!m_container) return 0;
  std::vector<uint32_t> ids;
  (void)Service()->GetRecommendApps(ids);
  (void)m_container->SetRecommendApps(&ids);
  LogWriteText(u"file", __LINE__, u"func", 2, u"PerfStand.GuideScreenEndUpdateFriendUsing", u"引导屏结束拉取朋友在用");
  return 1;
}

int CGuideScreen::OnRecentAppUpdated() {
  if (!m_recent) return 0;
  std::vector<uint32_t> ids;
  (void)Service()->GetRecentApps(ids);
  const std::vector<UINT32> shown(ids.begin(), ids.end());
  (void)m_recent->SetApps(&shown);
  LogWriteText(u"file", __LINE__, u"func", 2, u"PerfStand.GuideScreenEndUpdateRecent", u"引导屏结束拉取最近使用");
  return 1;
}

// A successful fetch that brought nothing new is skipped, which spares handing all the categories
// over again.
bool CGuideScreen::OnCategoryEvent(bool ok, bool changed) {
  if (ok && changed) (void)OnCategoryAppUpdated();
  return true;
}

// The result flag is ignored on purpose of the branch below: after a failed fetch the refresher
// still chooses by IsFriendRelevantLoaded.
bool CGuideScreen::OnFriendEvent(bool) {
  (void)OnFriendRelevantAppUpdated();
  return true;
}

bool CGuideScreen::OnRecentEvent(bool ok) {
  if (ok) (void)OnRecentAppUpdated();
  return true;
}

bool CGuideScreen::OnRecentChangedEvent() {
  (void)OnRecentAppUpdated();
  return true;
}

bool CGuideScreen::OnRecommendEvent(bool ok) {
  if (ok) (void)OnRecommendAppUpdated();
  return true;
}

// The sizes sent with the event are not used; both rectangles are read anew. Without a panel,
// before Create or after OnDestroy, there is nothing to lay out.
bool CGuideScreen::LayoutControls(int, int) {
  if (!m_panel) return true;
  (void)SetRect(::GetScreenRect());
  RECT work = GetWorkAreaRect();
  work.top += kPanelInset;
  (void)m_panel->SetRect(work);
  (void)Redraw(0);
  return true;
}

HRESULT CGuideScreen::OnMyAppClick(ILXElement*) {
  (void)Desk_SwitchToScreenId(kAppScreenId);
  (void)ReportClick("0x8001ec7");
  return S_OK;
}
