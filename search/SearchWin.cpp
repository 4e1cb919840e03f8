/*
 * Runs the search popup: a text is matched against applications and, when enabled, local files,
 * and the hits become rows of m_list. Search fills m_apps and shows the application rows; file
 * hits arrive through a static callback, which finds the popup by its context pointer and rebuilds
 * the list with both kinds. The list calls back into the popup to carry out a row, such as
 * starting an app or opening a file. Teardown resets m_logic, so the methods that use it test it
 * first.
 */
#include "search/SearchWin.h"

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/LXElementCreate.h"
#include "core/ShellAddress.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "core/UrlEncode.h"
#include "infohub/infohub.h"
#include "search/LocalSearchMgr.h"
#include "search/SearchLogic.h"
#include "search/ShowInExplorer.h"
#include "sharedkit/ZRFmtString.h"
#include "winapi/codepage.h"
#include "winapi/input.h"
#include "winapi/rect.h"
#include "winapi/shellexec.h"
#include "winapi/wcrt.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_SearchWin, CSearchWin)

namespace {

constexpr char16_t kTag[] = u"Search";
constexpr char16_t kPerfTag[] = u"PerfStand.SerachTool";
constexpr char16_t kStartSource[] = u"global_search";
constexpr char16_t kStoreTemplate[] =
    u"startSource=$STARTSOURCE$&orvix_appstoreparam={method:'search',info:'$ENCODEKEY$'}";

void Milestone(LPCWSTR text) { LogWrite(u"SearchWin.cpp", 0, u"CSearchWin", 2, kPerfTag, u"%s", text); }

LocalSearchMgr* Mgr() { return Singlton<LocalSearchMgr>::Instance(); }
bool LocalEnabled() { return Mgr()->IsEnabled(); }

// Expects a keyword that is already URL-encoded; abc gives
// startSource=global_search&orvix_appstoreparam={method:'search',info:'abc'}.
std::u16string FillStore(const std::u16string& encoded) {
  CFmtString format;
  format.PropertyStr(u"STARTSOURCE", kStartSource);
  format.PropertyStr(u"ENCODEKEY", encoded.c_str());
  return std::u16string(format.DoFormat(kStoreTemplate).Str());
}

bool IsWebAddress(const std::u16string& text) {
  auto starts = [&text](std::u16string_view prefix) {
    if (text.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = text[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts(u"http://") || starts(u"https://");
}

}  // namespace

CSearchWin::CSearchWin() : m_logic(std::make_unique<CSearchLogic>()) { m_list.SetCallback(this); }

CSearchWin::~CSearchWin() { Teardown(); }

// Reached from both OnDestroy and the destructor; m_torn makes the second call do nothing.
void CSearchWin::Teardown() {
  if (m_torn) return;
  m_torn = true;
  m_logic.reset();
  m_apps.clear();
  m_list.Destroy();
  // InstanceIfCreated avoids making a manager just to clear it. The pair is the one Search
  // registered; left in place, a later result would be delivered to a popup that is gone.
  if (LocalSearchMgr* mgr = LocalSearchMgr::InstanceIfCreated()) mgr->ClearSearchCallback(&CSearchWin::LocalSearchCallback, this);
  m_edit.Release();
}

STDMETHODIMP CSearchWin::Create(ILXElement* parent, DWORD flags) {
  ATL::CComPtr<ILXEdit> edit;
  // The search box belongs to the parent, so it is looked up there first. Without it the call ends
  // in S_FALSE before the base control is made.
  if (!GetChildElementAs(parent, u"SearchEdit", &edit)) return S_FALSE;
  m_edit = edit;
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) hr = InitLXElementByXtml(Util::GetXtmlPrefix() + kLayout, ThisElement(), parent, nullptr, 0);
  if (FAILED(hr)) {
    LogWrite(u"SearchWin.cpp", __LINE__, u"Create", 2, kTag, u"the popup's layout cannot be loaded");
    return E_FAIL;
  }
  (void)SetOption(1, 0);
  (void)ModifyStyleEx(0, WS_EX_NOACTIVATE, SWP_NOACTIVATE);
  (void)SetAutoHide(TRUE);
  (void)m_list.Create(ThisElement());
  if (Mgr()->IsSupported()) {
    // Set to the opposite of the wanted state first, since SetResultBackground returns early when
    // both are equal and would load no image.
    m_background = false;
    SetResultBackground(true);
  } else {
    m_background = true;
    SetResultBackground(false);
  }
  return S_OK;
}

STDMETHODIMP CSearchWin::OnDestroy() {
  Teardown();
  return Base::OnDestroy();
}

STDMETHODIMP CSearchWin::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                       LXWORD reserved) {
  // Only a press reported by the popup itself counts. With the cursor over the parent frame the
  // popup stays open, so the search box can be clicked; otherwise, or when a position cannot be
  // read, it hides. Both cases are marked handled and skip the base.
  if (message != nullptr && message->Id() == LXM_PRESSOUTSIDE && sender != nullptr &&
      ATL::CComPtr<ILXElement>(ThisElement()).IsEqualObject(sender)) {
    ATL::CComPtr<ILXElement> parent;
    (void)GetParentElement(&parent);
    ATL::CComQIPtr<ILXFrame> box(parent);
    RECT rect{};
    POINT cursor{};
    const bool onBox =
        box && SUCCEEDED(box->GetScreenRect(&rect)) && GetCursorPos(&cursor) && PtInRect(&rect, cursor);
    if (!onBox) Hide();
    if (result != nullptr) *result = 1;
    if (handled != nullptr) *handled = TRUE;
    return S_OK;
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

bool CSearchWin::IsShown() {
  HWND hwnd = nullptr;
  return SUCCEEDED(GetWindowHandle(&hwnd)) && hwnd != nullptr && IsWindowVisible(hwnd);
}

STDMETHODIMP_(BOOL) CSearchWin::ReloadAppList() {
  if (!m_logic) return FALSE;
  m_logic->Reload();
  return TRUE;
}

STDMETHODIMP_(BOOL) CSearchWin::Search(LPCWSTR text) {
  m_text = text ? text : u"";
  if (!m_logic) return FALSE;
  m_apps.clear();
  LogWrite(u"SearchWin.cpp", __LINE__, u"Search", 3, kTag, u"strSearchContent = %s ", m_text.Str());
  // Has to fill m_apps before the local search starts, because that search's callback rebuilds the
  // list from AppRows. A failure here is only logged; the file search and the display still go
  // ahead.
  if (!m_logic->SearchApp(m_text, m_apps)) LogWrite(u"SearchWin.cpp", __LINE__, u"Search", 3, kTag, u"SearchApp Fail");
  Milestone(u"LocalSearch Start");
  if (LocalEnabled()) (void)Mgr()->Search(m_text, LocalSearchMgr::kSummary, &CSearchWin::LocalSearchCallback, this);
  Milestone(u"ShowAppRes Start");
  (void)ShowAppResults();
  Milestone(u"ShowAppRes End");
  return TRUE;
}

// Stops at whichever limit is met first; the one for lists with files applies only while local
// search is enabled. Names turn from wide text to UTF-8 for StoreApp.
std::list<StoreApp> CSearchWin::AppRows() const {
  std::list<StoreApp> rows;
  for (const AppSearchItem& item : m_apps) {
    if (rows.size() >= kMaxAppRows) break;
    if (rows.size() >= kMaxAppRowsWithFiles && LocalEnabled()) break;
    rows.push_back({item.id, WideToUtf8(item.name.Str())});
  }
  return rows;
}

bool CSearchWin::ShowAppResults() {
  if (!m_list.Frame()) return false;
  (void)m_list.ShowAppResults(AppRows());
  if (m_apps.empty()) (void)ReportClick("0x8001ca7");
  PlaceAndShow();
  return true;
}

void CSearchWin::LocalSearchCallback(LPCWSTR text, int count, void* context) {
  if (context) static_cast<CSearchWin*>(context)->OnLocalSearchResult(text, count);
}

void CSearchWin::OnLocalSearchResult(LPCWSTR text, int count) {
  // Checked again because the setting may have changed since the search began; the result is then
  // dropped.
  if (!LocalEnabled()) return;
  Milestone(u"LocalSearchCallback");
  std::vector<LocalSearchResult> files;
  // A count of 0 skips the fetch, but the list is still updated, with no files.
  if (count != 0) {
    Milestone(u"GetSearchRes Start");
    (void)Mgr()->GetResults(text, LocalSearchMgr::kSummary, files, 0);
    Milestone(u"GetSearchRes End");
  }
  Milestone(u"UpdateSearchResult Start");
  UpdateFileResults(files, count);
  Milestone(u"UpdateSearchResult End");
}

void CSearchWin::UpdateFileResults(const std::vector<LocalSearchResult>& files, int count) {
  (void)m_list.ShowFileResults(AppRows(), files, static_cast<DWORD>(count), m_text);
  PlaceAndShow();
}

STDMETHODIMP_(BOOL) CSearchWin::Refresh() {
  if (!m_logic) return FALSE;
  const std::list<AppSearchItem> history = m_logic->GetHistory();
  if (history.empty()) return FALSE;
  std::vector<CZRStringW> names;
  for (const AppSearchItem& item : history) {
    if (names.size() >= kMaxAppRows) break;
    names.push_back(item.name);
  }
  (void)m_list.ShowHistory(names);
  PlaceAndShow();
  return TRUE;
}

RECT CSearchWin::PlacedRect(POINT anchor, LONG height, RECT screen) {
  // A box that ends less than 5 pixels from the screen's edge would push the
  // popup past it; it moves left instead, never past the left edge.
  LONG left = anchor.x;
  // A popup that would overrun the right edge by 10 pixels starts 10 pixels left of the anchor.
  // The left edge is tested last, so it wins on a screen narrower than the popup.
  if (left + kPopupWidth > screen.right) left = screen.right - kPopupWidth;
  if (left < screen.left) left = screen.left;
  return RECT{left, anchor.y, left + kPopupWidth, anchor.y + height + kExtraHeight};
}

void CSearchWin::PlaceAndShow() {
  (void)SetRect(PlacedRect(Anchor(), m_list.GetContentHeight(), ::GetScreenRect()));
  (void)ShowFloating(TRUE, TRUE);
  (void)Show(SW_SHOW);
}

void CSearchWin::Hide() { (void)ShowFloating(FALSE, TRUE); }

STDMETHODIMP_(void) CSearchWin::SetAnchorPoint(const LONG* point) {
  if (point == nullptr) return;
  m_anchor[0] = point[0];
  m_anchor[1] = point[1];
}

STDMETHODIMP_(LONG) CSearchWin::SetResultParam(const LXMessage* message, LXWORD, LXWORD, LXWORD) {
  if (message != nullptr) m_list.OnKey(static_cast<UINT>(message->words[4]));
  return 0;
}

// An installed app is started and added to the history. Otherwise the store app is started with
// the id, for 1234 as startSource=global_search&orvix_appid=1234. _TRUNCATE cuts an overlong
// parameter to fit the buffer.
void CSearchWin::OnOpenApp(DWORD appId, LPCWSTR name) {
  (void)ReportClick("0x8001ca6");
  Hide();
  char16_t parameter[kMaxParameter] = {};
  if (DLW_OXCheckAppInstalled(appId)) {
    (void)_snwprintf_s(parameter, kMaxParameter, _TRUNCATE, u"startSource=%s", kStartSource);
    (void)RunApp(appId, parameter);
    if (m_logic) {
      AppSearchItem item;
      item.id = appId;
      item.name = name ? name : u"";
      (void)m_logic->AddToHistory(&item);
    }
  } else {
    (void)_snwprintf_s(parameter, kMaxParameter, _TRUNCATE, u"startSource=%s&orvix_appid=%d", kStartSource,
                       static_cast<int>(appId));
    (void)RunApp(kAppStoreId, parameter);
  }
}

// The id is ignored: the name is searched afresh and the first hit supplies the id to open. With
// no hit the entry leaves the history and the user is told.
void CSearchWin::OnOpenDesktopItem(DWORD, LPCWSTR name) {
  std::vector<AppSearchItem> hits;
  if (m_logic) (void)m_logic->SearchApp(CZRStringW(name ? name : u""), hits);
  if (!hits.empty()) {
    OnOpenApp(hits.front().id, name);
    return;
  }
  if (m_logic) {
    AppSearchItem item;
    item.name = name ? name : u"";
    (void)m_logic->RemoveFromHistory(&item);
  }
  Hide();
  (void)Util::ShowODMessageBox(nullptr, "此应用已经被删除", "提示", 0x40);
}

std::u16string CSearchWin::EditText() const {
  ATL::CComBSTR text;
  if (!m_edit || FAILED(m_edit->GetText(&text)) || text.m_str == nullptr) return {};
  return std::u16string(text.m_str);
}

void CSearchWin::OnGotoStore() {
  (void)ReportClick("0x8001dec");
  OpenStoreSearch(EditText());
}

std::u16string CSearchWin::StoreSearchParameter(const std::u16string& keyword) {
  if (keyword.empty()) {
    CFmtString format;
    format.PropertyStr(u"STARTSOURCE", kStartSource);
    return std::u16string(format.DoFormat(u"startSource=$STARTSOURCE$").Str());
  }
  std::u16string cleaned = keyword;
  for (char16_t& c : cleaned) {
    // kStoreTemplate puts the keyword between single quotes, so a quote inside it could end the
    // value early.
    if (c == u'\'' || c == u'"') c = u' ';
  }
  // Cut whole characters off the keyword until the parameter fits, so that
  // no escape and no surrogate pair is ever split.
  size_t length = cleaned.size();
  while (true) {
    const std::u16string parameter = FillStore(UrlEncodeW(cleaned.substr(0, length).c_str()));
    // The strict comparison leaves one unit for a terminating null. Length 0 ends the loop even if
    // the fixed text alone is too long.
    if (parameter.size() < kMaxParameter || length == 0) return parameter;
    --length;
    // cleaned[length] is the unit just dropped. If it was the low half of a surrogate pair, the
    // high half goes too: two letters and one emoji are 4 units, cut to 3 and at once to 2.
    if (length > 0 && cleaned[length] >= 0xDC00 && cleaned[length] <= 0xDFFF && cleaned[length - 1] >= 0xD800 &&
        cleaned[length - 1] <= 0xDBFF) {
      --length;
    }
  }
}

void CSearchWin::OpenStoreSearch(const std::u16string& keyword) {
  (void)RunApp(kAppStoreId, StoreSearchParameter(keyword).c_str());
}

std::u16string CSearchWin::WebSearchAddress(const std::u16string& prefix, const std::u16string& keyword) {
  if (!IsWebAddress(prefix)) return {};
  std::string ansi;
  if (!keyword.empty()) {
    // The first call measures, the second fills; the explicit length keeps the terminator out. The
    // keyword is encoded from the system's ANSI code page, not UTF-8: under 936, 中 becomes the
    // bytes D6 D0.
    const int size = WideCharToMultiByte(CP_ACP, 0, keyword.c_str(), static_cast<int>(keyword.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size > 0) {
      ansi.resize(static_cast<size_t>(size));
      (void)WideCharToMultiByte(CP_ACP, 0, keyword.c_str(), static_cast<int>(keyword.size()), ansi.data(), size,
                                nullptr, nullptr);
    }
  }
  const std::string encoded = UrlEncode(ansi);
  return prefix + std::u16string(encoded.begin(), encoded.end()) + u"&cid=orvix.ws";
}

void CSearchWin::OnWebSearch(LPCWSTR) {
  const LPCWSTR prefix = LoadConfigString(u"NAVIGATE_URL_PELO");
  // A null setting counts as empty and yields no address. The click is reported and the popup
  // hides either way.
  const std::u16string address = WebSearchAddress(prefix ? prefix : u"", EditText());
  if (address.empty()) {
    LogWrite(u"SearchWin.cpp", __LINE__, u"OnWebSearch", 2, kTag, u"the web search address is not a web address");
  } else {
    (void)OpenShellAddress(address, kTag);
  }
  (void)ReportClick("0x8001ded");
  Hide();
}

void CSearchWin::OnOpenFile(LPCWSTR, LPCWSTR path) {
  Hide();
  if (path == nullptr) return;
  // ShellExecuteW returns more than 32 on success. Anything else, such as 31 for a file type
  // without an associated program, falls back to showing the file in Explorer.
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", path, nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return;
  (void)ShowInExplorer(path, kTag);
}

void CSearchWin::OnShowAllLocalResults(LPCWSTR, DWORD count) {
  (void)ReportClick("0x8001de5");
  Hide();
  (void)Mgr()->ShowAllWin(m_text, count);
}

void CSearchWin::OnTurnOnLocalSearch() {
  Hide();
  (void)FireEvent(kTurnOnEvent, nullptr);
}

void CSearchWin::SetResultBackground(bool withFiles) {
  // Repeated calls with the same state load no image again.
  if (withFiles == m_background) return;
  m_background = withFiles;
  ATL::CComPtr<ILXImage> image;
  if (!Util::CreateLXImageObject(&image) || !image) return;
  (void)image->LoadFromFile(CZRBSTR(Util::GetResPrefix() + (withFiles ? kBackgroundWithFiles : kBackgroundPlain)));
  (void)SetBackground(image);
}
