/*
 * Drives one category cell, with the caption as its key: it selects the report ids, the store
 * category and the text sent with hover events. SetCategory stores the caption and picture names
 * and gives the pager matching parameters. SetApps hands the pager the application ids and starts
 * a short timer, and OnTimer then has the pager show its page. HandleMessage changes the pictures
 * as the pointer comes and goes, and passes each change on to the pager and to listeners. Elements
 * are held from a successful Create until OnDestroy.
 */
#include "guidescreen/CCategoryAppCtrl.h"

#include "core/AppInfo.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/OrvixCoreBinding.h"
#include "infohub/infohub.h"
#include "sharedkit/ZRData.h"

OBJECT_ENTRY_AUTO(CLSID_CategoryAppCtrl, CCategoryAppCtrl)

namespace {

constexpr DWORD kButtonClick = 0x1003;
constexpr char16_t kPictureFolder[] = u"NewDesktopFrame\\Addins\\GuideScreen\\";
constexpr char16_t kSource[] = u"guide_screen_category";
constexpr DWORD kAppStoreId = 200000006;

// The string ids go to the pager's open parameters and to DLW_ODButtonReport; the two numeric ones
// become the pager's stayReportIds.
struct CategoryReports {
  const char16_t* caption;
  const char* run;
  const char* install;
  const char* storeLink;
  DWORD stay[2];
};

constexpr CategoryReports kReports[] = {
    {u"玩游戏", "0x8001ee0", "0x8001ef4", "0x8001efc", {0x8001ee7, 0x8001ee8}},
    {u"看视频", "0x8001ee1", "0x8001ef5", "0x8001efd", {0x8001ee9, 0x8001eea}},
    {u"看电子书", "0x8001ee2", "0x8001ef6", "0x8001efe", {0x8001eeb, 0x8001eec}},
    {u"听音乐", "0x8001ee3", "0x8001ef7", "0x8001eff", {0x8001eed, 0x8001eee}},
    {u"生活帮手", "0x8001ee4", "0x8001ef8", "0x8001f00", {0x8001eef, 0x8001ef0}},
};

// Matches the whole caption. Any other text, including the empty caption used by the constructor,
// gives nullptr, so callers must test the result.
const CategoryReports* ReportsOf(const CZRStringW& caption) {
  for (const CategoryReports& row : kReports) {
    if (caption == CZRStringW(row.caption)) return &row;
  }
  return nullptr;
}

// Source and containers are set for every caption. Without a table row the report fields keep the
// defaults of GuideAppPager::Params.
GuideAppPager::Params ParamsOf(const CZRStringW& caption) {
  GuideAppPager::Params params;
  params.open.source = kSource;
  params.pageContainers[0] = u"AppContainer1";
  params.pageContainers[1] = u"AppContainer2";
  params.pageContainers[2] = u"AppContainer3";
  if (const CategoryReports* row = ReportsOf(caption)) {
    params.open.runReport = row->run;
    params.open.installReport = row->install;
    params.stayReportIds[0] = row->stay[0];
    params.stayReportIds[1] = row->stay[1];
  }
  return params;
}

// COM guarantees a stable pointer per object only for IUnknown, so both sides are queried for it
// before comparing. Two null pointers do not count as the same element.
bool SameElement(ILXElement* a, IUnknown* b) {
  if (!a || !b) return false;
  ATL::CComPtr<IUnknown> ua;
  ATL::CComPtr<IUnknown> ub;
  a->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ua));
  b->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&ub));
  return ua && ua == ub;
}

}  // namespace

CCategoryAppCtrl::CCategoryAppCtrl() : m_pager(ParamsOf(CZRStringW())) { m_timer.SetMethod(&CCategoryAppCtrl::OnTimer); }

CCategoryAppCtrl::~CCategoryAppCtrl() { m_timer.Erase(kFillTimer); }

STDMETHODIMP CCategoryAppCtrl::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"guidescreen.xml|CategoryAppCtrl";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) return E_FAIL;
  ATL::CComPtr<ILXFrame> appFrame;
  // The chain stops at the first missing part, so the failure branch releases whichever members
  // were already found. AppFrame is only checked for presence.
  if (!GetChildElementAs(ThisElement(), u"CategorySta", &m_title) ||
      !GetChildElementAs(ThisElement(), u"CategoryIcon", &m_icon) ||
      !GetChildElementAs(ThisElement(), u"TitleFrame", &m_titleFrame) ||
      !GetChildElementAs(ThisElement(), u"AppFrame", &appFrame) || !m_pager.Attach(ThisElement())) {
    m_title.Release();
    m_icon.Release();
    m_titleFrame.Release();
    return E_FAIL;
  }
  m_pager.UpdateDots();
  m_pager.OnMouseLeave(nullptr);
  (void)m_events.AddEventListener(m_title, kButtonClick, &CCategoryAppCtrl::OnOpenStore);
  (void)m_events.AddEventListener(m_icon, kButtonClick, &CCategoryAppCtrl::OnOpenStore);
  return S_OK;
}

// The timer and listeners go first, so neither can call back into a cell whose elements are
// already released.
STDMETHODIMP CCategoryAppCtrl::OnDestroy() {
  m_timer.Erase(kFillTimer);
  m_events.RemoveAll();
  m_pager.Detach();
  m_title.Release();
  m_icon.Release();
  m_titleFrame.Release();
  return Base::OnDestroy();
}

// Null arguments and null entries become empty strings. Only the normal title picture is set here;
// the icon gets its picture on the first hover change.
STDMETHODIMP CCategoryAppCtrl::SetCategory(BSTR caption, const CategoryImageNames* images) {
  m_caption = CZRStringW(caption ? caption : u"");
  for (size_t i = 0; i < m_images.size(); ++i) {
    m_images[i] = CZRStringW(images && (*images)[i] ? (*images)[i] : u"");
  }
  m_pager.SetParams(ParamsOf(m_caption));
  if (!m_caption.IsEmpty()) SetPicture(m_title, m_images[0]);
  return S_OK;
}

STDMETHODIMP CCategoryAppCtrl::GetCategory(BSTR* caption) {
  if (!caption) return E_FAIL;
  *caption = ::SysAllocString(m_caption.GetString());
  return S_OK;
}

STDMETHODIMP CCategoryAppCtrl::SetApps(const std::vector<CategoryAppRecord>* apps) {
  m_apps = apps ? *apps : std::vector<CategoryAppRecord>();
  std::vector<uint32_t> ids;
  ids.reserve(m_apps.size());
  for (const CategoryAppRecord& record : m_apps) ids.push_back(record.appId);
  m_pager.SetApps(std::move(ids));
  m_pager.UpdateDots();
  // Restarting the timer merges quick successive calls: two within 50 ms lead to one fill, with
  // the later list.
  m_timer.Erase(kFillTimer);
  (void)m_timer.SetTimeout(kFillDelayMs, kFillTimer);
  return S_OK;
}

STDMETHODIMP CCategoryAppCtrl::Refresh() {
  m_pager.Refresh();
  return S_OK;
}

HRESULT CCategoryAppCtrl::OnTimer(UINT timerId) {
  if (timerId != kFillTimer) return S_OK;
  m_timer.Erase(kFillTimer);
  m_pager.ShowCurrentPage();
  return S_OK;
}

void CCategoryAppCtrl::SetPicture(ILXImageElement* picture, const CZRStringW& file) {
  if (!picture) return;
  (void)picture->SetImagePath(Util::GetResPrefix() + kPictureFolder + file);
}

// m_images holds normal and hover names in pairs: hover picks 1 and 3, otherwise 0 and 2.
void CCategoryAppCtrl::ShowPictures(bool hover) {
  SetPicture(m_title, m_images[hover ? 1 : 0]);
  SetPicture(m_icon, m_images[hover ? 3 : 2]);
}

bool CCategoryAppCtrl::IsTitleOrIcon(ILXElement* element) const {
  return SameElement(element, m_title) || SameElement(element, m_icon);
}

void CCategoryAppCtrl::FireCategoryEvent(DWORD eventId) {
  ATL::CComPtr<IZRData> data;
  if (!Util::Data::CreateZRData(&data) || !data) return;
  (void)data->SetString(u"strCategory", m_caption.GetString());
  (void)FireEvent(eventId, data);
}

// Mirrors the mouse-leave branch of HandleMessage without the event, so a change to the look
// belongs in both places.
STDMETHODIMP CCategoryAppCtrl::ResetHoverLook() {
  ShowPictures(false);
  if (m_icon) m_icon->SetHidden(TRUE);
  m_pager.OnMouseLeave(nullptr);
  (void)Redraw(0);
  return S_OK;
}

STDMETHODIMP CCategoryAppCtrl::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                             LXWORD reserved) {
  if (!message) return E_POINTER;
  if (message->Id() == LXM_MOUSEENTER) {
    // Entering anywhere in the cell reveals the icon, but the hover pictures appear only when the
    // sender is the title or the icon itself.
    ShowPictures(IsTitleOrIcon(sender));
    if (m_icon) m_icon->SetHidden(FALSE);
    m_pager.OnMouseEnter(sender);
    FireCategoryEvent(kCategoryCellEntered);
  } else if (message->Id() == LXM_MOUSELEAVE) {
    ShowPictures(false);
    if (m_icon) m_icon->SetHidden(TRUE);
    m_pager.OnMouseLeave(sender);
    FireCategoryEvent(kCategoryCellLeft);
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

// The store opens with text such as "orvix_classid=N&startSource=guide_screen_category", N being
// the id found for the caption. The click is reported whatever RunApp returns, but only for
// captions in kReports.
HRESULT CCategoryAppCtrl::OnOpenStore(ILXElement*) {
  CZRStringW text;
  text.Format(u"orvix_classid=%d&startSource=%s", GetAppCategoryIdByName(m_caption), kSource);
  (void)RunApp(kAppStoreId, text.GetString());
  if (const CategoryReports* row = ReportsOf(m_caption)) (void)DLW_ODButtonReport(row->storeLink);
  return S_OK;
}
