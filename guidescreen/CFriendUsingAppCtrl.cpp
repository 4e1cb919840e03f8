/*
 * Fills one cell with either the applications friends use or a list of recommendations. SetApps
 * stores the friends' records and starts a timer; FillFriendPage then fills the cells this class
 * owns, or asks the data service for recommendations when the list is empty. SetRecommendApps
 * shows its ids through the pager instead. m_friendMode records which of the two is on show, and
 * it steers the prompt, the page controls and the hover handling. Names and logos may arrive later
 * through the batch fetcher, which refreshes single cells by application id.
 */
#include "guidescreen/CFriendUsingAppCtrl.h"

#include "core/AppInfo.h"
#include "core/ConfigString.h"
#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAid.h"
#include "frame/ReportCounter.h"
#include "guidescreen/CGuideScreenDataService.h"
#include "infohub/infohub.h"

OBJECT_ENTRY_AUTO(CLSID_FriendUsingAppCtrl, CFriendUsingAppCtrl)

namespace {

constexpr DWORD kButtonClick = 0x1003;
constexpr DWORD kCellClick = 1;
// Marks a record without an application; FillFriendPage passes over it.
constexpr uint32_t kNoApp = 0xFFFFFFFFu;
constexpr DWORD kAppStoreId = 200000006;
constexpr char16_t kPictureFolder[] = u"NewDesktopFrame\\Addins\\GuideScreen\\";
constexpr char16_t kSource[] = u"guide_screen_friend";
constexpr char kStoreLinkReport[] = "0x8001f01";
constexpr UINT kCentredEllipsis = 0x8001;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// Used for clicks on the friends' cells, which this class handles itself. Recommended applications
// open through the pager with GuessParams, whose report ids differ, so the two kinds are counted
// apart.
const GuideAppOpenParams kFriendOpen = [] {
  GuideAppOpenParams params;
  params.source = kSource;
  params.runReport = "0x8001ee5";
  params.installReport = "0x8001ef9";
  return params;
}();

GuideAppPager::Params GuessParams() {
  GuideAppPager::Params params;
  params.open.source = kSource;
  params.open.runReport = "0x8001ef3";
  params.open.installReport = "0x8001efb";
  params.stayReportIds[0] = 0x8001ef1;
  params.stayReportIds[1] = 0x8001ef2;
  params.pageContainers[0] = u"RecommendContainer1";
  params.pageContainers[1] = u"RecommendContainer2";
  params.pageContainers[2] = u"RecommendContainer3";
  return params;
}

// Shared by all cells of this class, not kept per cell: each kind of list is reported once, at its
// first non-empty arrival, until ForgetReportedLists clears both flags.
bool s_friendListReported = false;
bool s_guessListReported = false;

// Interface pointers to one object may differ, while COM keeps its IUnknown pointer the same;
// hence the two queries. A null on either side gives false.
bool SameElement(ILXElement* a, IUnknown* b) {
  if (!a || !b) return false;
  ATL::CComPtr<IUnknown> ua;
  ATL::CComPtr<IUnknown> ub;
  a->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ua));
  b->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ub));
  return ua && ua == ub;
}

void Hide(ILXFrame* element, bool hidden) {
  if (element) element->SetHidden(hidden ? TRUE : FALSE);
}

// Ignores its context, so a login that ends after the cell is gone touches nothing of it.
void LoginDone(void*) {}

}  // namespace

CFriendUsingAppCtrl::CFriendUsingAppCtrl() : m_pager(GuessParams()) {
  m_timer.SetMethod(&CFriendUsingAppCtrl::OnTimer);
  // Larger when the icon-title face is SimSun.
  m_promptPainter.SetFontSize(IsIconTitleFontSimSun() ? 19 : 13);
}

// The fetcher was given a pointer to this cell, so it is dropped here too, in case OnDestroy has
// not run.
CFriendUsingAppCtrl::~CFriendUsingAppCtrl() {
  m_timer.Erase(kFillTimer);
  m_fetcher.reset();
}

void CFriendUsingAppCtrl::ForgetReportedLists() {
  s_friendListReported = false;
  s_guessListReported = false;
}

STDMETHODIMP CFriendUsingAppCtrl::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"guidescreen.xml|FriendUsingAppCtrl";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  static constexpr LPCWSTR kContainers[] = {u"RecommendContainer1", u"RecommendContainer2", u"RecommendContainer3"};
  bool complete = GetChildElementAs(ThisElement(), u"TitleImgSta", &m_title) &&
                  GetChildElementAs(ThisElement(), u"TitleIcon", &m_titleIcon) &&
                  GetChildElementAs(ThisElement(), u"TitleFrame", &m_titleFrame) &&
                  GetChildElementAs(ThisElement(), u"LoginBtn", &m_loginButton) &&
                  GetChildElementAs(ThisElement(), u"RefreshBtn", &m_refreshButton) &&
                  GetChildElementAs(ThisElement(), u"LoginPromptSta", &m_prompt) &&
                  GetChildElementAs(ThisElement(), u"FriendAppContainer", &m_friendContainer);
  // Stops at the first missing container, and does not start if an earlier part was missing.
  for (size_t i = 0; complete && i < m_recommendContainers.size(); ++i) {
    complete = GetChildElementAs(ThisElement(), kContainers[i], &m_recommendContainers[i]);
  }
  if (!complete || !m_pager.Attach(ThisElement())) {
    LogWriteText(u"file", __LINE__, u"func", 2, u"CFriendUsingAppCtrl", u"a part of the friends' cell is missing");
    // Some members may already be set, so the full teardown runs; it copes with a cell that is
    // only partly built.
    OnDestroy();
    return E_FAIL;
  }
  SetPicture(m_title, u"title_friends_normal.png");
  m_pager.UpdateDots();
  m_pager.OnMouseLeave(nullptr);
  if (GetLoginStatus() != LOGIN_STATUS_LOGGEDIN) ShowPrompt(!m_friendMode);
  (void)m_events.AddEventListener(m_loginButton, kButtonClick, &CFriendUsingAppCtrl::OnLoginClick);
  (void)m_events.AddEventListener(m_refreshButton, kButtonClick, &CFriendUsingAppCtrl::OnRefreshClick);
  (void)m_events.AddEventListener(m_title, kButtonClick, &CFriendUsingAppCtrl::OnOpenStore);
  (void)m_events.AddEventListener(m_titleIcon, kButtonClick, &CFriendUsingAppCtrl::OnOpenStore);
  return S_OK;
}

// Everything that can call back, namely the timer, the fetcher and the listeners, is stopped
// before the cells and elements are released.
STDMETHODIMP CFriendUsingAppCtrl::OnDestroy() {
  m_timer.Erase(kFillTimer);
  m_fetcher.reset();
  m_events.RemoveAll();
  m_pager.Detach();
  m_friendCellMap.clear();
  for (auto& cell : m_friendCells) cell.Release();
  for (auto& container : m_recommendContainers) container.Release();
  m_title.Release();
  m_titleIcon.Release();
  m_titleFrame.Release();
  m_loginButton.Release();
  m_refreshButton.Release();
  m_prompt.Release();
  m_friendContainer.Release();
  return Base::OnDestroy();
}

void CFriendUsingAppCtrl::WriteReport(DWORD reportId, uint16_t value) {
  (void)SetReportCounter(reportId, kReportSubId, kReportKey, value);
}

// Blanks and hides the friends' cells but keeps them with their listeners, so the next fill can
// reuse them. The blanking matters because FillFriendCell skips an empty logo or name, which would
// otherwise leave the previous application's icon or caption in place. m_friends is left alone.
void CFriendUsingAppCtrl::ResetCells() {
  m_pager.SetApps({});
  m_recommended.clear();
  // With the map empty, a late fetch result for an earlier list finds no cell and cannot overwrite
  // a reused one.
  m_friendCellMap.clear();
  const ATL::CComBSTR empty(u"");
  for (auto& cell : m_friendCells) {
    if (!cell) continue;
    cell->put_Caption(empty);
    cell->put_OverrideTip(empty);
    cell->put_StatusTip(empty);
    cell->put_IconPath(empty);
    cell->SetHidden(TRUE);
  }
}

// A null list counts as an empty one, which makes the timer's fill ask for recommendations.
STDMETHODIMP CFriendUsingAppCtrl::SetApps(const std::vector<FriendAppRecord>* apps) {
  ResetCells();
  m_friends = apps ? *apps : std::vector<FriendAppRecord>();
  // Two bytes hold the count: a larger one is written as the most they hold.
  WriteReport(kFriendCountReport, static_cast<uint16_t>(m_friends.size() > 0xFFFF ? 0xFFFF : m_friends.size()));
  if (!s_friendListReported && !m_friends.empty()) {
    // The list kind is 0 for friends' applications and 1 for recommendations.
    WriteReport(kListKindReport, 0);
    s_friendListReported = true;
  }
  // A second call before the timer fires replaces the pending fill, so only the latest list is
  // drawn.
  m_timer.Erase(kFillTimer);
  (void)m_timer.SetTimeout(kFillDelayMs, kFillTimer);
  return S_OK;
}

HRESULT CFriendUsingAppCtrl::OnTimer(UINT timerId) {
  if (timerId != kFillTimer) return S_OK;
  m_timer.Erase(kFillTimer);
  FillFriendPage();
  return S_OK;
}

// An application already in the map gets its existing cell back and the position is not used.
// Returns nullptr when no cell could be made.
IOrvixItem* CFriendUsingAppCtrl::CreateFriendCell(size_t position, uint32_t appId) {
  auto found = m_friendCellMap.find(appId);
  if (found != m_friendCellMap.end()) return found->second;
  ATL::CComPtr<IOrvixItem> cell = GuideAppPager::NewCell(m_friendContainer, position, appId);
  if (!cell) return nullptr;
  (void)m_events.AddEventListener(cell, kCellClick, &CFriendUsingAppCtrl::OnFriendCellClick);
  // The array's reference keeps the cell alive once the local pointer goes out of scope; callers
  // receive a plain pointer that relies on it.
  m_friendCells[position] = cell;
  return cell;
}

// Runs once when the page is filled, with whatever AppInfo already knows, and again when the
// fetcher reports the application. Missing values leave the cell's icon or caption as it was.
void CFriendUsingAppCtrl::FillFriendCell(IOrvixItem* cell, uint32_t appId, uint32_t friends) {
  const CZRStringW logo = AppInfo::GetLogo48Url(appId);
  if (!logo.IsEmpty()) cell->put_IconPath(ATL::CComBSTR(logo.GetString()));
  CZRStringW name = AppInfo::GetName(appId);
  if (!name.IsEmpty()) cell->put_Caption(ATL::CComBSTR(name.GetString()));
  // Comes after the caption is set, so the placeholder name appears in the tip only. With 3
  // friends the tip is the name, a line break and "有 3 个好友在用".
  if (name.IsEmpty()) name = LoadConfigString(u"MYAPP_TOOLTIP_UNKNOWN");
  CZRStringW tip;
  tip.Format(u"%s\r\n有 %lu 个好友在用", name.GetString(), static_cast<unsigned long>(friends));
  cell->put_StatusTip(ATL::CComBSTR(tip.GetString()));
}

void CFriendUsingAppCtrl::FillFriendPage() {
  // Layout stays suspended while cells are created and filled, and must be resumed on every path;
  // the loop therefore has no return.
  if (m_friendContainer) m_friendContainer->SuspendLayout();
  std::vector<uint32_t> collected;
  size_t position = 0;
  for (const FriendAppRecord& record : m_friends) {
    // position advances only for filled cells, so skipped records leave no gap: records A, kNoApp,
    // B land in cells 0 and 1.
    if (record.appId == kNoApp) continue;
    if (position >= kFriendCells) break;
    IOrvixItem* cell = m_friendCells[position];
    // A cell left from an earlier fill only takes the new id, so its click listener is not added
    // twice.
    if (cell) {
      cell->put_Id(record.appId);
    } else {
      cell = CreateFriendCell(position, record.appId);
      if (!cell) continue;
    }
    FillFriendCell(cell, record.appId, record.useCount);
    cell->SetHidden(FALSE);
    // Lets OnBatchInfoFetched find the cell by application id.
    m_friendCellMap[record.appId] = cell;
    collected.push_back(record.appId);
    ++position;
  }
  if (m_friendContainer) m_friendContainer->ResumeLayout();
  if (m_friends.empty()) {
    m_friendMode = false;
    AskForRecommendations();
    return;
  }
  m_friendMode = true;
  // The pager and its three containers belong to the recommendations, so they are put away while
  // friends' applications show.
  m_pager.ShowPageControls(false);
  HidePrompt();
  Hide(m_friendContainer, false);
  for (auto& container : m_recommendContainers) Hide(container, true);
  // Created at the first non-empty list and then reused; its results come back through
  // OnBatchInfoFetched.
  if (!m_fetcher) m_fetcher = std::make_unique<CBatchInfoFetcher>(this);
  m_fetcher->FetchApps(collected, CBatchInfoFetcher::kFetchIcon48);
  (void)Redraw(0);
}

// The refresh button is disabled only if the service accepts the request. It stays so until
// SetRecommendApps is called, which enables it even for an empty answer.
void CFriendUsingAppCtrl::AskForRecommendations() {
  LogWriteText(u"file", __LINE__, u"func", 2, u"PerfStand.GuideScreenBeginUpdateCategory",
               u"引导屏开始拉取猜你喜欢应用");
  if (Singlton<CGuideScreenDataService>::Instance()->UpdateRecommendApp(kRecommendCount) && m_refreshButton) {
    m_refreshButton->SetEnabled(FALSE);
  }
}

STDMETHODIMP CFriendUsingAppCtrl::SetRecommendApps(const std::vector<uint32_t>* appIds) {
  // Has to precede the assignment below, because it clears m_recommended as well as the cells.
  ResetCells();
  m_recommended = appIds ? *appIds : std::vector<uint32_t>();
  if (!s_guessListReported && !m_recommended.empty()) {
    WriteReport(kListKindReport, 1);
    s_guessListReported = true;
  }
  m_pager.SetApps(m_recommended);
  m_pager.ShowCurrentPage();
  if (m_recommended.empty()) {
    // An empty answer leaves the mode unchanged. After an empty friends' list m_friendMode is
    // false, so the refresh button is offered.
    ShowPrompt(!m_friendMode);
  } else {
    m_friendMode = false;
    m_pager.ShowPageControls(true);
    HidePrompt();
    Hide(m_friendContainer, true);
    for (auto& container : m_recommendContainers) Hide(container, false);
  }
  if (m_refreshButton) m_refreshButton->SetEnabled(TRUE);
  (void)Redraw(0);
  return S_OK;
}

// Guess mode shows the refresh button alone; otherwise the prompt and the login button appear.
void CFriendUsingAppCtrl::ShowPrompt(bool guessMode) {
  Hide(m_prompt, guessMode);
  Hide(m_loginButton, guessMode);
  Hide(m_refreshButton, !guessMode);
  m_promptShown = true;
}

void CFriendUsingAppCtrl::HidePrompt() {
  Hide(m_prompt, true);
  Hide(m_loginButton, true);
  Hide(m_refreshButton, true);
  m_promptShown = false;
}

STDMETHODIMP CFriendUsingAppCtrl::Refresh() {
  m_pager.Refresh();
  return S_OK;
}

// Returns the count of the first matching record, or 0 for an application not in the list.
uint32_t CFriendUsingAppCtrl::FriendCountOf(uint32_t appId) const {
  for (const FriendAppRecord& record : m_friends) {
    if (record.appId == appId) return record.useCount;
  }
  return 0;
}

// Ignores applications that no longer have a cell, as after ResetCells. For the rest, the cell is
// filled again so that a name or logo AppInfo has gained shows up.
void CFriendUsingAppCtrl::OnBatchInfoFetched(uint32_t appId) {
  auto found = m_friendCellMap.find(appId);
  if (found == m_friendCellMap.end()) return;
  FillFriendCell(found->second, appId, FriendCountOf(appId));
}

void CFriendUsingAppCtrl::SetPicture(ILXImageElement* picture, LPCWSTR file) {
  if (picture) (void)picture->SetImagePath(Util::GetResPrefix() + kPictureFolder + file);
}

void CFriendUsingAppCtrl::ShowPictures(bool hover) {
  SetPicture(m_title, hover ? u"title_friends_hover.png" : u"title_friends_normal.png");
  SetPicture(m_titleIcon, hover ? u"icon_friends_hover.png" : u"icon_friends_normal.png");
}

bool CFriendUsingAppCtrl::IsTitleOrIcon(ILXElement* element) const {
  return SameElement(element, m_title) || SameElement(element, m_titleIcon);
}

STDMETHODIMP CFriendUsingAppCtrl::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                                LXWORD reserved) {
  if (!message) return E_POINTER;
  // True only while recommendations are on show; it tells the pager whether the hover concerns its
  // pages.
  const bool pages = !m_friendMode && !m_recommended.empty();
  switch (message->Id()) {
    case LXM_MOUSEENTER:
      ShowPictures(IsTitleOrIcon(sender));
      if (m_titleIcon) m_titleIcon->SetHidden(FALSE);
      m_pager.OnMouseEnter(sender, pages);
      break;
    case LXM_MOUSELEAVE:
      ShowPictures(false);
      if (m_titleIcon) m_titleIcon->SetHidden(TRUE);
      m_pager.OnMouseLeave(sender, pages);
      break;
    case LXM_PAINT:
      // Painting ends here and does not reach the base class, unlike the mouse messages.
      return ShowLoginPrompt(message);
    default:
      break;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

// Takes the canvas from word 4 and the cell's rectangle from word 5. Both must be present even
// when there is no prompt to draw.
HRESULT CFriendUsingAppCtrl::ShowLoginPrompt(LXMessage* message) {
  const auto canvas = reinterpret_cast<HCANVAS>(message->words[4]);
  const auto* where = reinterpret_cast<const RECT*>(message->words[5]);
  if (!canvas || !where) return E_POINTER;
  if (!m_promptShown) return S_OK;
  // A box of 200 by 20 at a fixed offset from the cell's corner: a cell at (10, 20) gives left 80,
  // top 120, right 280, bottom 140.
  const RECT box{where->left + 70, where->top + 100, where->left + 270, where->top + 120};
  const CZRStringW text(u"登录Orvix查看好友在用的应用");
  (void)m_promptPainter.Draw(canvas, text, text.GetLength(), &box, kCentredEllipsis, kWhite, kBlack, 2, 2);
  return S_OK;
}

// The window handle stays null if it cannot be obtained, and the login is started all the same.
HRESULT CFriendUsingAppCtrl::OnLoginClick(ILXElement*) {
  HWND window = nullptr;
  (void)GetWindowHandle(&window);
  (void)ShellAid::ODOfflineLogic(1, reinterpret_cast<UINT_PTR>(window), &LoginDone, this);
  return S_OK;
}

HRESULT CFriendUsingAppCtrl::OnRefreshClick(ILXElement*) {
  AskForRecommendations();
  return S_OK;
}

HRESULT CFriendUsingAppCtrl::OnOpenStore(ILXElement*) {
  const CZRStringW text = CZRStringW(u"orvix_classid=100001&startSource=") + kSource;
  (void)RunApp(kAppStoreId, text.GetString());
  (void)DLW_ODButtonReport(kStoreLinkReport);
  return S_OK;
}

// ResetCells hides cells without removing their listeners, so a click is acted on only if the cell
// is known to be visible. A sender that is not an IOrvixItem is ignored.
HRESULT CFriendUsingAppCtrl::OnFriendCellClick(ILXElement* sender) {
  ATL::CComQIPtr<IOrvixItem> cell(sender);
  BOOL hidden = FALSE;
  if (!cell || FAILED(cell->GetHidden(&hidden)) || hidden) return S_OK;
  OpenGuideAppCell(cell, kFriendOpen);
  return S_OK;
}
