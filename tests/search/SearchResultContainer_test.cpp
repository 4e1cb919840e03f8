// The search popup's result list: its views as sequences of visible rows,
// the keyboard and pointer selection, what it carries out and reports.
#include "search/SearchResultContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalSearchTestSupport.h"
#include "core/ConfigString.h"
#include "core/TextConv.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "search/NewSearchResultItem.h"
#include "winapi/file.h"

namespace pandrel::test {
namespace {

// SetUp places the first two on the desktop with icons. The third is left out on purpose, so a
// result with its id has nothing to show and gets no row.
constexpr DWORD kNotepad = 200000401;
constexpr DWORD kPaint = 200000402;
constexpr DWORD kUnknown = 200000403;

std::string U8(const std::u16string& text) { return WideToUtf8(text.c_str()); }

// What the popup is asked to do, with the reports sent before it.
class Owner : public SearchResultContainer::Callback {
 public:
  void OnOpenApp(DWORD appId, LPCWSTR name) override { Log("app " + std::to_string(appId) + " " + U8(name)); }
  void OnOpenDesktopItem(DWORD, LPCWSTR) override { Log("desktop item"); }
  void OnGotoStore() override { Log("store"); }
  void OnOpenFile(LPCWSTR name, LPCWSTR path) override { Log("file " + U8(name) + " " + U8(path)); }
  void OnShowAllLocalResults(LPCWSTR text, DWORD count) override {
    Log("all '" + U8(text) + "' " + std::to_string(count));
  }
  void OnTurnOnLocalSearch() override { Log("turn on"); }
  void OnWebSearch(LPCWSTR text) override { Log("web '" + U8(text) + "'"); }
  // Keeps every call in order, so a test can tell "not called" from "called with false".
  void SetResultBackground(bool withFiles) override { backgrounds.push_back(withFiles); }

  // Takes the reports at the moment of the callback. One sent after the callback would be missing
  // from the text, so comparing the string also checks that the report goes out before the action.
  void Log(const std::string& what) {
    std::string reports;
    const std::vector<std::string> all = sim::infohub::ButtonReports();
    for (size_t i = reportBase; i < all.size(); ++i) reports += all[i] + ";";
    calls.push_back(what + (reports.empty() ? "" : " after " + reports));
  }
  std::vector<std::string> calls;
  std::vector<bool> backgrounds;
  // Reports before this one are not shown.
  size_t reportBase = 0;
};

class SearchResultContainerTest : public LocalSearchFixture {
 protected:
  // The application positions have to be initialised before items can be added. Of the two icon
  // files only the first is put on disk, which gives the icon test one real path and one that must
  // fall back. The window is given a size and shown, because layout and pointer tests need real
  // screen rectangles.
  void SetUp() override {
    LocalSearchFixture::SetUp();
    ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
    ASSERT_TRUE(sim::iconplace::AddItem({kNotepad, u"记事本", u"", u"C:\\Icons\\notepad16.png"}));
    ASSERT_TRUE(sim::iconplace::AddItem({kPaint, u"画图", u"", u"C:\\Icons\\missing.png"}));
    Put(u"C:\\Icons\\notepad16.png", "png");
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{0, 0, 320, 400}));
    ASSERT_EQ(S_OK, m_window->ShowFloating(TRUE, TRUE));
  }
  void TearDown() override {
    // The list goes before the window it was created in, and both before the positions and the
    // platform are taken down.
    m_list.reset();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    OXUnInitAppPos();
    LocalSearchFixture::TearDown();
  }

  // Makes the list on first use. A test that resets m_list gets a new one here with no selection
  // and no rows from before, attached to the same window and owner.
  SearchResultContainer& List() {
    if (!m_list) {
      m_list = std::make_unique<SearchResultContainer>();
      m_list->SetCallback(&m_owner);
      // An EXPECT, because ASSERT can return only from a void function and this one returns a
      // reference.
      EXPECT_TRUE(m_list->Create(m_window));
    }
    return *m_list;
  }

  // The names are UTF-8, unlike the UTF-16 ones given to the desktop items. An id other than the
  // two known ones gets the name for "unknown".
  static std::list<StoreApp> Apps(std::initializer_list<DWORD> ids) {
    std::list<StoreApp> apps;
    for (DWORD id : ids) apps.push_back({id, id == kNotepad ? "记事本" : id == kPaint ? "画图" : "未知"});
    return apps;
  }
  static LocalSearchResult File(const char16_t* path, const char16_t* name, const char16_t* category) {
    LocalSearchResult r;
    r.path = path;
    r.name = name;
    r.category = category;
    return r;
  }

  // The visible rows top to bottom: fixed rows by a short name (the status
  // row with its text and "(grey)" while disabled), result rows as
  // caption|text and their top margin.
  std::vector<std::string> Visible() {
    // Walks the children in their order in the frame and leaves out hidden ones, so one comparison
    // covers which rows show, their order and their texts.
    std::vector<std::string> rows;
    ILXFrame* frame = List().Frame();
    LONG count = 0;
    (void)frame->GetChildCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      (void)frame->GetChildAt(i, &child);
      ATL::CComQIPtr<ISearchResultItem> row(child);
      BOOL hidden = FALSE;
      (void)row->GetHidden(&hidden);
      if (hidden) continue;
      CZRBSTR text;
      (void)row->GetText(&text);
      // Fixed rows are told apart by pointer, not by text, so a changed wording does not turn one
      // into another.
      if (row.p == List().StatusRow()) {
        int disabled = 0;
        (void)row->IsDisabled(&disabled);
        rows.push_back("status " + U8(text.ToString().Str()) + (disabled ? " (grey)" : ""));
      } else if (row.p == List().NoMatchRow()) {
        rows.push_back("nomatch");
      } else if (row.p == List().LineRow()) {
        rows.push_back("line");
      } else if (row.p == List().StoreRow()) {
        rows.push_back("store");
      } else if (row.p == List().WebRow()) {
        rows.push_back("web");
      } else {
        // The downcast is right because a child that is none of the five fixed rows is a result
        // row. A further kind of fixed row needs its own branch above, or it would be cast to the
        // wrong type here.
        CZRBSTR caption;
        (void)static_cast<NewSearchResultItem*>(static_cast<INewSearchResultItem*>(row.p))->GetClassName(&caption);
        RECT margins{};
        (void)row->GetMargins(&margins);
        rows.push_back(U8(caption.ToString().Str()) + "|" + U8(text.ToString().Str()) + " " +
                       std::to_string(margins.top));
      }
    }
    return rows;
  }

  // Local search does not count as supported when drive C is removable. It has to be set before
  // the list shows its results.
  void Unsupported() { sim::winapi::SetDriveType(u'C', DRIVE_REMOVABLE); }
  // Turns the feature on by its stored flag without starting the service, which leaves the index
  // in the building state. Asking the manager here makes sure the flag was taken up.
  void EnabledNotReady() {
    StoreFlags(0, 1);
    ASSERT_TRUE(Mgr()->IsEnabled());
  }

  ATL::CComPtr<ILXFloatingWnd> m_window;
  std::unique_ptr<SearchResultContainer> m_list;
  // Declared last, so it would be destroyed first while the list still has its address as
  // callback. TearDown resets the list earlier, which keeps that from mattering.
  Owner m_owner;
};

using Rows = std::vector<std::string>;

TEST_F(SearchResultContainerTest, ApplicationViews) {
  struct Case {
    const char* what;
    int state;  // 0 unsupported, 1 supported and off, 2 on and index building, 3 on and ready
    std::list<StoreApp> apps;
    Rows rows;
    std::vector<bool> backgrounds;
  };
  // The caption stands on the first row of a group, so the second application has an empty one.
  // While the index is building the no-match row stays away even with no results. Without support
  // the owner's background is not touched at all, hence the empty vectors there.
  const Case cases[] = {
      {"no support, no match", 0, {}, {"nomatch", "store", "web"}, {}},
      {"off, no match", 1, {}, {"status 开启本地搜索，查找本机文件", "nomatch", "store", "web"}, {true}},
      {"off, matches (an unknown one skipped)",
       1,
       Apps({kNotepad, kUnknown, kPaint}),
       {"status 开启本地搜索，查找本机文件", "应用|记事本 3", "|画图 3", "line", "store", "web"},
       {true}},
      {"building, no match", 2, {}, {"status 正在建立本地文件索引… (grey)", "store", "web"}, {true}},
      {"ready, matches",
       3,
       Apps({kPaint}),
       {"status 正在搜索本地文件…", "应用|画图 3", "line", "store", "web"},
       {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts over: the old list goes first, then the manager, and the drive and flags
    // are set back to "supported and off" before the state is built up again. Without this a case
    // would inherit the service or drive type of the one before.
    m_list.reset();
    m_owner.backgrounds.clear();
    ResetMgr();
    sim::winapi::SetDriveType(u'C', DRIVE_FIXED);
    StoreFlags(0, 0);
    if (c.state == 0) Unsupported();
    if (c.state >= 2) EnabledNotReady();
    // State 3 builds on state 2: the feature is already on, then the service is started and the
    // loop run until the index is ready.
    if (c.state == 3) {
      ASSERT_TRUE(Mgr()->StartService());
      RunUntilIdle();
    }
    ASSERT_TRUE(List().ShowAppResults(c.apps));
    EXPECT_EQ(Visible(), c.rows);
    EXPECT_EQ(m_owner.backgrounds, c.backgrounds);
    EXPECT_GT(List().GetContentHeight(), 0);
  }
}

// The list is a stack, which does not stretch its rows: each row takes the
// list's whole width itself, so that its text and hover fill the popup.
TEST_F(SearchResultContainerTest, RowsTakeTheListsWidth) {
  ASSERT_TRUE(List().ShowAppResults(Apps({kNotepad, kPaint})));
  // Lets the pending layout happen; the rectangles read below depend on it.
  RunUntilIdle();
  RECT list{};
  ASSERT_EQ(S_OK, List().Frame()->GetScreenRect(&list));
  // With a width of zero the comparison below could hold without proving anything.
  ASSERT_GT(list.right - list.left, 0);
  LONG count = 0;
  ASSERT_EQ(S_OK, List().Frame()->GetChildCount(&count));
  for (LONG i = 0; i < count; ++i) {
    ATL::CComPtr<ILXElement> child;
    ASSERT_EQ(S_OK, List().Frame()->GetChildAt(i, &child));
    ATL::CComQIPtr<ISearchResultItem> row(child);
    BOOL hidden = FALSE;
    (void)row->GetHidden(&hidden);
    // Hidden rows take no part in the layout, so their width says nothing.
    if (hidden) continue;
    SCOPED_TRACE(i);
    ATL::CComQIPtr<ILXFrame> frame(child);
    ASSERT_TRUE(frame);
    RECT rect{};
    RECT margins{};
    ASSERT_EQ(S_OK, frame->GetScreenRect(&rect));
    (void)row->GetMargins(&margins);
    // A row fills the list less its own side margins: in a list 320 wide, margins of 4 left and
    // right would leave 312.
    EXPECT_EQ(rect.right - rect.left, list.right - list.left - margins.left - margins.right);
  }
}

TEST_F(SearchResultContainerTest, ApplicationIconsFallBackToTheDefault) {
  ASSERT_TRUE(List().ShowAppResults(Apps({kNotepad, kPaint})));
  std::vector<std::u16string> icons;
  // Children are counted with the hidden ones, and in this view two fixed rows come before the
  // results. So 2 is the first application and 3 the second.
  for (LONG i = 2; i < 4; ++i) {
    ATL::CComPtr<ILXElement> child;
    ASSERT_EQ(S_OK, List().Frame()->GetChildAt(i, &child));
    ATL::CComQIPtr<ILXImageElement> icon(sim::uikit::FindElement(child, u"icon"));
    ATL::CComPtr<ILXImage> image;
    CZRBSTR path;
    // If the element or its image is missing, the path stays empty and the comparison below fails,
    // rather than a null pointer being followed.
    if (icon && SUCCEEDED(icon->GetImage(&image)) && image) (void)image->GetPath(&path);
    icons.push_back(path.ToString().Str());
  }
  EXPECT_EQ(icons[0], u"C:\\Icons\\notepad16.png");
  EXPECT_EQ(icons[1], Util::GetResPrefix().Str() + u"NewDesktopFrame\\Addins\\SearchTool\\app_d16.png");
}

TEST_F(SearchResultContainerTest, FileViews) {
  (void)Ready();
  // Two categories with two files in the second, so the cases show both a change of category and a
  // row that continues one.
  const std::vector<LocalSearchResult> files = {
      File(u"C:\\Tools\\reporter.exe", u"reporter.exe", u"程序"),
      File(u"C:\\Docs\\report.txt", u"report.txt", u"文档"),
      File(u"C:\\Docs\\report2.docx", u"report2.docx", u"文档"),
  };
  struct Case {
    const char* what;
    std::list<StoreApp> apps;
    std::vector<LocalSearchResult> files;
    DWORD total;
    Rows rows;
    bool background;
  };
  // The status row gives the total passed in, not the number of rows: 9 with three files listed.
  // The top margin is 7 where a new group follows another and 3 otherwise, so reporter.exe has 3
  // as the first row but 7 after an application. A total of 0 hides the status row and asks for
  // the plain background. In the last case no file is passed, so the list finds report.zzz by
  // itself.
  const Case cases[] = {
      {"nothing at all", {}, {}, 0, {"nomatch", "store", "web"}, false},
      {"applications only, total 0", Apps({kNotepad}), {}, 0, {"应用|记事本 3", "line", "store", "web"}, false},
      {"files without applications",
       {},
       files,
       9,
       {"status 查看全部 9 个本地文件结果", "程序|reporter.exe 3", "文档|report.txt 7", "|report2.docx 3", "line",
        "store", "web"},
       true},
      {"files after applications",
       Apps({kNotepad}),
       files,
       4,
       {"status 查看全部 4 个本地文件结果", "应用|记事本 3", "程序|reporter.exe 7", "文档|report.txt 7",
        "|report2.docx 3", "line", "store", "web"},
       true},
      {"only other results", {}, {}, 1, {"status 查看全部 1 个本地文件结果", "其他|report.zzz 3", "line", "store", "web"},
       true},
  };
  // One list serves all the cases, so each view also has to clear away the rows of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_owner.backgrounds.clear();
    ASSERT_TRUE(List().ShowFileResults(c.apps, c.files, c.total, u"report"));
    EXPECT_EQ(Visible(), c.rows);
    EXPECT_EQ(m_owner.backgrounds, std::vector<bool>{c.background});
  }
}

TEST_F(SearchResultContainerTest, FileViewNeedsSupport) {
  Unsupported();
  ASSERT_TRUE(List().ShowAppResults({}));
  // A refused call must not leave the list half changed, so the rows are taken before it and
  // compared after.
  const Rows before = Visible();
  EXPECT_FALSE(List().ShowFileResults({}, {File(u"C:\\a.txt", u"a.txt", u"文档")}, 1, u"a"));
  EXPECT_EQ(Visible(), before);
}

// Keys by view: the rows Down (or Up) lands on one after another.
TEST_F(SearchResultContainerTest, UpAndDown) {
  struct Case {
    const char* what;
    int state;  // 0 unsupported, 1 off, 2 building
    // The Windows key code: 40 is Down and 38 is Up.
    UINT key;
    std::vector<std::string> visits;
  };
  const Case cases[] = {
      // status, no match (refuses), line (hidden), store, web, then round.
      {"off: Down from nothing", 1, 40, {"status", "store", "web", "status"}},
      {"off: Up from nothing", 1, 38, {"web", "store", "status", "web"}},
      // The grey status row refuses; the application row follows.
      {"building: Down", 2, 40, {"app", "store", "web", "app"}},
      // The hidden status row is passed over, not chosen unseen.
      {"unsupported: Down", 0, 40, {"store", "web", "store"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new list has nothing selected, which the first step of each case relies on: Down then
    // lands on the first row that accepts, Up on the last.
    m_list.reset();
    ResetMgr();
    sim::winapi::SetDriveType(u'C', DRIVE_FIXED);
    StoreFlags(0, 0);
    if (c.state == 0) Unsupported();
    if (c.state == 2) EnabledNotReady();
    ASSERT_TRUE(List().ShowAppResults(c.state == 2 ? Apps({kNotepad}) : std::list<StoreApp>{}));
    std::vector<std::string> visits;
    for (size_t i = 0; i < c.visits.size(); ++i) {
      List().OnKey(c.key);
      ATL::CComPtr<ILXElement> child;
      // The selection is an index into the frame's children, hidden ones included, so it can be
      // used here as it is.
      ASSERT_EQ(S_OK, List().Frame()->GetChildAt(List().Selection(), &child));
      ATL::CComQIPtr<ISearchResultItem> row(child);
      // "app" stands for any row but the three named ones. Landing on the no-match row would read
      // "app" too, and would still fail, since the cases without applications do not expect that
      // word.
      visits.push_back(row.p == List().StatusRow() ? "status"
                       : row.p == List().StoreRow() ? "store"
                       : row.p == List().WebRow()   ? "web"
                                                    : "app");
    }
    EXPECT_EQ(visits, c.visits);
  }
}

TEST_F(SearchResultContainerTest, EnterCarriesOutTheSelection) {
  struct Case {
    const char* what;
    bool enabled;
    DWORD files;  // the file view's total; 0: the application view
    int downs;
    std::string call;
  };
  // With nothing selected, Enter opens the full results if there are local ones and the store if
  // not. On the status row the same key turns the feature on, or shows all results once it is on.
  // Two Downs reach the store because the no-match row between refuses the selection.
  const Case cases[] = {
      {"nothing selected, no local results", false, 0, 0, "store"},
      {"nothing selected, local results", true, 5, 0, "all '' 5"},
      {"status row, off", false, 0, 1, "turn on"},
      {"status row, on: all results with count 0", true, 0, 1, "all '' 0"},
      {"store row", false, 0, 2, "store"},
      {"web row", false, 0, 3, "web ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_list.reset();
    m_owner.calls.clear();
    ResetMgr();
    StoreFlags(0, c.enabled ? 1 : 0);
    // Enabling alone would leave the status row grey while the index builds, and Down would pass
    // over it. The service has to be ready for the case that selects it.
    if (c.enabled) {
      ASSERT_TRUE(Mgr()->StartService());
      RunUntilIdle();
    }
    ASSERT_TRUE(List().ShowAppResults({}));
    if (c.files != 0) {
      ASSERT_TRUE(List().ShowFileResults({}, {File(u"C:\\Docs\\report.txt", u"report.txt", u"文档")}, c.files,
                                         u"report"));
    }
    for (int i = 0; i < c.downs; ++i) List().OnKey(40);
    List().OnKey(13);
    EXPECT_EQ(m_owner.calls, std::vector<std::string>{c.call});
  }
  // Without an owner nothing happens.
  List().SetCallback(nullptr);
  m_owner.calls.clear();
  // The list is still the one of the last case with the web row selected, so with an owner this
  // key would have logged a web search.
  List().OnKey(13);
  EXPECT_TRUE(m_owner.calls.empty());
}

TEST_F(SearchResultContainerTest, AClickCarriesOutTheRowUnderThePointerWithItsReport) {
  (void)Ready();
  ASSERT_TRUE(List().ShowFileResults(Apps({kNotepad}),
                                     {File(u"C:\\Docs\\report.txt", u"report.txt", u"文档"),
                                      File(u"C:\\Other\\report.zzz", u"report.zzz", u"其他")},
                                     3, u"report"));
  struct Case {
    LONG child;
    std::string call;
  };
  // In the file view the results start at child 1, right after the status row. The first two rows
  // send a report before they act, while the third goes straight to opening the file.
  const Case cases[] = {
      {1, "app 200000401 记事本 after 0x8001de6;"},
      {2, "file report.txt C:\\Docs\\report.txt after 0x8001de8;"},
      {3, "file report.zzz C:\\Other\\report.zzz"},  // "其他" sends nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    m_owner.calls.clear();
    // Taken anew before the pointer moves, so reports from setting up or from earlier cases do not
    // show in this case's call.
    m_owner.reportBase = sim::infohub::ButtonReports().size();
    ATL::CComPtr<ILXElement> child;
    ASSERT_EQ(S_OK, List().Frame()->GetChildAt(c.child, &child));
    ATL::CComQIPtr<ILXFrame> row(child);
    RECT rect{};
    ASSERT_EQ(S_OK, row->GetScreenRect(&rect));
    // A point inside the row, 30 from its left edge and halfway down. Moving there must select the
    // row before anything is clicked, and must not carry it out: the one expected call comes from
    // the click.
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{rect.left + 30, (rect.top + rect.bottom) / 2}));
    EXPECT_EQ(List().Selection(), c.child);
    ASSERT_TRUE(sim::uikit::Click(POINT{rect.left + 30, (rect.top + rect.bottom) / 2}));
    EXPECT_EQ(m_owner.calls, std::vector<std::string>{c.call});
  }
  // Leaving unselects the look but keeps the index.
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{300, 390}));
  EXPECT_EQ(List().Selection(), 3);
}

}  // namespace
}  // namespace pandrel::test
