/*
 * Keeps a list of app ids and shows it as icon cells on up to three page containers that slide
 * sideways. SetApps stores the list and blanks the cells; ShowCurrentPage or a page turn then has
 * FillPage create or reuse cells, enter them in a map by app id and request their details, and
 * OnBatchInfoFetched finds the cell again through that map. A turn goes through TurnTo, which
 * settles the stay time, fills the new page and starts a timer-driven slide. Attach must succeed
 * before pages are filled, because FillPage marks a page filled even without its container.
 */
#include "guidescreen/GuideAppPager.h"

#include <cstdlib>
#include <string>

#include "core/AppInfo.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/DesktopFacade.h"
#include "frame/ReportCounter.h"
#include "itemgrid/ItemType.h"
#include "sharedkit/ZRBSTR.h"
#include "uikit/LXUtil.h"
#include "winapi/clock.h"

namespace {

constexpr uint32_t kNoApp = 0xFFFFFFFFu;
constexpr DWORD kScreenSwitchEnded = 2;
constexpr int kGuideScreenId = 3;
constexpr DWORD kButtonClick = 0x1003;
constexpr DWORD kCellClick = 1;
constexpr char16_t kPictureFolder[] = u"NewDesktopFrame\\Addins\\GuideScreen\\";

ATL::CComPtr<ILXFrame> ChildFrame(ILXElement* root, LPCWSTR name) {
  ATL::CComPtr<ILXElement> child;
  if (!root || FAILED(root->GetChildElementByName(name, &child)) || !child) return {};
  ATL::CComQIPtr<ILXFrame> frame(child);
  return ATL::CComPtr<ILXFrame>(frame.p);
}

std::u16string Picture(LPCWSTR file) {
  return std::u16string(Util::GetResPrefix().GetString()) + kPictureFolder + file;
}

}  // namespace

GuideAppPager::GuideAppPager(const Params& params) : m_params(params) { m_timer.SetMethod(&GuideAppPager::OnTimer); }

GuideAppPager::~GuideAppPager() { Detach(); }

// Detach runs first, so attaching again does not register the listeners and the switch handler
// twice. The list and its filled flags survive Detach but the cells do not, so SetApps must follow
// a renewed Attach before those pages fill again.
bool GuideAppPager::Attach(ILXElement* root) {
  Detach();
  m_frame = ChildFrame(root, u"AppFrame");
  m_prevButton = ChildFrame(root, u"PreBtn");
  m_nextButton = ChildFrame(root, u"NextBtn");
  static constexpr LPCWSTR kDots[kMaxPages] = {u"Dot1", u"Dot2", u"Dot3"};
  bool complete = m_frame && m_prevButton && m_nextButton;
  for (int i = 0; i < kMaxPages; ++i) {
    ATL::CComPtr<ILXFrame> dot = ChildFrame(root, kDots[i]);
    ATL::CComQIPtr<ILXImageElement> picture(dot);
    m_dots[i] = picture.p;
    m_pages[i] = ChildFrame(root, m_params.pageContainers[i]);
    complete = complete && m_dots[i] && m_pages[i];
    RECT rect{};
    // The laid-out place of a page is both its first target and its home. FinishSlide moves pages
    // to their targets even before the first slide, so these must be valid from the start.
    if (m_pages[i] && SUCCEEDED(m_pages[i]->GetRect(&rect))) m_targets[i] = POINT{rect.left, rect.top};
    m_homes[i] = m_targets[i];
  }
  if (!complete) {
    LogWriteText(u"file", __LINE__, u"func", 2, u"GuideAppPager", u"a part of the paged list is missing");
    Detach();
    return false;
  }
  (void)m_events.AddEventListener(m_prevButton, kButtonClick, &GuideAppPager::OnPrevClicked);
  (void)m_events.AddEventListener(m_nextButton, kButtonClick, &GuideAppPager::OnNextClicked);
  m_switchHandler = AddEventHandler(kScreenSwitchEnded, this, &GuideAppPager::OnScreenSwitched);
  return true;
}

void GuideAppPager::Detach() {
  m_timer.Erase(kSlideTimer);
  m_sliding = false;
  m_events.RemoveAll();
  if (m_switchHandler != EventBus::kNoHandler) {
    EventBus::RemoveHandlerById(m_switchHandler);
    m_switchHandler = EventBus::kNoHandler;
  }
  m_fetcher.reset();
  // The map holds plain pointers to cells that m_cells keeps alive, so it is emptied before those
  // references go.
  m_cellMap.clear();
  for (auto& cell : m_cells) cell.Release();
  for (auto& page : m_pages) page.Release();
  for (auto& dot : m_dots) dot.Release();
  m_prevButton.Release();
  m_nextButton.Release();
  m_frame.Release();
}

// 8 records give 7 / 8 + 1 = 1 page, 9 give 2. 30 would give 4 and are cut to 3, so ids from index
// 24 on get no cell. Zero is handled first because 0 - 1 would wrap around.
int GuideAppPager::PageCount(size_t records) {
  if (records == 0) return 1;
  const uint32_t last = static_cast<uint32_t>(records) - 1u;
  const uint32_t pages = last / kPageSize + 1u;
  return static_cast<int>(pages > kMaxPages ? kMaxPages : pages);
}

// Right-aligned: the last dot stands at x 259 whatever the count. Three dots stand at 221, 240 and
// 259, two at 240 and 259.
POINT GuideAppPager::DotPosition(int count, int index) { return POINT{278 - 19 * count + 19 * index, 12}; }

// Steps shrink near the target, so the slide slows down: 320 pixels to go give 45, the 275 left
// give 39. The least step of 1 keeps the last six pixels from dividing to 0 and stalling the
// slide. The difference of magnitudes is the distance only while x and target are not on opposite
// sides of 0.
LONG GuideAppPager::SlideStepSize(LONG target, LONG x) {
  const LONG step = std::labs(std::labs(target) - std::labs(x)) / 7;
  return step < 1 ? 1 : step;
}

DWORD GuideAppPager::StaySeconds(DWORD elapsedMs) {
  const DWORD seconds = elapsedMs / 1000;
  return seconds > 0xFFFF ? 0xFFFF : seconds;
}

IOrvixItem* GuideAppPager::CellOf(uint32_t appId) const {
  auto found = m_cellMap.find(appId);
  return found == m_cellMap.end() ? nullptr : found->second;
}

// Cells are blanked and hidden, not destroyed: FillPage reuses the cell at the same index, which
// keeps its position and click listener.
void GuideAppPager::ResetCells() {
  m_cellMap.clear();
  m_apps.clear();
  m_filled = {};
  const ATL::CComBSTR empty(u"");
  for (auto& cell : m_cells) {
    if (!cell) continue;
    cell->put_Caption(empty);
    cell->put_OverrideTip(empty);
    cell->put_StatusTip(empty);
    cell->put_IconPath(empty);
    cell->SetHidden(TRUE);
  }
}

void GuideAppPager::SetApps(std::vector<uint32_t> ids) {
  ResetCells();
  m_apps = std::move(ids);
  m_pageCount = PageCount(m_apps.size());
  // A page in view beyond a shorter list would fill nothing and focus no
  // dot: the list starts again at its first page.
  if (m_currentPage >= m_pageCount) ReturnToFirstPage();
}

void GuideAppPager::ReturnToFirstPage() {
  m_timer.Erase(kSlideTimer);
  m_sliding = false;
  m_currentPage = 0;
  for (int i = 0; i < kMaxPages; ++i) {
    // Targets go back along with the positions, or the FinishSlide at the start of the next slide
    // would move the pages to where the old slide was heading.
    m_targets[i] = POINT{m_homes[i].x, m_homes[i].y};
    MovePage(i, m_homes[i].x, m_homes[i].y);
  }
}

void GuideAppPager::ShowCurrentPage() {
  (void)FillPage(m_currentPage);
  UpdateDots();
}

ATL::CComPtr<IOrvixItem> GuideAppPager::NewCell(ILXFrame* container, size_t position, uint32_t appId) {
  ATL::CComPtr<IOrvixItem> cell;
  if (!Util::QueryPlatformService(CLSID_OrvixItem, __uuidof(IOrvixItem), reinterpret_cast<void**>(&cell)) || !cell) {
    return {};
  }
  if (FAILED(cell->Create(container, 0))) return {};
  cell->put_HoverCursor(ATL::CComBSTR(u"hand"));
  cell->SetMargins(RECT{-1, 0, -1, 0});
  // Two rows of four in the page; the margins let four fill its 320 pixels.
  const LONG column = static_cast<LONG>(position % kPageSize % kColumns);
  const LONG row = static_cast<LONG>(position % kPageSize / kColumns);
  // Position 13 gives 13 % 8 = 5, so column 1 and row 1, placed at x 79 and y 86.
  cell->SetPosition(column * kCellPitchX - 1, row * kCellPitchY);
  cell->put_Id(appId);
  cell->put_Type(static_cast<UINT32>(ItemType::App));
  return cell;
}

IOrvixItem* GuideAppPager::CreateCell(size_t index, ILXFrame* container, uint32_t appId) {
  ATL::CComPtr<IOrvixItem> cell = NewCell(container, index, appId);
  if (!cell) return nullptr;
  (void)m_events.AddEventListener(cell, kCellClick, &GuideAppPager::OnCellClicked);
  m_cells[index] = cell;
  return cell;
}

// Runs when the page is filled and again when the batch fetch delivers the app. An empty logo or
// name leaves the cell's value alone, so details not known at first appear on the later run.
void GuideAppPager::FillCell(IOrvixItem* cell, uint32_t appId) {
  const CZRStringW logo = AppInfo::GetLogo48Url(appId);
  if (!logo.IsEmpty()) cell->put_IconPath(ATL::CComBSTR(logo.GetString()));
  const CZRStringW name = AppInfo::GetName(appId);
  if (!name.IsEmpty()) cell->put_Caption(ATL::CComBSTR(name.GetString()));
  cell->SetHidden(FALSE);
  m_cellMap[appId] = cell;
}

bool GuideAppPager::FillPage(int page) {
  if (page < 0 || page >= m_pageCount) return false;
  if (m_filled[page]) return true;
  ILXFrame* container = m_pages[page];
  std::vector<uint32_t> collected;
  if (container) container->SuspendLayout();
  // The index k serves both m_apps and m_cells: page 1 covers 8 to 15. At most three pages keep k
  // below 24.
  for (size_t k = static_cast<size_t>(page) * kPageSize;
       k < static_cast<size_t>(page + 1) * kPageSize && k < m_apps.size(); ++k) {
    const uint32_t appId = m_apps[k];
    // An id already in the map is skipped and its slot stays empty; a second cell would take over
    // the map entry and leave the first one without updates.
    if (appId == kNoApp || m_cellMap.count(appId)) continue;
    collected.push_back(appId);
    IOrvixItem* cell = m_cells[k];
    if (cell) {
      cell->put_Id(appId);
    } else if (container) {
      cell = CreateCell(k, container, appId);
    }
    if (cell) FillCell(cell, appId);
  }
  if (container) container->ResumeLayout();
  // Fetching comes after the loop so that the cells are in the map by the time OnBatchInfoFetched
  // looks for them.
  FetchInfo(collected);
  m_filled[page] = true;
  return true;
}

void GuideAppPager::UpdateDots() {
  for (int i = 0; i < m_pageCount; ++i) {
    if (!m_dots[i]) continue;
    m_dots[i]->SetImagePath(Picture(i == m_currentPage ? u"dot_focus.png" : u"dot_normal.png").c_str());
    const POINT at = DotPosition(m_pageCount, i);
    m_dots[i]->SetPosition(at.x, at.y);
  }
}

// Wraps at the start: from page 0 of three it goes to page 2, still sliding in the previous
// direction.
void GuideAppPager::OnPrevPage() {
  if (m_pageCount < 2) return;
  TurnTo(m_currentPage - 1 < 0 ? m_pageCount - 1 : m_currentPage - 1, kTowardPrevious);
}

void GuideAppPager::OnNextPage() {
  if (m_pageCount < 2) return;
  TurnTo(m_currentPage + 1 >= m_pageCount ? 0 : m_currentPage + 1, kTowardNext);
}

void GuideAppPager::TurnTo(int page, int direction) {
  // The stay is reported while m_currentPage still names the old page.
  ReportStayTime(m_currentPage);
  m_currentPage = page;
  if (!FillPage(page)) return;
  if (page == 1 || page == 2) m_enterTicks[page - 1] = GetTickCount();
  UpdateDots();
  StartSlide(direction);
}

POINT GuideAppPager::PositionOf(int page) const {
  RECT rect{};
  if (m_pages[page]) m_pages[page]->GetRect(&rect);
  return POINT{rect.left, rect.top};
}

void GuideAppPager::MovePage(int page, LONG x, LONG y) {
  if (m_pages[page]) m_pages[page]->SetPosition(x, y);
}

void GuideAppPager::FinishSlide() {
  m_timer.Erase(kSlideTimer);
  m_sliding = false;
  for (int i = 0; i < m_pageCount; ++i) MovePage(i, m_targets[i].x, m_targets[i].y);
}

void GuideAppPager::StartSlide(int direction) {
  // Ends a running slide first: the outgoing page is not placed below, and the new targets are
  // computed from where the pages stand, so it must already be at its old target.
  FinishSlide();
  if (direction == kTowardNext) {
    // Turning from page 0 to 1 of three puts page 1 at 320 and page 2 at 640, while page 0 stays
    // at 0. Their targets are 320 less: 0, 320 and -320.
    for (int j = 0; j <= m_pageCount - 2; ++j) MovePage((m_currentPage + j) % m_pageCount, (j + 1) * kPageSpacing, 0);
  } else {
    for (int j = 2; j <= m_pageCount; ++j) {
      // Turning from page 1 back to 0 of three puts page 2 at -640 and page 0 at -320, while page
      // 1 stays at 0. Moving 320 to the right brings page 0 to 0.
      MovePage((m_currentPage + j) % m_pageCount, (j - m_pageCount) * kPageSpacing - kPageSpacing, 0);
    }
  }
  for (int i = 0; i < m_pageCount; ++i) {
    const POINT at = PositionOf(i);
    m_targets[i] = POINT{direction == kTowardNext ? at.x - kPageSpacing : at.x + kPageSpacing, at.y};
  }
  m_slideDirection = direction;
  m_timer.Erase(kSlideTimer);
  m_sliding = m_timer.SetInterval(kSlideIntervalMs, kSlideTimer) != FALSE;
}

// After StartSlide the pages have the same distance to go and take equal steps, so they arrive in
// the same tick. The next tick finds the first page at its target and stops the timer.
void GuideAppPager::SlideStep() {
  for (int i = 0; i < m_pageCount; ++i) {
    const POINT at = PositionOf(i);
    const LONG target = m_targets[i].x;
    const LONG step = SlideStepSize(target, at.x);
    LONG x = at.x;
    if (m_slideDirection == kTowardPrevious) {
      if (x >= target) {
        m_timer.Erase(kSlideTimer);
        m_sliding = false;
        return;
      }
      x = x + step > target ? target : x + step;
    } else {
      if (x <= target) {
        m_timer.Erase(kSlideTimer);
        m_sliding = false;
        return;
      }
      x = x - step < target ? target : x - step;
    }
    MovePage(i, x, at.y);
  }
}

HRESULT GuideAppPager::OnTimer(UINT timerId) {
  if (timerId == kSlideTimer) SlideStep();
  return S_OK;
}

void GuideAppPager::ReportStayTime(int page) {
  if (page != 1 && page != 2) return;
  // The unsigned subtraction stays right when the tick count wraps: entered at 0xFFFFFF00 and left
  // at 0x400 gives 0x500, 1280 ms, reported as 1 second.
  const DWORD elapsed = GetTickCount() - m_enterTicks[page - 1];
  if (elapsed < 1000) return;
  AddReportCounter(m_params.stayReportIds[page - 1], kStaySubId, kStayKey, StaySeconds(elapsed));
}

void GuideAppPager::Refresh() { ReportStayTime(m_currentPage); }

bool GuideAppPager::OnScreenSwitched(int from, int to) {
  if (Desk_GetScreenId(to) != kGuideScreenId) {
    if (Desk_GetScreenId(from) == kGuideScreenId) ReportStayTime(m_currentPage);
    return true;
  }
  // Coming back restarts the clock, so time spent on another screen is not counted.
  if (m_currentPage == 1 || m_currentPage == 2) m_enterTicks[m_currentPage - 1] = GetTickCount();
  return false;
}

// COM fixes an object's identity only for IUnknown: two interface pointers to one object may
// differ, so both are queried for it before comparing.
bool GuideAppPager::IsElement(ILXElement* a, ILXElement* b) const {
  if (!a || !b) return false;
  ATL::CComPtr<IUnknown> ua;
  ATL::CComPtr<IUnknown> ub;
  a->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ua));
  b->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ub));
  return ua && ua == ub;
}

void GuideAppPager::SetSkin(ILXElement* element, LPCWSTR skin) {
  if (element) (void)Util::LX::SetLXSkinName(element, skin, nullptr);
}

void GuideAppPager::OnMouseEnter(ILXElement* entered, bool withPages) {
  SetSkin(m_frame, u"RecommendAppFrameBkg_Hover");
  if (IsElement(entered, m_prevButton)) SetSkin(m_nextButton, u"GuideScreen_NoSep_NextPageBtn");
  if (withPages) ShowPageControls(true);
}

void GuideAppPager::ShowPageControls(bool shown) {
  const BOOL hidden = shown ? FALSE : TRUE;
  if (m_prevButton) m_prevButton->SetHidden(hidden);
  if (m_nextButton) m_nextButton->SetHidden(hidden);
  for (int i = 0; i < m_pageCount; ++i) {
    if (m_dots[i]) m_dots[i]->SetHidden(hidden);
  }
}

void GuideAppPager::OnMouseLeave(ILXElement* left, bool withPages) {
  SetSkin(m_frame, u"RecommendAppFrameBkg_Normal");
  if (IsElement(left, m_prevButton)) SetSkin(m_nextButton, u"GuideScreen_NextPageBtn");
  if (withPages) ShowPageControls(false);
}

void GuideAppPager::FetchInfo(const std::vector<uint32_t>& ids) {
  if (!m_fetcher) m_fetcher = std::make_unique<CBatchInfoFetcher>(this);
  m_fetcher->FetchApps(ids, m_params.fetchFlags);
}

void GuideAppPager::OnBatchInfoFetched(uint32_t appId) {
  if (IOrvixItem* cell = CellOf(appId)) FillCell(cell, appId);
}

HRESULT GuideAppPager::OnPrevClicked(ILXElement*) {
  OnPrevPage();
  return S_OK;
}

HRESULT GuideAppPager::OnNextClicked(ILXElement*) {
  OnNextPage();
  return S_OK;
}

HRESULT GuideAppPager::OnCellClicked(ILXElement* sender) {
  ATL::CComQIPtr<IOrvixItem> cell(sender);
  OpenGuideAppCell(cell, m_params.open);
  return S_OK;
}
