/*
 * Builds and drives the rows of the search results: five fixed rows made once in Create, and
 * application and file rows made anew for each result set. ShowAppResults and ShowFileResults both
 * empty the frame with ClearRows, fill it in display order and then show or hide the fixed rows.
 * Hovering and the arrow keys set m_selection, an index among the frame's children. Enter and
 * clicks both end in Activate, which reports the choice through m_callback. Create has to succeed
 * before rows can be shown, and Destroy undoes it.
 */
#include "search/SearchResultContainer.h"

#include <cstdint>
#include <memory>

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/TextConv.h"
#include "iconplace/iconplace.h"
#include "search/LineSearchResultItem.h"
#include "search/LocalSearchMgr.h"
#include "search/NewSearchResultItem.h"
#include "search/TextSearchResultItem.h"
#include "sharedkit/ZRFmtString.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace {

constexpr DWORD kStatusColor = 0xFF157BED;
constexpr LONG kFixedRowHeight = 22;
constexpr LONG kStatusRowHeight = 25;
constexpr LONG kLineRowHeight = 1;
constexpr LPCWSTR kAnchor = u"TOPLEFT,RIGHT";

// Looks up the click report for a row's data label. Null for a label outside the table, in which
// case Activate sends no report.
const char* ReportOf(const CZRStringW& label) {
  struct Entry {
    const char16_t* label;
    const char* report;
  };
  static const Entry kReports[] = {{u"应用", "0x8001de6"}, {u"程序", "0x8001de7"}, {u"文档", "0x8001de8"},
                                   {u"图片", "0x8001de9"}, {u"影音", "0x8001dea"}};
  for (const Entry& entry : kReports) {
    if (label == entry.label) return entry.report;
  }
  return nullptr;
}

}  // namespace

SearchResultContainer::SearchResultContainer() = default;

SearchResultContainer::~SearchResultContainer() { Destroy(); }

// Makes a row of type T inside m_frame, which must exist by then; null if any step up to the row's
// Create fails. A height of 0 leaves the row's own size untouched.
template <class T>
ATL::CComPtr<ISearchResultItem> SearchResultContainer::NewRow(LPCWSTR name, LONG height, RECT margins) {
  ATL::CComObject<T>* made = nullptr;
  if (FAILED(ATL::CComObject<T>::CreateInstance(&made)) || made == nullptr) return nullptr;
  ATL::CComPtr<ISearchResultItem> row;
  if (FAILED(made->QueryInterface(__uuidof(ISearchResultItem), reinterpret_cast<void**>(&row))) || !row) {
    // CreateInstance returns the object with a reference count of 0, so after a failed query no
    // pointer would ever free it.
    delete made;
    return nullptr;
  }
  // For application and file rows this is the only step that ties them to the frame, as they are
  // never passed to Append. They therefore have to be made at the point where they should appear
  // among the fixed rows.
  if (FAILED(row->Create(m_frame, 0))) {
    (void)row->Destroy();
    return nullptr;
  }
  if (name != nullptr) (void)row->SetName(name);
  if (height > 0) (void)row->SetRectValues(0, 0, 0, height);
  (void)row->SetAnchor(kAnchor);
  (void)row->SetMargins(margins);
  // A stack does not stretch its rows between their anchors: each takes the
  // list's width itself.
  (void)row->SetLayoutRecord(LXLayoutRecord{LXLAYOUT_FILL, 0, LXLAYOUT_FIXED, 0});
  (void)row->SetCallback(this);
  return row;
}

ATL::CComPtr<ISearchResultItem> SearchResultContainer::NewResultRow() {
  ATL::CComPtr<ISearchResultItem> row = NewRow<NewSearchResultItem>(nullptr, 0, RECT{0, 3, 0, 0});
  if (!row) return row;
  CFmtString name;
  name.PropertyDWord(u"PTR", static_cast<DWORD>(reinterpret_cast<uintptr_t>(row.p)), u"%lu");
  (void)row->SetName(name.DoFormat(u"result$PTR$"));
  return row;
}

bool SearchResultContainer::Create(ILXElement* parent) {
  if (m_frame) return false;
  m_listener.SetMethods(&SearchResultContainer::OnRowMessage);
  ATL::CComPtr<ILXFrame> frame;
  if (!Util::QueryPlatformService(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)) ||
      !frame || FAILED(frame->Create(parent, 0))) {
    LogWrite(u"file", __LINE__, u"func", 2, u"SearchResultContainer", u"no result frame");
    return false;
  }
  m_frame = frame;
  (void)m_frame->SetName(u"resultContainer");
  (void)m_frame->SetAnchor(kAnchor);
  (void)m_frame->SetMargins(RECT{4, 3, 4, 3});
  // The rows stack top to bottom and the frame takes their height.
  (void)m_frame->SetStackMode(2, 0);
  (void)m_frame->SetLayoutRecord(LXLayoutRecord{LXLAYOUT_FIXED, 0, LXLAYOUT_CONTENT, 0});

  m_statusRow = NewRow<TextSearchResultItem>(u"OD_SEARCH_TURNON_LOCALSEARCH", kStatusRowHeight, RECT{});
  m_noMatchRow = NewRow<TextSearchResultItem>(u"OD_SEARCH_NOMACH", kFixedRowHeight, RECT{0, 3, 0, 0});
  m_lineRow = NewRow<LineSearchResultItem>(u"m_lineItem", kLineRowHeight, RECT{0, 2, 0, 4});
  m_storeRow = NewRow<NewSearchResultItem>(u"OD_SEARCH_SEARCHINSTORE", kFixedRowHeight, RECT{});
  m_webRow = NewRow<NewSearchResultItem>(u"OD_SEARCH_SEARCHINVEXA", kFixedRowHeight, RECT{});
  // The frame and any rows already made stay on this failure, so a further Create answers false
  // until Destroy has run.
  if (!m_statusRow || !m_noMatchRow || !m_lineRow || !m_storeRow || !m_webRow) {
    LogWrite(u"file", __LINE__, u"func", 2, u"SearchResultContainer", u"a fixed row cannot be made");
    return false;
  }
  (void)m_statusRow->SetTextColor(kStatusColor);
  (void)m_statusRow->SetTextTop(3);
  (void)m_statusRow->SetText(CZRBSTR(LoadConfigString(u"OD_SEARCH_TURNON_LOCALSEARCH")));
  (void)m_noMatchRow->SetText(CZRBSTR(LoadConfigString(u"OD_SEARCH_NOMACH")));
  (void)m_noMatchRow->SetDisabled(1);
  (void)m_storeRow->SetIcon(CZRBSTR(Util::GetResPrefix() + u"appmarket_16.png"));
  (void)m_storeRow->SetText(CZRBSTR(LoadConfigString(u"OD_SEARCH_SEARCHINSTORE")));
  (void)m_webRow->SetIcon(CZRBSTR(Util::GetResPrefix() + u"NewDesktopFrame\\Addins\\SearchTool\\vexa.png"));
  (void)m_webRow->SetText(CZRBSTR(LoadConfigString(u"OD_SEARCH_SEARCHINVEXA")));
  for (ISearchResultItem* row : {m_lineRow.p, m_storeRow.p, m_noMatchRow.p, m_webRow.p, m_statusRow.p}) Listen(row);
  // Asked once and kept: without support the status row stays hidden and ShowFileResults refuses
  // to run.
  m_localSupported = LocalSearchMgr::Instance()->IsSupported();
  return true;
}

void SearchResultContainer::Listen(ISearchResultItem* row) {
  ATL::CComQIPtr<ILXMessageSupporter> supporter(row);
  if (supporter && m_listener.Object() != nullptr) (void)supporter->AttachMessageListener(m_listener.Object());
}

// The counterpart of Listen, to be called before a row is destroyed.
void SearchResultContainer::Forget(ISearchResultItem* row) {
  ATL::CComQIPtr<ILXMessageSupporter> supporter(row);
  if (supporter && m_listener.Object() != nullptr) (void)supporter->RemoveMessageListener(m_listener.Object());
}

void SearchResultContainer::Append(ISearchResultItem* row) {
  if (m_frame && row != nullptr) (void)m_frame->AddChild(row, 0);
}

// Tells the rows held by members from those made per result set; ClearRows relies on it to decide
// which ones to destroy.
bool SearchResultContainer::IsFixed(ILXElement* element) const {
  for (ISearchResultItem* row : {m_lineRow.p, m_storeRow.p, m_webRow.p, m_noMatchRow.p, m_statusRow.p}) {
    if (row != nullptr && static_cast<ILXElement*>(row) == element) return true;
  }
  return false;
}

void SearchResultContainer::Refresh() {
  if (m_frame) (void)m_frame->UpdateLayout();
}

void SearchResultContainer::ShowRow(ISearchResultItem* row, bool shown) {
  if (row != nullptr) (void)row->SetHidden(shown ? FALSE : TRUE);
}

void SearchResultContainer::ClearRows() {
  // Must come before the rows leave the frame, because UnselectRow finds the row by its index
  // there.
  if (m_selection != -1) (void)UnselectRow(m_selection);
  if (m_frame) {
    LONG count = 0;
    (void)m_frame->GetChildCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      // Takes index 0 each time, since every removal moves the rest down by one. The count read
      // beforehand bounds the loop.
      if (FAILED(m_frame->GetChildAt(0, &child)) || !child) break;
      (void)m_frame->RemoveChild(child);
      // Fixed rows only leave the frame and are appended again for the next view; the others are
      // unhooked and destroyed.
      if (IsFixed(child)) continue;
      ATL::CComQIPtr<ISearchResultItem> row(child);
      if (row) Forget(row);
      (void)child->Destroy();
    }
  }
  m_selection = -1;
}

bool SearchResultContainer::ShowAppResults(const std::list<StoreApp>& apps) {
  Refresh();
  ClearRows();
  // Drops the count of the previous search, so that Enter without a selection goes to the store
  // and not to old local results.
  m_localCount = 0;
  Append(m_statusRow);
  Append(m_noMatchRow);
  const bool hasApps = AddAppRows(apps);
  Append(m_lineRow);
  Append(m_storeRow);
  Append(m_webRow);
  LocalSearchMgr* mgr = LocalSearchMgr::Instance();
  m_localEnabled = mgr->IsEnabled();
  ShowStatusRow(m_localEnabled, mgr->IsIndexNotReady());
  // "No match" is shown only when local search is off and no application was found. With local
  // search on, file results may still follow, so both this row and the line stay hidden until
  // there is something to show.
  if (!m_localEnabled && !hasApps) {
    ShowRow(m_noMatchRow, true);
    ShowRow(m_lineRow, false);
  } else {
    ShowRow(m_noMatchRow, false);
    ShowRow(m_lineRow, hasApps);
  }
  if (m_localSupported && m_callback != nullptr) m_callback->SetResultBackground(true);
  Refresh();
  return true;
}

bool SearchResultContainer::ShowFileResults(const std::list<StoreApp>& apps,
                                            const std::vector<LocalSearchResult>& files, DWORD total,
                                            LPCWSTR text) {
  if (!m_localSupported) return false;
  m_localCount = total;
  Refresh();
  ClearRows();
  Append(m_statusRow);
  const bool hasApps = AddAppRows(apps);
  bool hasFiles = AddFileRows(files, hasApps);
  bool anyRows = hasApps || hasFiles;
  // A total above 0 without any files means the hits are in none of the groups passed in, so the
  // kOthers group is fetched for the same text. With a total of 0 the no-match row joins the frame
  // instead, and it is shown below only if there are no application rows either.
  if (!hasFiles) {
    if (total != 0) {
      std::vector<LocalSearchResult> others;
      (void)LocalSearchMgr::Instance()->GetResults(text, LocalSearchMgr::kOthers, others, 0);
      hasFiles = AddFileRows(others, anyRows);
      anyRows = anyRows || hasFiles;
    } else {
      ShowRow(m_statusRow, false);
      Append(m_noMatchRow);
    }
  }
  Append(m_lineRow);
  Append(m_storeRow);
  Append(m_webRow);
  ShowLocalSearchAllRow(total);
  ShowRow(m_noMatchRow, !anyRows);
  ShowRow(m_lineRow, anyRows);
  if (m_callback != nullptr) m_callback->SetResultBackground(hasFiles);
  Refresh();
  return true;
}

void SearchResultContainer::ShowStatusRow(bool enabled, bool indexNotReady) {
  if (!m_localSupported) {
    ShowRow(m_statusRow, false);
    return;
  }
  LPCWSTR key = u"OD_SEARCH_TURNON_LOCALSEARCH";
  // Three states: off offers to turn local search on, on with an unfinished index says so and
  // disables the row, on with a ready index says that the search is running.
  if (enabled) key = indexNotReady ? u"OD_SEARCH_BUILDINGINDEX" : u"OD_SEARCH_SEARCHING";
  ShowRow(m_statusRow, true);
  (void)m_statusRow->SetText(CZRBSTR(LoadConfigString(key)));
  (void)m_statusRow->SetDisabled(enabled && indexNotReady ? 1 : 0);
}

// Reuses the status row for the number of local hits: a count of 12 puts 12 in the COUNT place of
// the text, and 0 hides the row.
void SearchResultContainer::ShowLocalSearchAllRow(DWORD count) {
  if (!m_localSupported) return;
  if (count == 0) {
    ShowRow(m_statusRow, false);
    return;
  }
  CFmtString text;
  text.PropertyDWord(u"COUNT", count, u"%lu");
  ShowRow(m_statusRow, true);
  (void)m_statusRow->SetText(CZRBSTR(text.DoFormat(LoadConfigString(u"OD_SEARCH_LOCALSEARCHALL"))));
}

bool SearchResultContainer::AddAppRows(const std::list<StoreApp>& apps) {
  bool added = false;
  for (const StoreApp& app : apps) {
    if (!OXIsExist(app.id)) continue;
    ATL::CComPtr<ISearchResultItem> row = NewResultRow();
    if (!row) continue;
    (void)row->SetItemId(static_cast<int>(app.id));
    CZRBSTR icon;
    const bool known = OXGetIcon16(app.id, &icon) && !icon.IsEmpty();
    // A file that exists but may not be read still counts as an icon; any other failure falls back
    // to the default one. GetLastError must directly follow the attribute call, before anything
    // else can change it.
    if (!known || (GetFileAttributesW(icon) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED)) {
      icon = Util::GetResPrefix() + kDefaultAppIcon;
    }
    (void)row->SetIcon(icon);
    const std::u16string name = Utf8ToWide(app.name);
    (void)row->SetText(CZRBSTR(name.c_str()));
    ATL::CComQIPtr<INewSearchResultItem> newRow(row);
    // The heading goes to the first row actually added, not the first in the list, so a skipped
    // application does not take it along. The data label below is set on every row because
    // Activate looks up the report by it.
    if (newRow) (void)newRow->SetClassName(CZRBSTR(added ? u"" : kAppLabel));
    (void)row->SetData(CZRBSTR(kAppLabel));
    Listen(row);
    added = true;
  }
  return added;
}

// Adds one row per file and starts a group wherever the category differs from the previous file's,
// so files of one category must stand together. With two documents and then a picture, rows 0 and
// 2 get headings and row 2 a top margin of 7 instead of 3; row 0 gets the wider margin only when
// afterOtherRows is set.
bool SearchResultContainer::AddFileRows(const std::vector<LocalSearchResult>& files, bool afterOtherRows) {
  CZRStringW previous;
  bool added = false;
  for (size_t i = 0; i < files.size(); ++i) {
    const LocalSearchResult& file = files[i];
    ATL::CComPtr<ISearchResultItem> row = NewResultRow();
    if (!row) continue;
    ShowRow(row, true);
    (void)row->SetItemId(-1);
    (void)row->SetText(CZRBSTR(file.name));
    ATL::CComQIPtr<INewSearchResultItem> newRow(row);
    if (newRow) (void)newRow->SetFilePath(CZRBSTR(file.path));
    Listen(row);
    if (!(file.category == previous)) {
      previous = file.category;
      if (newRow) (void)newRow->SetClassName(CZRBSTR(file.category));
      if (i != 0 || afterOtherRows) (void)row->SetMargins(RECT{0, 7, 0, 0});
    }
    (void)row->SetData(CZRBSTR(file.category));
    added = true;
  }
  return added;
}

ATL::CComPtr<ISearchResultItem> SearchResultContainer::RowAt(LONG index) {
  ATL::CComPtr<ILXElement> child;
  if (!m_frame || index < 0 || FAILED(m_frame->GetChildAt(index, &child)) || !child) return nullptr;
  ATL::CComQIPtr<ISearchResultItem> row(child);
  return ATL::CComPtr<ISearchResultItem>(row.p);
}

// m_selection changes only if the row's Select returns exactly S_OK; a row that answers anything
// else is passed over by Move.
bool SearchResultContainer::SelectRow(int index) {
  if (index == m_selection) return true;
  ATL::CComPtr<ISearchResultItem> row = RowAt(index);
  if (!row || row->Select() != S_OK) return false;
  m_selection = index;
  return true;
}

// Only takes the mark off the row; m_selection keeps its value until the caller sets it.
bool SearchResultContainer::UnselectRow(int index) {
  if (m_selection == -1) return true;
  ATL::CComPtr<ISearchResultItem> row = RowAt(index);
  return row && SUCCEEDED(row->Unselect());
}

// Taking over the index here is what lets a click work: Activate acts on m_selection and not on
// the row that sent the message.
void SearchResultContainer::OnItemHover(ISearchResultItem* row) {
  if (row == nullptr) return;
  LONG index = -1;
  if (m_frame && SUCCEEDED(m_frame->GetChildIndex(row, &index)) && index >= 0) m_selection = index;
  (void)row->Select();
}

// m_selection stays, so Enter still acts on the row last hovered and the arrow keys go on from it.
void SearchResultContainer::OnItemLeave(ISearchResultItem* row) {
  if (row != nullptr) (void)row->Unselect();
}

void SearchResultContainer::Move(int step) {
  LONG count = 0;
  if (!m_frame || FAILED(m_frame->GetChildCount(&count)) || count <= 0) return;
  const int n = static_cast<int>(count);
  const int start = m_selection;
  // Without a selection, moving down starts at the first row and moving up at the last.
  int candidate = start == -1 ? (step > 0 ? 0 : n - 1) : start + step;
  for (int tried = 0; tried < n; ++tried, candidate += step) {
    // Wraps at both ends; the added n is needed because % keeps the sign in C++. With 5 rows,
    // going up from row 0 gives -1, then -1 + 5 = 4.
    candidate = ((candidate % n) + n) % n;
    // Back at the start: no other row took the selection, so it stays where it was.
    if (start != -1 && candidate == start) return;
    (void)UnselectRow(m_selection);
    ATL::CComPtr<ISearchResultItem> row = RowAt(candidate);
    BOOL hidden = FALSE;
    // A hidden row is never chosen: Enter would act on what cannot be seen.
    if (row && SUCCEEDED(row->GetHidden(&hidden)) && hidden) continue;
    if (SelectRow(candidate)) return;
  }
}

void SearchResultContainer::OnKey(UINT key) {
  switch (key) {
    case 38:
      Move(-1);
      break;
    case 40:
      Move(1);
      break;
    case 13:
      Activate();
      break;
    default:
      break;
  }
}

void SearchResultContainer::Activate() {
  if (m_callback == nullptr) return;
  // Enter with nothing selected shows all local results if the last search counted any, and
  // otherwise opens the store.
  if (m_selection == -1) {
    if (m_localCount != 0) {
      m_callback->OnShowAllLocalResults(u"", m_localCount);
    } else {
      m_callback->OnGotoStore();
    }
    return;
  }
  ATL::CComPtr<ISearchResultItem> row = RowAt(m_selection);
  if (!row) return;
  if (row.p == m_storeRow.p) {
    m_callback->OnGotoStore();
  } else if (row.p == m_noMatchRow.p || row.p == m_lineRow.p) {
    return;
  } else if (row.p == m_statusRow.p) {
    // m_localEnabled is the value ShowAppResults last stored; ShowFileResults does not renew it.
    if (m_localEnabled) {
      m_callback->OnShowAllLocalResults(u"", m_localCount);
    } else {
      m_callback->OnTurnOnLocalSearch();
    }
  } else if (row.p == m_webRow.p) {
    m_callback->OnWebSearch(u"");
  } else {
    int id = -1;
    (void)row->GetItemId(&id);
    CZRBSTR text, data;
    (void)row->GetText(&text);
    (void)row->GetData(&data);
    if (const char* report = ReportOf(data.ToString())) (void)ReportClick(report);
    if (id != -1) {
      m_callback->OnOpenApp(static_cast<DWORD>(id), text.ToString());
    } else {
      CZRBSTR path;
      (void)row->GetFilePath(&path);
      m_callback->OnOpenFile(text.ToString(), path.ToString());
    }
  }
}

HRESULT SearchResultContainer::OnRowMessage(ILXElement*, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  if (message != nullptr && message->Id() == LXM_CLICK) Activate();
  return S_OK;
}

// The height comes from the frame's last layout, so read it after Refresh; 0 without a frame.
int SearchResultContainer::GetContentHeight() {
  SIZE size{};
  if (m_frame) (void)m_frame->GetSize(&size);
  return static_cast<int>(size.cy);
}

void SearchResultContainer::Destroy() {
  m_listener.SetMethods(nullptr);
  if (m_frame) {
    // The fixed row members must still be set here: IsFixed compares against them, and ClearRows
    // would otherwise destroy those rows as if they were results.
    ClearRows();
    m_frame.Release();
  }
  // std::addressof is needed because CComPtr overloads the & operator to give the address of the
  // raw pointer inside, meant for filling an empty one.
  ATL::CComPtr<ISearchResultItem>* fixed[] = {std::addressof(m_lineRow), std::addressof(m_storeRow),
                                              std::addressof(m_webRow), std::addressof(m_noMatchRow),
                                              std::addressof(m_statusRow)};
  for (ATL::CComPtr<ISearchResultItem>* row : fixed) {
    // Rows already released are skipped, so the destructor may run this again after an explicit
    // Destroy, or after a Create that made only some of them.
    if (*row) {
      Forget(*row);
      (void)(*row)->Destroy();
      row->Release();
    }
  }
  m_selection = -1;
  m_callback = nullptr;
}
