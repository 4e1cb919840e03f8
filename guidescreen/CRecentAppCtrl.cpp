/*
 * Shows the recently used apps as a row of reusable cells. SetApps fills the cells by position,
 * rebuilds the map from app id to cell, hides the cells left over and asks for details that are
 * missing. Fetched details and app updates come back by app id and reach a cell through that map,
 * so answers for apps no longer shown are dropped. Clicks pass the same map before the app is
 * opened.
 */
#include "guidescreen/CRecentAppCtrl.h"

#include "core/AppInfo.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "guidescreen/GuideAppOpen.h"
#include "infohub/infohub.h"

OBJECT_ENTRY_AUTO(CLSID_RecentAppCtrl, CRecentAppCtrl)

namespace {

// Built once and passed with every click in the row; fields not set here keep their defaults.
const GuideAppOpenParams kRecentOpen = [] {
  GuideAppOpenParams params;
  params.source = u"guide_screen_recent";
  params.runReport = "0x8001ee6";
  params.runReportOnlySucceeded = true;
  params.installReport = "0x8001efa";
  return params;
}();

}  // namespace

CRecentAppCtrl::CRecentAppCtrl() {
  // The raw this pointer is the callback's context, so the registration must end before the object
  // does; Unregister sees to it.
  m_updateRegistered = DLW_ODRegisterAppUpdateCallback(&OnAppUpdatedCallback, this) != FALSE;
}

CRecentAppCtrl::~CRecentAppCtrl() {
  Unregister();
  // The fetcher holds this object as its sink, so it goes before the cell map its answers would
  // use.
  m_fetcher.reset();
}

// Called from OnDestroy and again from the destructor; the flag lets only the first call through.
void CRecentAppCtrl::Unregister() {
  if (!m_updateRegistered) return;
  (void)DLW_ODUnRegisterAppUpdateCallback(&OnAppUpdatedCallback, this);
  m_updateRegistered = false;
}

STDMETHODIMP CRecentAppCtrl::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"guidescreen.xml|RecentAppCtrl";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  if (!GetChildElementAs(ThisElement(), u"RecentlyImgSta", &m_title) ||
      !GetChildElementAs(ThisElement(), u"SepLineImgSta", &m_separator) ||
      !GetChildElementAs(ThisElement(), u"Container", &m_row) ||
      !GetChildElementAs(ThisElement(), u"AppContainer", &m_cellContainer)) {
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP CRecentAppCtrl::OnDestroy() {
  Unregister();
  m_events.RemoveAll();
  return Base::OnDestroy();
}

IRecentAppItem* CRecentAppCtrl::CellOf(uint32_t appId) const {
  auto found = m_cellMap.find(appId);
  return found == m_cellMap.end() ? nullptr : found->second.p;
}

// Puts appId into the cell at position, making the cell on first use. An id already in the map
// succeeds without touching the cell at that position.
HRESULT CRecentAppCtrl::AddItem(uint32_t appId, size_t position) {
  if (position >= kMaxCells) return E_FAIL;
  if (m_cellMap.count(appId)) return S_OK;
  ATL::CComPtr<IRecentAppItem> cell = m_cells[position];
  if (!cell) {
    ATL::CComObject<CRecentAppItem>* made = nullptr;
    if (FAILED(ATL::CComObject<CRecentAppItem>::CreateInstance(&made)) || !made) return E_FAIL;
    ATL::CComPtr<IRecentAppItem> fresh(made);
    if (!m_cellContainer || FAILED(fresh->Create(m_cellContainer, 0))) return E_FAIL;
    (void)m_events.AddEventListener(fresh, kRecentItemClick, &CRecentAppCtrl::OnAppClick);
    cell = fresh;
  }
  if (FAILED(cell->SetApp(appId))) return E_FAIL;
  // Recorded only after SetApp succeeded, so a failure leaves the array and the map as they were.
  m_cells[position] = cell;
  m_cellMap[appId] = cell;
  return S_OK;
}

STDMETHODIMP CRecentAppCtrl::SetApps(const std::vector<UINT32>* appIds) {
  // The map must be empty here, as AddItem uses it to spot ids repeated within the new list. The
  // cells themselves stay in m_cells for reuse.
  m_cellMap.clear();
  m_ids = appIds ? *appIds : std::vector<uint32_t>();
  if (m_cellContainer) m_cellContainer->SuspendLayout();
  std::vector<uint32_t> incomplete;
  size_t placed = 0;
  // A skipped or failed id uses up no position, but a repeated one does: for 5, 5, 7 the app 5
  // takes position 0, position 1 is passed over and 7 takes position 2.
  for (uint32_t appId : m_ids) {
    if (placed >= kMaxCells) break;
    if (appId == CRecentAppItem::kNoApp) continue;
    if (FAILED(AddItem(appId, placed))) continue;
    ++placed;
    // An app lacking its name, its small icon or its run address is still placed, and its details
    // are asked for below.
    if (AppInfo::GetName(appId).IsEmpty() || AppInfo::GetLogo16Url(appId).IsEmpty() || !AppHasRunUrl(appId)) {
      incomplete.push_back(appId);
    }
  }
  // Only the cells of this list show: one left from a longer list, or at the
  // place of a repeated id, would still start its old app.
  for (const auto& cell : m_cells) {
    if (!cell) continue;
    UINT32 id = CRecentAppItem::kNoApp;
    cell->GetAppId(&id);
    auto found = m_cellMap.find(id);
    // The id alone is not enough. If 6, 7 is followed by 7 alone, cell 0 now has 7 and cell 1
    // still has it from before; the map names cell 0, so cell 1 is hidden.
    cell->SetHidden(found != m_cellMap.end() && found->second == cell ? FALSE : TRUE);
  }
  if (m_cellContainer) m_cellContainer->ResumeLayout();
  // An empty row hides the title and separator too and moves to the left edge.
  const BOOL hide = m_cellMap.empty() ? TRUE : FALSE;
  if (m_title) m_title->SetHidden(hide);
  if (m_separator) m_separator->SetHidden(hide);
  if (m_row) m_row->SetPosition(hide ? 0 : kRowLeft, kRowTop);
  (void)UpdateLayout();
  FetchInfo(incomplete);
  return S_OK;
}

STDMETHODIMP CRecentAppCtrl::CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) {
  if (m_row) {
    ATL::CComQIPtr<ILXCalcSizeSupporter> supporter(m_row);
    if (supporter) {
      (void)supporter->CalcSize(availableWidth, availableHeight, wanted);
    } else if (wanted) {
      (void)m_row->GetSize(wanted);
    }
  }
  // The row's own size leaves out the title, so its width and the gap are added while it shows: a
  // row of 200 and a title of 60 give 260 plus kTitleGap.
  if (wanted && m_title && !m_cellMap.empty()) {
    SIZE title{};
    if (SUCCEEDED(m_title->GetSize(&title))) wanted->cx += title.cx + kTitleGap;
  }
  return S_OK;
}

void CRecentAppCtrl::FetchInfo(const std::vector<uint32_t>& ids) {
  // Made at the first need and kept, so later lists use the same fetcher.
  if (!m_fetcher) m_fetcher = std::make_unique<CBatchInfoFetcher>(this);
  m_fetcher->FetchApps(ids, CBatchInfoFetcher::kFetchIcon16);
}

void CRecentAppCtrl::OnBatchInfoFetched(uint32_t appId) {
  if (IRecentAppItem* cell = CellOf(appId)) (void)cell->UpdateIcon();
}

void CALLBACK CRecentAppCtrl::OnAppUpdatedCallback(DWORD appId, DWORD flag, void* context) {
  if (context) static_cast<CRecentAppCtrl*>(context)->OnAppUpdated(appId, flag);
}

void CRecentAppCtrl::OnAppUpdated(uint32_t appId, DWORD flag) {
  // Only the low byte counts: 0x100 is ignored, 0x101 refreshes the icon.
  if ((flag & 0xFF) == 0) return;
  if (IRecentAppItem* cell = CellOf(appId)) (void)cell->UpdateIcon();
}

HRESULT CRecentAppCtrl::OnAppClick(ILXElement* sender) {
  ATL::CComQIPtr<IRecentAppItem> cell(sender);
  if (!cell) return S_OK;
  UINT32 appId = CRecentAppItem::kNoApp;
  if (FAILED(cell->GetAppId(&appId))) return S_OK;
  // A hidden cell is no longer part of the row.
  BOOL hidden = FALSE;
  cell->GetHidden(&hidden);
  // The map is checked besides the hidden state, so an app that has left the list is not opened.
  if (hidden || !CellOf(appId)) return S_OK;
  OpenGuideApp(appId, kRecentOpen);
  return S_OK;
}
