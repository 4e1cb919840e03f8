/*
 * Runs a result window around a virtual list. A change in the edit restarts a delay timer, the
 * timer starts a search in LocalSearchMgr, and the answer reaches ShowResults, which loads the
 * first page and sets the row count. The list then asks for cells through CellListener, and
 * GetItemData serves them from m_page, fetching another page for a row outside it. Each new page
 * starts a second timer that loads file details in small steps and redraws at the end. Timers and
 * manager callbacks hold a plain pointer to the window, so both OnDestroy and the destructor
 * withdraw them.
 */
#include "search/LocalSearchAllWin.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "rootlib/RootLib.h"
#include "search/LocalSearchFormat.h"
#include "search/LocalSearchMgr.h"
#include "search/ShellIcons.h"
#include "search/ShowInExplorer.h"
#include "sharedkit/ZRData.h"
#include "sharedkit/ZRFmtString.h"
#include "winapi/input.h"
#include "winapi/rect.h"
#include "winapi/shellexec.h"
#include "winapi/shellnotify.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_LocalSearchAllWin, LocalSearchAllWin)

namespace {

constexpr LPCWSTR kTag = u"LocalSearchAllWin";
constexpr DWORD kNameColor = 0xFF000000;
constexpr DWORD kGreyColor = 0xFF888888;

struct ColumnSpec {
  const char16_t* title;
  LONG width;
};
// The order is relied on elsewhere: GetItemData switches on the column index, and RowPath reads
// the name from column 0 and the folder from column 1.
constexpr ColumnSpec kColumns[] = {{u" 名称", 334}, {u" 文件夹", 223}, {u" 大小", 98}, {u" 修改日期", 136}};

// Answers only the parts requested in mask and marks each one in filled. The text is a fresh BSTR
// copy, so the cell does not depend on the lifetime of the string passed in.
void Fill(LXListCell* cell, const CZRStringW& text, DWORD color) {
  if ((cell->mask & LXLC_TEXT) != 0) {
    cell->text = SysAllocString(text);
    cell->filled |= LXLC_TEXT;
  }
  if ((cell->mask & LXLC_COLOR) != 0) {
    cell->color = color;
    cell->filled |= LXLC_COLOR;
  }
}

// Expects a point in screen coordinates. A null frame, or one whose rectangle cannot be read,
// counts as not hit.
bool Inside(ILXFrame* frame, POINT at, LONG extraBottom = 0) {
  RECT r{};
  if (frame == nullptr || FAILED(frame->GetScreenRect(&r))) return false;
  r.bottom += extraBottom;
  return PtInRect(&r, at) != FALSE;
}

// A null frame or a failed query counts as visible.
bool IsHidden(ILXFrame* frame) {
  BOOL hidden = FALSE;
  return frame != nullptr && SUCCEEDED(frame->GetHidden(&hidden)) && hidden;
}

}  // namespace

// A separate COM object between the list and the window, so that a reference held by the list does
// not keep the window alive. m_owner is not counted; the window sets it to null when it goes, and
// cell requests after that answer 1.
class ATL_NO_VTABLE LocalSearchAllWin::CellListener : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                                      public ILXListViewListener {
 public:
  BEGIN_COM_MAP(CellListener)
    COM_INTERFACE_ENTRY(ILXListViewListener)
  END_COM_MAP()

  STDMETHODIMP_(LONG) GetCellData(ILXElement*, LXListCell* cell) override {
    return (m_owner != nullptr && cell != nullptr) ? m_owner->GetItemData(cell) : 1;
  }
  STDMETHODIMP_(LONG) OnListNotify(ILXElement*, LONG) override { return 0; }

  LocalSearchAllWin* m_owner = nullptr;
};

LocalSearchAllWin::LocalSearchAllWin() {
  ATL::CComObject<CellListener>* listener = nullptr;
  if (SUCCEEDED(ATL::CComObject<CellListener>::CreateInstance(&listener)) && listener != nullptr) {
    listener->m_owner = this;
    // CreateInstance returns an object with a reference count of zero; this assignment takes the
    // first reference.
    m_listener = listener;
  }
}

// Repeats the withdrawals of OnDestroy for a window that is released without having been
// destroyed. After a normal OnDestroy there is nothing left to withdraw.
LocalSearchAllWin::~LocalSearchAllWin() {
  EraseTimerCallback(&LocalSearchAllWin::OnTimer, kSearchTimerId);
  EraseTimerCallback(&LocalSearchAllWin::OnTimer, kDetailsTimerId);
  if (LocalSearchMgr* mgr = LocalSearchMgr::InstanceIfCreated()) {
    mgr->RemoveCallback(&LocalSearchAllWin::OnIndexReady, this);
    mgr->ClearSearchCallback(&LocalSearchAllWin::OnSearchDone, this);
  }
  if (m_listener) m_listener->m_owner = nullptr;
  DropIcons();
}

STDMETHODIMP LocalSearchAllWin::Create(ILXElement* parent, DWORD flags) {
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) hr = InitLXElementByXtml(Util::GetXtmlPrefix() + kLayout, ThisElement(), parent, nullptr, 0);
  if (FAILED(hr)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the layout cannot be loaded (0x%08lx)", static_cast<unsigned long>(hr));
    return E_FAIL;
  }
  // Kept in locals until all six are found, so a failed creation leaves the members null and the
  // null checks in the other methods still hold.
  ATL::CComPtr<ILXEdit> edit;
  ATL::CComPtr<ILXListView> list;
  ATL::CComPtr<ILXTextElement> count;
  ATL::CComPtr<ILXButton> search, clear;
  ATL::CComPtr<ILXImageElement> empty;
  if (!GetChildElementAs(ThisElement(), u"SearchEdit", &edit) || !GetChildElementAs(ThisElement(), u"listRes", &list) ||
      !GetChildElementAs(ThisElement(), u"count", &count) || !GetChildElementAs(ThisElement(), u"SearchBtn", &search) ||
      !GetChildElementAs(ThisElement(), u"ClearBtn", &clear) ||
      !GetChildElementAs(ThisElement(), u"emptyWording", &empty)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the window's layout lacks a child");
    return E_FAIL;
  }
  m_edit = edit;
  m_list = list;
  m_count = count;
  m_searchButton = search;
  m_clearButton = clear;
  m_emptyPicture = empty;
  m_events.AddEventListener(m_edit, LXE_EDITNOTIFY, &LocalSearchAllWin::OnEditNotify);
  m_events.AddEventListener(m_searchButton, LXE_CLICK, &LocalSearchAllWin::OnSearchButton);
  (void)m_edit->SetFocus();
  (void)m_list->SetListSettings(11, 10, 22, 22);
  (void)m_list->SetListener(m_listener);
  (void)m_list->SetListStyle(0xB004);
  (void)m_list->SetItemCount(0);
  CreateList();
  OSVERSIONINFOW version{};
  // GetVersionExW requires the size to be set beforehand. If the call fails, m_iconMode stays
  // false.
  version.dwOSVersionInfoSize = sizeof(version);
  // True before Windows Vista: major version 5 turns icon mode on, major version 6 leaves it off.
  if (GetVersionExW(&version)) m_iconMode = version.dwMajorVersion < 6;
  LocalSearchMgr* mgr = LocalSearchMgr::Instance();
  (void)mgr->StartService();
  // When this callback comes, the search is repeated with whatever text the edit holds by then.
  mgr->AddIndexReadyCallback(&LocalSearchAllWin::OnIndexReady, this);
  HWND hwnd = nullptr;
  if (SUCCEEDED(GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)SetWindowTextW(hwnd, kTitle);
  return S_OK;
}

// Sets up appearance only. Results are ignored throughout, so a missing font or picture changes
// the look but does not stop the window from being created.
void LocalSearchAllWin::CreateList() {
  ATL::CComPtr<ILXFont> font;
  ATL::CComPtr<ILXTextObject> style;
  if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&font))) &&
      SUCCEEDED(Util::LX::CreateObject(uikit::clsid::TextObject, __uuidof(ILXTextObject),
                                       reinterpret_cast<void**>(&style)))) {
    (void)font->LoadResource(u"font_LS_Result");
    (void)style->SetFont(font);
    (void)m_list->SetItemTextStyle(style);
  }
  for (const ColumnSpec& column : kColumns) (void)m_list->InsertColumn(-1, column.width, column.title);
  // The bound 4 repeats the length of kColumns and has to change with it. Index 2 is the size
  // column.
  for (LONG i = 0; i < 4; ++i) (void)m_list->SetColumnFlags(i, i == 2 ? 1 : 0);
  ATL::CComPtr<ILXFont> headerFont;
  ATL::CComPtr<ILXTextObject> headerStyle;
  if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&headerFont))) &&
      SUCCEEDED(Util::LX::CreateObject(uikit::clsid::TextObject, __uuidof(ILXTextObject),
                                       reinterpret_cast<void**>(&headerStyle)))) {
    (void)headerFont->LoadResource(u"font_LS_Title_AllWin");
    (void)headerStyle->SetFont(headerFont);
    (void)headerStyle->SetTextFormat(0x8024);
    (void)m_list->SetHeaderTextStyle(headerStyle);
  }
  (void)m_list->SetHeaderHeight(27);
  const CZRStringW res = Util::GetResPrefix();
  ATL::CComPtr<ILXImage> normal, hover, separator;
  if (Util::CreateLXImageObject(&normal)) (void)normal->LoadFromFile(res + u"NewDesktopFrame\\Addins\\SearchTool\\listitemhead.png");
  if (Util::CreateLXImageObject(&hover)) (void)hover->LoadFromFile(res + u"NewDesktopFrame\\Addins\\SearchTool\\listitemhead_hover.png");
  if (Util::CreateLXImageObject(&separator)) {
    (void)separator->LoadFromFile(res + u"NewDesktopFrame\\Addins\\SearchTool\\paileifangshi_line.png");
  }
  (void)m_list->SetHeaderBackground(normal, hover);
  (void)m_list->SetHeaderSeparator(separator);
  (void)m_list->SetScrollBarStyle(u"orvix_vertscrollbar_window", 9, 0);
}

STDMETHODIMP LocalSearchAllWin::OnDestroy() {
  // Timers and manager callbacks go first, so that none of them runs into a window whose page and
  // children are already gone.
  EraseTimerCallback(&LocalSearchAllWin::OnTimer, kSearchTimerId);
  EraseTimerCallback(&LocalSearchAllWin::OnTimer, kDetailsTimerId);
  if (LocalSearchMgr* mgr = LocalSearchMgr::InstanceIfCreated()) {
    mgr->RemoveCallback(&LocalSearchAllWin::OnIndexReady, this);
    mgr->ClearSearchCallback(&LocalSearchAllWin::OnSearchDone, this);
  }
  m_page.clear();
  DropIcons();
  if (m_list) (void)m_list->SetListener(nullptr);
  if (m_listener) m_listener->m_owner = nullptr;
  // Removed before the menu is closed, so closing it cannot lead into OnMenuCommand.
  m_events.RemoveAll();
  if (m_menu) {
    (void)m_menu->CloseMenu();
    (void)m_menu->Destroy();
    m_menu.Release();
  }
  m_edit.Release();
  m_list.Release();
  m_count.Release();
  m_searchButton.Release();
  m_clearButton.Release();
  m_emptyPicture.Release();
  return Base::OnDestroy();
}

// Looks at the mouse messages in passing: the handlers add to the base class's treatment and do
// not replace it, since every message is still handed on. Their points are compared with screen
// rectangles.
STDMETHODIMP LocalSearchAllWin::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                              LXWORD reserved) {
  if (message != nullptr) {
    switch (message->Id()) {
      case LXM_DBLCLICK:
        OnDoubleClick(message->Point());
        break;
      case LXM_RCLICK:
        OnRightClick(message->Point());
        break;
      case LXM_CLICK:
        OnClick(message->Point());
        break;
      default:
        break;
    }
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

CZRStringW LocalSearchAllWin::EditText() {
  CZRBSTR text;
  if (m_edit) (void)m_edit->GetText(&text);
  return text.ToString();
}

// The count replaces the $COUNT$ mark, so 12 gives "共 12 项匹配结果".
void LocalSearchAllWin::SetCountText(DWORD count) {
  if (!m_count) return;
  CFmtString text;
  text.PropertyDWord(u"COUNT", count, u"%lu");
  (void)m_count->SetText(text.DoFormat(u"共 $COUNT$ 项匹配结果"));
}

// Changes only what is displayed. m_total and m_page keep the values of the last result until
// ShowResults sets them again.
void LocalSearchAllWin::ShowEmpty() {
  SetCountText(0);
  if (m_emptyPicture) (void)m_emptyPicture->SetHidden(FALSE);
  if (m_list) (void)m_list->SetItemCount(0);
}

STDMETHODIMP LocalSearchAllWin::SetSearchText(BSTR text, UINT total) {
  if (!m_edit) return E_FAIL;
  // The text change made here must not start the search timer, as results for this text are shown
  // directly below. With the flag down, OnEditNotify still updates the two buttons.
  m_researchOnEdit = false;
  (void)m_edit->SetText(text != nullptr ? text : u"");
  m_researchOnEdit = true;
  if (text == nullptr || *text == 0) {
    ShowEmpty();
    return S_OK;
  }
  (void)m_emptyPicture->SetHidden(TRUE);
  ShowResults(text, static_cast<int>(total));
  return S_OK;
}

// Only starts the search. Rows already in the list stay until ShowResults replaces them.
void LocalSearchAllWin::DoSearch() {
  const CZRStringW text = EditText();
  if (text.IsEmpty()) {
    ShowEmpty();
    return;
  }
  (void)LocalSearchMgr::Instance()->Search(text, LocalSearchMgr::kAll, &LocalSearchAllWin::OnSearchDone, this);
  if (m_emptyPicture) (void)m_emptyPicture->SetHidden(TRUE);
}

// The count is the total number of matches, not the number of rows delivered; ShowResults gets the
// first page itself.
void LocalSearchAllWin::OnSearchDone(LPCWSTR text, int count, void* context) {
  if (context != nullptr) static_cast<LocalSearchAllWin*>(context)->ShowResults(text, count);
}

void LocalSearchAllWin::OnIndexReady(void* context) {
  if (context != nullptr) static_cast<LocalSearchAllWin*>(context)->DoSearch();
}

// Serves both timers, which are told apart by their id.
void LocalSearchAllWin::OnTimer(UINT id, void* context) {
  auto* self = static_cast<LocalSearchAllWin*>(context);
  if (self == nullptr) return;
  if (id == kSearchTimerId) {
    self->DoSearch();
  } else if (id == kDetailsTimerId) {
    self->LoadPageDetails();
  }
}

// Icons collected by FormatNameCell belong to the current page, so this runs wherever m_page is
// replaced or cleared. Clearing the vector makes a second call harmless, as when the destructor
// follows OnDestroy.
void LocalSearchAllWin::DropIcons() {
  for (HICON icon : m_icons) (void)DestroyIcon(icon);
  m_icons.clear();
}

// Call it after m_pageFirst is set, because the cursor starts there. Erasing first restarts the
// timer for the new page when the previous page is still loading.
void LocalSearchAllWin::StartDetails() {
  EraseTimerCallback(&LocalSearchAllWin::OnTimer, kDetailsTimerId);
  (void)SetInterval(1, &LocalSearchAllWin::OnTimer, this, kDetailsTimerId);
  m_detailsCursor = m_pageFirst;
}

void LocalSearchAllWin::ShowResults(LPCWSTR text, int total) {
  SetCountText(static_cast<DWORD>(total));
  m_page.clear();
  DropIcons();
  (void)LocalSearchMgr::Instance()->GetResults(text, LocalSearchMgr::kAll, m_page, 0);
  m_pageFirst = 0;
  m_pageEnd = static_cast<int>(m_page.size());
  m_total = total;
  m_fetchFailed = false;
  StartDetails();
  // The page and m_total are ready by now, because the list may ask for cells as soon as it has
  // rows. Going through 0 makes the count change even when the new total equals the old one, such
  // as 12 after 12.
  if (m_list) {
    (void)m_list->SetItemCount(0);
    (void)m_list->SetItemCount(total);
  }
}

bool LocalSearchAllWin::FetchPage(LONG offset) {
  if (m_fetchFailed) return false;
  m_page.clear();
  DropIcons();
  const CZRStringW text = EditText();
  (void)LocalSearchMgr::Instance()->GetResults(text, LocalSearchMgr::kAll, m_page, static_cast<DWORD>(offset));
  // The page starts exactly at the requested row, not at a multiple of the page size. With 40
  // results from row 57 it covers rows 57 to 96 and m_pageEnd is 97; a request for row 56 then
  // fetches again. An empty page makes both bounds equal, so no row lies inside.
  m_pageFirst = offset;
  m_pageEnd = offset + static_cast<int>(m_page.size());
  StartDetails();
  if (m_page.empty()) {
    // Each further request would wait for the service again.
    m_fetchFailed = true;
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"no results from %d; no more fetches until the next search",
             static_cast<int>(offset));
    return false;
  }
  return true;
}

LONG LocalSearchAllWin::GetItemData(LXListCell* cell) {
  const LONG row = cell->row;
  // The comparison with m_total keeps rows past the end of the result from causing a fetch. The
  // range is checked again afterwards because the fetch may have failed.
  if ((row < m_pageFirst || row >= m_pageEnd) && row < m_total) (void)FetchPage(row);
  if (row < m_pageFirst || row >= m_pageEnd) return 1;
  // A copy, which stays valid even if m_page is replaced while the cell is being filled.
  const LocalSearchResult result = m_page[static_cast<size_t>(row - m_pageFirst)];
  switch (cell->column) {
    case 0:
      FormatNameCell(cell, result);
      break;
    case 1: {
      // Cuts the name and the backslash before it off the path. For C:\Docs\a.txt the length is 13
      // and cut is 6, so the left 7 characters, C:\Docs, remain. A path no longer than cut gives
      // an empty text, which also keeps the unsigned subtraction from wrapping.
      const UINT cut = result.name.GetLength() + 1;
      const UINT length = result.path.GetLength();
      Fill(cell, length > cut ? result.path.Left(static_cast<int>(length - cut)) : CZRStringW(), kGreyColor);
      break;
    }
    case 2:
      // Until the details are loaded the cell is left without text, and the redraw after loading
      // asks for it again. The high part is widened before the shift so that it is not lost: high
      // 1 and low 0 give 4294967296 bytes.
      if (result.detailsLoaded != 0) {
        Fill(cell, FormatFileSize((static_cast<uint64_t>(result.sizeHigh) << 32) | result.sizeLow), kGreyColor);
      }
      break;
    case 3:
      if (result.detailsLoaded != 0) Fill(cell, FormatFileTime(result.timeHigh, result.timeLow), kGreyColor);
      break;
    default:
      break;
  }
  return 0;
}

void LocalSearchAllWin::FormatNameCell(LXListCell* cell, const LocalSearchResult& result) {
  if ((cell->mask & LXLC_IMAGE) != 0) {
    // Even in icon mode the shell icon waits for the row's details; until then the cell gets the
    // texture from the other branch.
    if (m_iconMode && result.detailsLoaded != 0) {
      ATL::CComPtr<ILXImageFill> fill;
      if (CreateLXImageFill(&fill)) {
        HICON icon = GetShellIcon(result.path, true);
        (void)fill->SetIcon(icon);
        // The fill does not take over the icon's cleanup, so the handle is kept here for
        // DropIcons.
        if (icon != nullptr) m_icons.push_back(icon);
        // Detach hands the reference to the cell without releasing it. The texture branch likewise
        // passes its pointer on and releases nothing.
        cell->image = fill.Detach();
        cell->filled |= LXLC_IMAGE;
      }
    } else {
      ILXImage* image = nullptr;
      if (ShellIconToTexture(result.path, &image) && image != nullptr) {
        cell->image = image;
        cell->filled |= LXLC_IMAGE;
      }
    }
  }
  Fill(cell, result.name, kNameColor);
}

// One timer tick. A page of 40 rows takes ten ticks of four rows; the eleventh finds the cursor at
// m_pageEnd, stops the timer and redraws. An empty page stops at its first tick.
void LocalSearchAllWin::LoadPageDetails() {
  for (int step = 0; step < kDetailsPerTick; ++step) {
    if (m_detailsCursor < m_pageFirst || m_detailsCursor >= m_pageEnd) {
      EraseTimerCallback(&LocalSearchAllWin::OnTimer, kDetailsTimerId);
      RefreshVisibleRows();
      return;
    }
    // A reference, so that the loaded details stay in m_page, where GetItemData reads them.
    LocalSearchResult& result = m_page[static_cast<size_t>(m_detailsCursor - m_pageFirst)];
    if (result.detailsLoaded == 0) LocalSearchResult::LoadFileDetails(result);
    ++m_detailsCursor;
  }
}

void LocalSearchAllWin::RefreshVisibleRows() {
  if (!m_list) return;
  RECT r{};
  (void)m_list->GetScreenRect(&r);
  // Finds the visible range by probing two points. The upper one lies 30 below the top edge, just
  // past the header of height 27. Both results start at -1, which means no row.
  LONG first = -1, last = -1;
  (void)m_list->HitTestRow(POINT{r.left + 10, r.top + 30}, &first);
  (void)m_list->HitTestRow(POINT{r.left + 10, r.bottom - 5}, &last);
  // No row near the bottom edge means the rows end above it, so the loop runs to the end of the
  // page. If the upper probe found no row either, the loop does not run at all.
  if (last < 0) last = m_pageEnd;
  for (LONG row = first; row >= 0 && row < last; ++row) {
    if (row >= m_pageFirst && row < m_pageEnd) (void)m_list->RedrawItem(row);
  }
  (void)m_list->Redraw(0);
}

HRESULT LocalSearchAllWin::OnEditNotify(DWORD, ILXElement*, IUnknown* argument) {
  // Null when the argument is missing or offers no IZRData; the notification is then ignored.
  ATL::CComQIPtr<IZRData> data(argument);
  DWORD code = 0;
  if (!data || FAILED(data->GetDword(u"dwNotify", &code))) return S_OK;
  const bool empty = EditText().IsEmpty();
  switch (code) {
    case LXEN_SETFOCUS:
      (void)m_searchButton->SetHidden(TRUE);
      if (!empty) (void)m_clearButton->SetHidden(FALSE);
      break;
    case LXEN_KILLFOCUS: {
      POINT at{};
      (void)GetCursorPos(&at);
      // The cursor's position decides what losing the focus means. Over the clear button it is
      // treated as a click on it: the text is emptied and the edit takes the focus back. Anywhere
      // else the search button returns in place of the clear button.
      if (Inside(m_clearButton, at)) {
        ClearSearchText();
      } else {
        (void)m_searchButton->SetHidden(FALSE);
        (void)m_clearButton->SetHidden(TRUE);
      }
      break;
    }
    case LXEN_CHANGE:
      (void)m_clearButton->SetHidden(empty ? TRUE : FALSE);
      (void)m_searchButton->SetHidden(empty ? FALSE : TRUE);
      if (m_researchOnEdit) {
        // Each change starts the wait anew, so changes at 0, 100 and 200 ms lead to one search at
        // about 500 ms.
        EraseTimerCallback(&LocalSearchAllWin::OnTimer, kSearchTimerId);
        (void)SetTimeout(kSearchDelayMs, &LocalSearchAllWin::OnTimer, this, kSearchTimerId);
      }
      break;
    default:
      break;
  }
  return S_OK;
}

// Starts no search, since searching follows from changes of the text; it only puts the caret in
// the edit.
HRESULT LocalSearchAllWin::OnSearchButton(ILXElement*) {
  if (m_edit) (void)m_edit->SetFocus();
  return S_OK;
}

// The list is not touched here. The emptied text comes back as a change notification, and after
// the delay DoSearch finds it empty and calls ShowEmpty.
void LocalSearchAllWin::ClearSearchText() {
  if (!m_edit) return;
  (void)m_edit->SetText(u"");
  (void)m_edit->SetFocus();
}

void LocalSearchAllWin::OnClick(POINT at) {
  // Visibility is asked separately because Inside looks only at the rectangle.
  if (m_clearButton && !IsHidden(m_clearButton) && Inside(m_clearButton, at)) ClearSearchText();
}

void LocalSearchAllWin::OnDoubleClick(POINT at) {
  if (Inside(m_edit, at)) {
    (void)m_edit->SetSel(0, -1);
    return;
  }
  if (!Inside(m_list, at)) return;
  LONG row = -1;
  (void)m_list->HitTestRow(at, &row);
  if (row >= 0) OpenFile(row);
}

void LocalSearchAllWin::OnRightClick(POINT at) {
  if (!m_list || !Inside(m_list, at)) return;
  LONG row = -1;
  (void)m_list->HitTestRow(at, &row);
  if (row < 0) return;
  RECT header{};
  (void)m_list->GetHeaderRect(&header);
  // PtInRect leaves out the bottom edge, so the extra unit counts the line directly below the
  // header as header too.
  header.bottom += 1;
  if (PtInRect(&header, at)) return;
  // A menu stays in m_menu after its popup call, so the one from the previous right click is
  // closed and destroyed here, or in OnDestroy if no other follows.
  if (m_menu) {
    (void)m_menu->CloseMenu();
    (void)m_menu->Destroy();
    m_menu.Release();
  }
  ATL::CComPtr<ILXPopupMenu> menu;
  if (!Util::NewLXPopupMenu(&menu) || FAILED(menu->Create(nullptr, 0))) return;
  // Carries the row to OnMenuCommand under the key nItem. Both items share this one bag.
  ATL::CComPtr<IZRData> bag;
  if (!Util::Data::CreateZRData(&bag)) return;
  (void)bag->SetInt(u"nItem", row);
  // The displayed text also serves as the item's name, and OnMenuCommand recognises a command by
  // comparing that name with the same two configuration strings. A key changed here has to be
  // changed there.
  for (LPCWSTR key : {u"OD_SEARCH_OPEN", u"OD_SEARCH_OPENFOLDER"}) {
    LPCWSTR text = LoadConfigString(key);
    ATL::CComPtr<ILXMenuItem> item;
    if (FAILED(menu->CreateItem(&item)) || !item) continue;
    (void)item->SetName(text);
    (void)item->SetText(text);
    (void)item->SetTooltip(text);
    (void)item->SetData(bag);
    (void)menu->AppendItem(item);
    m_events.AddEventListener(item, LXE_MENUITEM, &LocalSearchAllWin::OnMenuCommand);
  }
  m_menu = menu;
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  (void)m_menu->PopupAt(cursor.x, cursor.y, 0);
}

HRESULT LocalSearchAllWin::OnMenuCommand(DWORD, ILXElement* sender, IUnknown* argument) {
  ATL::CComQIPtr<IZRData> data(argument);
  CZRBSTR name;
  if (!data || FAILED(data->GetString(u"name", &name)) || name.IsEmpty() || sender == nullptr) return S_OK;
  ATL::CComPtr<IZRData> bag;
  LONG row = -1;
  if (FAILED(sender->GetData(&bag)) || !bag || FAILED(bag->GetInt(u"nItem", &row))) return S_OK;
  // The window may close while Explorer is asked.
  ATL::CComPtr<ILocalSearchAllWin> keep(this);
  if (name == LoadConfigString(u"OD_SEARCH_OPEN")) {
    OpenFile(row);
  } else if (name == LoadConfigString(u"OD_SEARCH_OPENFOLDER")) {
    OpenFolder(row);
  }
  return S_OK;
}

// Reads the texts back from the list instead of m_page, so the row need not be in the current page
// when asked for. The backslash restores the one GetItemData cut off: C:\Docs and a.txt give
// C:\Docs\a.txt.
CZRStringW LocalSearchAllWin::RowPath(LONG row) {
  CZRBSTR folder, name;
  if (m_list) {
    (void)m_list->GetItemText(row, 1, &folder);
    (void)m_list->GetItemText(row, 0, &name);
  }
  return folder.ToString() + u"\\" + name.ToString();
}

void LocalSearchAllWin::OpenInExplorer(const CZRStringW& path) {
  (void)ShowInExplorer(std::u16string_view(path.GetString(), static_cast<size_t>(path.GetLength())), kTag);
}

void LocalSearchAllWin::OpenFile(LONG row) {
  const CZRStringW path = RowPath(row);
  const auto answer = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", path, nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32. For anything else, such as 31 for a file
  // type without an associated program, the file is shown in Explorer instead.
  if (answer <= 32) OpenInExplorer(path);
}

void LocalSearchAllWin::OpenFolder(LONG row) { OpenInExplorer(RowPath(row)); }
