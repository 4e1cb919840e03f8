/*
 * Builds a button for each icon site that the navigation model lists, lays the buttons out in
 * rows, and turns a click into opening that site's address. Buttons are kept in a map keyed by
 * site id, and each carries the same id in its attached data, which leads from a clicked element
 * back to the model. CalcSize decides the column count and horizontal gap, and PlaceItems applies
 * them as positions and hidden flags, so a new size shows on the buttons only when PlaceItems runs
 * again, through Reload or Refresh.
 */
#include "navigate/NGIconFrame.h"

#include <ctime>

#include "core/ConfigString.h"
#include "core/ShellAddress.h"
#include "core/DesktopWindows.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/TextConv.h"
#include "infohub/infohub.h"
#include "navigate/NavLayout.h"
#include "navigate/NavigateMgr.h"
#include "sharedkit/ZRData.h"
#include "winapi/shellexec.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_NGIconFrame, NGIconFrame)

void OpenNavigationSite(const NavIconSite& site, LPCWSTR logTag) {
  (void)OpenShellAddress(site.url.GetString(), logTag);
  const std::string tag = WideToUtf8(site.bigt.GetString());
  (void)DLW_ODButtonReport(tag.c_str());
  if (logTag) LogWrite(u"NGIconFrame", __LINE__, u"OpenNavigationSite", 3, logTag, u"bigt:%s", site.bigt.GetString());
}

const NavIconSite* SiteOfElement(ILXElement* element) {
  if (!element) return nullptr;
  ATL::CComPtr<IZRData> data;
  LONG id = 0;
  if (FAILED(element->GetData(&data)) || !data || FAILED(data->GetInt(u"id", &id))) return nullptr;
  // AddSiteItem stores the unsigned id as a LONG, and this cast reverses it, so an id above
  // 0x7FFFFFFF survives the trip as a negative number.
  return Singlton<NavigateMgr>::Instance()->GetSite(static_cast<uint32_t>(id));
}

NGIconFrame::NGIconFrame() = default;

NGIconFrame::~NGIconFrame() {
  m_messages.Detach();
  m_items.clear();
}

// The layout must load before anything else is set up: on failure no listener is attached and no
// button is made. S_FALSE at the end is still a success code, so callers have to test with FAILED
// rather than compare with S_OK.
STDMETHODIMP NGIconFrame::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"navigatescreen.xml|iconframe";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  (void)m_messages.Attach(ThisElement());
  (void)BuildItems();
  return S_FALSE;
}

STDMETHODIMP NGIconFrame::OnDestroy() {
  (void)ClearItems();
  // ClearItems comes first because it unregisters each button's click listener through this
  // helper.
  m_messages.Detach();
  return Base::OnDestroy();
}

INGItem* NGIconFrame::Item(uint32_t siteId) const {
  auto found = m_items.find(siteId);
  return found == m_items.end() ? nullptr : found->second.p;
}

// Creates the missing buttons in the model's order, then places them all in one pass.
bool NGIconFrame::BuildItems() {
  std::vector<uint32_t> ids;
  NavigateMgr* model = Singlton<NavigateMgr>::Instance();
  model->GetIconSiteIds(ids);
  bool result = true;
  for (uint32_t id : ids) result = AddSiteItem(model->GetSite(id));
  PlaceItems(ids);
  return result;
}

bool NGIconFrame::AddSiteItem(const NavIconSite* site) {
  if (!site) return false;
  // A repeated id keeps its first button and makes no second one.
  if (m_items.count(site->id)) return true;
  ATL::CComObject<NGItem>* made = nullptr;
  if (FAILED(ATL::CComObject<NGItem>::CreateInstance(&made)) || !made) return false;
  // CreateInstance hands back an object with no references. Taking the first one here means the
  // object is released by itself on any later exit.
  ATL::CComPtr<INGItem> item(made);
  (void)item->Create(ThisElement(), 0);
  (void)item->SetSize(kCellWidth, kCellHeight);
  (void)item->SetIcon(const_cast<BSTR>(site->iconPath.GetString()));
  (void)item->SetTitle(const_cast<BSTR>(site->name.GetString()));
  (void)item->SetTooltip(site->name);
  (void)item->SetStyle(const_cast<BSTR>(u"desktop_NGIcon_Item"));
  (void)item->SetIconTop(6);
  (void)item->SetTextBottomMargin(IsSimSunUiFont() ? 1 : -2);
  (void)item->SetTextHeight(20);
  (void)item->SetTitleVisible(1);
  (void)item->SetCursor(u"hand");
  // Without this data the button still appears, but SiteOfElement finds no id and a click on it
  // does nothing.
  ATL::CComPtr<IZRData> data;
  if (Util::Data::CreateZRData(&data) && data) {
    (void)data->SetInt(u"id", static_cast<LONG>(site->id));
    (void)item->SetData(data);
  }
  m_messages.AddMessageListener(item, LXM_CLICK, &NGIconFrame::OnItemClick);
  m_items.emplace(site->id, item);
  return true;
}

// Splits the list into m_rows equal runs, one per row. With 7 sites and 2 rows, perRow is 3: row 0
// takes indexes 0 to 2, row 1 starts at 7 / 2 = 3 and takes 3 to 5, and index 6 stays unplaced. A
// column at or past m_columns is positioned but hidden, so while m_columns is 0 every button is
// hidden.
void NGIconFrame::PlaceItems(const std::vector<uint32_t>& ids) {
  const LONG count = static_cast<LONG>(ids.size());
  if (count == 0 || m_rows <= 0) return;
  const LONG perRow = count / m_rows;
  std::map<uint32_t, bool> placed;
  for (LONG row = 0; row < m_rows; ++row) {
    for (LONG column = 0; column < perRow; ++column) {
      const uint32_t id = ids[static_cast<size_t>((row * count) / m_rows + column)];
      auto found = m_items.find(id);
      if (found == m_items.end()) continue;
      (void)found->second->SetPosition((kCellWidth + 2 * m_gapX) * column, (kCellHeight + 2 * m_gapY) * row);
      (void)found->second->SetHidden(column >= m_columns);
      placed[id] = true;
    }
  }
  // The sites no row takes (the last of an odd count) are hidden too.
  for (auto& [id, item] : m_items) {
    if (!placed.count(id)) (void)item->SetHidden(TRUE);
  }
}

// Fits the grid to the parent's size and records the columns and gap for PlaceItems; it moves no
// button itself. With no sites it answers the available size and leaves the previous fit alone.
STDMETHODIMP NGIconFrame::CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) {
  if (!wanted) return E_POINTER;
  const clock_t started = clock();
  *wanted = SIZE{availableWidth, availableHeight};
  std::vector<uint32_t> ids;
  Singlton<NavigateMgr>::Instance()->GetIconSiteIds(ids);
  const LONG count = static_cast<LONG>(ids.size());
  if (count == 0 || m_rows == 0) return S_OK;
  m_columns = count / m_rows;
  m_gapY = kRowGap;
  m_fittedRows = m_rows;
  SIZE area{};
  ATL::CComPtr<ILXFrame> parent;
  if (SUCCEEDED(GetParentFrame(&parent)) && parent) (void)parent->GetSize(&area);
  const NavPanelSize capped = NavPanelWidth(area.cx, area.cy);
  NavGridGap gap{0, m_gapY};
  NavGridCounts counts{m_columns, m_fittedRows};
  FitNavGrid(capped.cx, capped.cy, kCellWidth, kCellHeight, 0, kMaxGap, gap, counts);
  m_gapX = gap.x;
  m_columns = counts.cols;
  m_fittedRows = counts.rows;
  // For 8 columns and a gap of 10 this gives (74 + 20) * 8 + 3 * 2 = 758.
  wanted->cx = (kCellWidth + 2 * m_gapX) * m_columns + (13 - m_gapX) * 2;
  // Two rows need 98 * 2 - 20 = 176, which matches PlaceItems: the second row starts at 98 and is
  // 78 high. The height follows m_rows, not the fitted row count.
  wanted->cy = (2 * kRowGap + kCellHeight) * m_rows - 2 * kRowGap;
  (void)SetMargins(RECT{25, 0, 0, 26});
  LogWrite(u"NGIconFrame", __LINE__, u"NGIconFrame::CalcSize", 3, u"NavigateCalc", u"time:%f",
           static_cast<double>(clock() - started));
  return S_OK;
}

// Only rearranges existing buttons. A site new to the model gets no button here, and a button
// whose site has gone is hidden, not destroyed; Refresh rebuilds the set.
STDMETHODIMP NGIconFrame::Reload() {
  std::vector<uint32_t> ids;
  Singlton<NavigateMgr>::Instance()->GetIconSiteIds(ids);
  PlaceItems(ids);
  return S_OK;
}

STDMETHODIMP NGIconFrame::Refresh() {
  if (FAILED(ClearItems())) return S_FALSE;
  (void)UpdateLayout();
  return BuildItems() ? S_OK : S_FALSE;
}

STDMETHODIMP NGIconFrame::SetItemIcon(uint32_t siteId, const CZRStringW* iconPath) {
  auto found = m_items.find(siteId);
  if (found == m_items.end() || !found->second || !iconPath) return S_FALSE;
  (void)found->second->SetIcon(const_cast<BSTR>(iconPath->GetString()));
  (void)found->second->Redraw(0);
  return S_OK;
}

// Unregisters and destroys every button before dropping the references; emptying the map alone
// would not call Destroy.
STDMETHODIMP NGIconFrame::ClearItems() {
  for (auto& [id, item] : m_items) {
    if (!item) continue;
    m_messages.RemoveMessageListener(item, LXM_CLICK);
    (void)item->Destroy();
  }
  m_items.clear();
  return S_OK;
}

HRESULT NGIconFrame::OnItemClick(ILXElement* sender, LXMessage*, BOOL*, LXWORD*, LXWORD) {
  if (const NavIconSite* site = SiteOfElement(sender)) OpenNavigationSite(*site, u"NavigateReport");
  return S_OK;
}
