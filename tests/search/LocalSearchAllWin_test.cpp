// The all-results window against the local search stand-in, on the virtual
// clock: searching from its edit, the pages the list asks for, the details
// read in steps, the cells, opening files and folders, the menu, the clear
// button, and its lifetime under the manager.
#include "search/LocalSearchAllWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalSearchTestSupport.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/TextConv.h"
#include "search/LocalSearchFormat.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/clock.h"
#include "pixmill/pixmill_sim.h"
#include "winapi/shellexec_sim.h"


namespace pandrel::test {
namespace {

std::string U8(const std::u16string& text) { return WideToUtf8(text.c_str()); }

TEST(LocalSearchFormatTest, SizeTexts) {
  struct Row {
    uint64_t size;
    const char16_t* text;
  };
  const Row rows[] = {
      {0, u"0 KB"},
      {1, u"1 KB"},
      {1024, u"1 KB"},
      {1025, u"2 KB"},
      {1048575, u"1024 KB"},
      {1048576, u"1,000 KB"},
      {5ull * 1048576 + 1, u"5,001 KB"},
      {3ull * 1048576 + 1023ull * 1024 + 1, u"3,1024 KB"},
      {4ull << 30, u"4096,000 KB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    EXPECT_EQ(FormatFileSize(row.size).Str(), row.text);
  }
}

TEST(LocalSearchFormatTest, DateTextInTheCurrentZone) {
  sim::clock::SetTimeZoneBias(-480);  // UTC+8
  SYSTEMTIME universal{};
  universal.wYear = 2012;
  universal.wMonth = 1;
  universal.wDay = 13;
  universal.wHour = 0;
  universal.wMinute = 5;
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&universal, &ft));
  EXPECT_EQ(FormatFileTime(ft.dwHighDateTime, ft.dwLowDateTime).Str(), u"2012/01/13  08:05");
  sim::clock::ClearTimeZoneBias();
}

class LocalSearchAllWinTest : public LocalSearchFixture {
 protected:
  void SetUp() override {
    LocalSearchFixture::SetUp();
    for (int i = 0; i < 500; ++i) {
      const std::u16string n = u"C:\\Many\\zq" + std::u16string(1, u'0' + i / 100) +
                               std::u16string(1, u'0' + i / 10 % 10) + std::u16string(1, u'0' + i % 10) + u".log";
      Put(n, std::string(static_cast<size_t>(i + 1), 'x'));
    }
    Put(u"C:\\a.txt", "aaaa");
    sim::clock::SetTimeZoneBias(-480);
  }

  ILocalSearchAllWin* Win() { return Mgr()->AllWin(); }
  LocalSearchAllWin* Impl() { return static_cast<LocalSearchAllWin*>(Win()); }
  ILXListView* ListView() { return Impl()->List(); }

  template <class I>
  ATL::CComPtr<I> Child(LPCWSTR name) {
    ATL::CComPtr<I> child;
    EXPECT_TRUE(GetChildElementAs(Win(), name, &child)) << U8(name);
    return child;
  }
  std::u16string CountText() {
    CZRBSTR text;
    (void)Child<ILXTextElement>(u"count")->GetText(&text);
    return text.ToString().Str();
  }
  bool Hidden(LPCWSTR name) {
    BOOL hidden = FALSE;
    (void)Child<ILXFrame>(name)->GetHidden(&hidden);
    return hidden != FALSE;
  }
  LONG Rows() {
    LONG count = -1;
    (void)ListView()->GetItemCount(&count);
    return count;
  }
  POINT Center(ILXFrame* frame) {
    RECT r{};
    (void)frame->GetScreenRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Paints the window, as the screen would: the list asks for its cells.
  void Paint() {
    HWND hwnd = nullptr;
    ASSERT_EQ(S_OK, Win()->GetWindowHandle(&hwnd));
    HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
    ASSERT_NE(canvas, nullptr);
    (void)DeleteCanvas(canvas);
  }
  // A search of the popup, then the window with its total.
  void SearchAndShow(LPCWSTR text) {
    (void)Ready();
    g_count = -1;
    ASSERT_TRUE(Mgr()->Search(text, LocalSearchMgr::kAll, &Done, nullptr));
    RunUntilIdle();
    ASSERT_GE(g_count, 0);
    ASSERT_TRUE(Mgr()->ShowAllWin(text, static_cast<DWORD>(g_count)));
  }
  static void Done(LPCWSTR, int count, void*) { g_count = count; }
  static inline int g_count = -1;

  std::u16string Cell(LONG row, LONG column) {
    CZRBSTR text;
    (void)ListView()->GetItemText(row, column, &text);
    return text.ToString().Str();
  }
};

TEST_F(LocalSearchAllWinTest, WithoutTextNothingIsSearchedUntilTypingStops) {
  (void)Ready();
  const size_t before = Requests(u"StartSearchFrom");
  ASSERT_TRUE(Mgr()->ShowAllWin(nullptr, 0));
  EXPECT_EQ(CountText(), u"共 0 项匹配结果");
  EXPECT_FALSE(Hidden(u"emptyWording"));
  EXPECT_EQ(Rows(), 0);
  RunUntilIdle();
  EXPECT_EQ(Requests(u"StartSearchFrom"), before);
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, Win()->GetWindowHandle(&hwnd));
  WCHAR title[32] = {};
  (void)GetWindowTextW(hwnd, title, 32);
  EXPECT_EQ(std::u16string(title), u"搜索结果");

  // Typing: the search goes out 300 ms after the last key.
  ASSERT_TRUE(sim::uikit::TypeText(u"z"));
  AdvanceAndRun(200);
  ASSERT_TRUE(sim::uikit::TypeText(u"q"));
  AdvanceAndRun(299);
  EXPECT_EQ(Requests(u"StartSearchFrom"), before);
  EXPECT_TRUE(Hidden(u"SearchBtn"));
  AdvanceAndRun(1);
  EXPECT_EQ(Requests(u"StartSearchFrom"), before + 1);
  EXPECT_TRUE(Hidden(u"emptyWording"));
  RunUntilIdle();
  EXPECT_EQ(Rows(), 500);
  EXPECT_EQ(CountText(), u"共 500 项匹配结果");
}

TEST_F(LocalSearchAllWinTest, AGivenTextShowsTheLastSearchWithoutANewOne) {
  SearchAndShow(u"zq");
  const size_t searches = Requests(u"StartSearchFrom");
  RunUntilIdle();
  EXPECT_EQ(Requests(u"StartSearchFrom"), searches);
  EXPECT_EQ(Rows(), 500);
  EXPECT_EQ(Impl()->PageFirst(), 0);
  EXPECT_EQ(Impl()->PageEnd(), 40);
  CZRBSTR edit;
  (void)Child<ILXEdit>(u"SearchEdit")->GetText(&edit);
  EXPECT_EQ(edit.ToString().Str(), u"zq");
}

TEST_F(LocalSearchAllWinTest, PagesStartAtTheRowTheListAsksFor) {
  SearchAndShow(u"zq");
  RunUntilIdle();
  struct Step {
    LONG top;
    int first, end;
  };
  for (const Step& step : {Step{100, 100, 140}, Step{10, 10, 50}, Step{470, 470, 500}}) {
    SCOPED_TRACE(step.top);
    ASSERT_EQ(S_OK, ListView()->ScrollToRow(step.top));
    const size_t fetches = Requests(u"GetAllResult");
    Paint();
    EXPECT_EQ(Requests(u"GetAllResult"), fetches + 1);
    EXPECT_EQ(Impl()->PageFirst(), step.first);
    EXPECT_EQ(Impl()->PageEnd(), step.end);
  }
}

TEST_F(LocalSearchAllWinTest, DetailsAreReadFourPerTickThenTheRowsRedraw) {
  SearchAndShow(u"zq");
  EXPECT_EQ(Impl()->DetailsCursor(), 0);
  ASSERT_EQ(Cell(0, 2), u"");  // no size before the details
  for (int tick = 1; tick <= 10; ++tick) {
    AdvanceAndRun(1);
    EXPECT_EQ(Impl()->DetailsCursor(), tick * 4);
  }
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, Win()->GetWindowHandle(&hwnd));
  sim::uikit::ClearDirty(Win());
  AdvanceAndRun(1);  // the cursor has left the page: the rows are redrawn
  EXPECT_TRUE(sim::uikit::IsDirty(Win()));
  sim::uikit::ClearDirty(Win());
  AdvanceAndRun(5);  // and the timer is gone
  EXPECT_FALSE(sim::uikit::IsDirty(Win()));
  EXPECT_EQ(Cell(0, 2), u"1 KB");
  EXPECT_EQ(Cell(0, 0), u"zq000.log");
  EXPECT_EQ(Cell(0, 1), u"C:\\Many");
  EXPECT_EQ(Cell(0, 3).size(), std::u16string(u"2012/01/13  08:05").size());
}

TEST_F(LocalSearchAllWinTest, TheFolderCellOfADrivesRootAndOpening) {
  SearchAndShow(u"a.txt");
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 1), u"C:");
  EXPECT_EQ(Cell(0, 0), u"a.txt");
  struct Case {
    const char* what;
    INT_PTR answer;
    std::vector<std::u16string> calls;  // verb|file|parameters|show
  };
  const Case cases[] = {
      {"opened", 42, {u"open|C:\\a.txt||1"}},
      {"no association: Explorer selects it", 31,
       {u"open|C:\\a.txt||1", u"Open|Explorer.exe|/select,\"C:\\a.txt\"|10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::shellexec::Reset();
    sim::shellexec::SetResult(u"C:\\a.txt", c.answer);
    Impl()->OpenFile(0);
    std::vector<std::u16string> calls;
    for (const auto& call : sim::shellexec::Calls()) {
      calls.push_back(call.verb + u"|" + call.file + u"|" + call.parameters + u"|" + Utf8ToWide(std::to_string(call.show)));
    }
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(LocalSearchAllWinTest, ExplorerIsNotHandedAPathWithAQuotationMark) {
  SearchAndShow(u"a.txt");
  ASSERT_EQ(Rows(), 1);
  // The path is rebuilt from what the list shows.
  ASSERT_EQ(S_OK, ListView()->SetItemText(0, 0, u"a\" /c,calc.txt"));
  sim::shellexec::Reset();
  Impl()->OpenFolder(0);
  EXPECT_TRUE(sim::shellexec::Calls().empty());
  sim::shellexec::SetDefaultResult(2);
  Impl()->OpenFile(0);
  ASSERT_EQ(sim::shellexec::Calls().size(), 1u);  // the open only
  EXPECT_EQ(sim::shellexec::Calls()[0].verb, u"open");
}

TEST_F(LocalSearchAllWinTest, TheMenuOnARowButNotOnTheHeaderOrBelowTheRows) {
  SearchAndShow(u"a.txt");
  Paint();
  ATL::CComQIPtr<ILXFrame> list(ListView());
  RECT r{};
  ASSERT_EQ(S_OK, list->GetScreenRect(&r));
  RECT header{};
  ASSERT_EQ(S_OK, ListView()->GetHeaderRect(&header));
  LONG rowHeight = 0;
  ASSERT_EQ(S_OK, ListView()->GetRowHeight(&rowHeight));
  ASSERT_TRUE(sim::uikit::RightClick(POINT{r.left + 40, header.top + 5}));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  ASSERT_TRUE(sim::uikit::RightClick(POINT{r.left + 40, header.bottom + rowHeight * 3}));
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  ASSERT_TRUE(sim::uikit::RightClick(POINT{r.left + 40, header.bottom + rowHeight / 2}));
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  const auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, LoadConfigString(u"OD_SEARCH_OPEN"));
  EXPECT_EQ(items[1].text, LoadConfigString(u"OD_SEARCH_OPENFOLDER"));
  sim::shellexec::Reset();
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(LoadConfigString(u"OD_SEARCH_OPENFOLDER")));
  const auto calls = sim::shellexec::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"Explorer.exe");
  EXPECT_EQ(calls[0].parameters, u"/select,\"C:\\a.txt\"");

  // A double click on the row opens it.
  sim::shellexec::Reset();
  ASSERT_TRUE(sim::uikit::DoubleClick(POINT{r.left + 40, header.bottom + rowHeight / 2}));
  ASSERT_EQ(sim::shellexec::Calls().size(), 1u);
  EXPECT_EQ(sim::shellexec::Calls()[0].file, u"C:\\a.txt");
}

TEST_F(LocalSearchAllWinTest, TheClearButtonEmptiesTheEditAndKeepsTheFocus) {
  (void)Ready();
  ASSERT_TRUE(Mgr()->ShowAllWin(nullptr, 0));
  ATL::CComPtr<ILXEdit> edit = Child<ILXEdit>(u"SearchEdit");
  ASSERT_TRUE(sim::uikit::TypeText(u"zq"));
  EXPECT_FALSE(Hidden(u"ClearBtn"));
  EXPECT_TRUE(Hidden(u"SearchBtn"));
  ASSERT_TRUE(sim::uikit::Click(Center(Child<ILXFrame>(u"ClearBtn"))));
  CZRBSTR text;
  ASSERT_EQ(S_OK, edit->GetText(&text));
  EXPECT_TRUE(text.IsEmpty());
  BOOL focused = FALSE;
  ASSERT_EQ(S_OK, edit->HasFocus(&focused));
  EXPECT_TRUE(focused);
  EXPECT_TRUE(Hidden(u"ClearBtn"));
  // The search button returns when the edit loses the focus (the pointer
  // elsewhere: over the clear button the edit would be emptied).
  ATL::CComQIPtr<ILXFrame> list(ListView());
  ASSERT_TRUE(sim::uikit::MouseMove(Center(list)));
  ASSERT_EQ(S_OK, edit->KillFocus());
  EXPECT_FALSE(Hidden(u"SearchBtn"));
  // A double click in the edit selects its text.
  ASSERT_EQ(S_OK, edit->SetFocus());
  ASSERT_TRUE(sim::uikit::TypeText(u"ab"));
  ASSERT_TRUE(sim::uikit::DoubleClick(Center(Child<ILXFrame>(u"SearchEdit"))));
  LONG start = -1, end = -1;
  ASSERT_EQ(S_OK, edit->GetSel(&start, &end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
}

TEST_F(LocalSearchAllWinTest, ASilentServiceDoesNotStallThePainting) {
  SearchAndShow(u"zq");
  RunUntilIdle();
  m_service->SetWithholdAnswers(true);
  ASSERT_EQ(S_OK, ListView()->ScrollToRow(200));
  const uint64_t before = sim::clock::NowMs();
  Paint();
  const uint64_t first = sim::clock::NowMs() - before;
  EXPECT_LE(first, 1000u);  // one wait for the first row, none for the others
  Paint();
  EXPECT_EQ(sim::clock::NowMs() - before, first);
  // The next result fetches again.
  m_service->SetWithholdAnswers(false);
  ASSERT_TRUE(Mgr()->Search(u"zq", LocalSearchMgr::kAll, &Done, nullptr));
  RunUntilIdle();
  ASSERT_EQ(S_OK, Win()->SetSearchText(CZRBSTR(u"zq"), 500));
  ASSERT_EQ(S_OK, ListView()->ScrollToRow(200));
  Paint();
  EXPECT_EQ(Impl()->PageFirst(), 200);
}

TEST_F(LocalSearchAllWinTest, ClosingWhileASearchWaitsLeavesNothingBehind) {
  (void)Ready();
  ASSERT_TRUE(Mgr()->ShowAllWin(nullptr, 0));
  m_service->SetWithholdReplies(true);
  ASSERT_TRUE(sim::uikit::TypeText(u"zq"));
  AdvanceAndRun(300);
  ASSERT_EQ(m_service->HeldReplies(), 1u);
  ATL::CComPtr<ILocalSearchAllWin> first(Win());
  ASSERT_EQ(S_OK, first->Close());
  EXPECT_EQ(Win(), nullptr);
  m_service->ReleaseReplies(false);
  m_service->IndexAgain();
  RunUntilIdle();
  AdvanceAndRun(1000);
  // Opening again makes a new window.
  ASSERT_TRUE(Mgr()->ShowAllWin(u"zq", 3));
  EXPECT_NE(Win(), nullptr);
  EXPECT_NE(Win(), first.p);
}

// The window as the screen shows it, written for the documentation
// (docs/pictures/localsearchallwin.png is a copy).
TEST_F(LocalSearchAllWinTest, APictureOfTheList) {
  sim::pixmill::SetFontConfigFile(SourceDir() / "res/fonts/fonts.conf");
  SearchAndShow(u"zq");
  AdvanceAndRun(20);
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, Win()->GetWindowHandle(&hwnd));
  const fs::path picture = BuildBinDir().parent_path() / "pictures" / "localsearchallwin.png";
  fs::create_directories(picture.parent_path());
  ASSERT_TRUE(sim::uikit::WriteWindowPng(hwnd, picture));
  EXPECT_GT(fs::file_size(picture), 1000u);
}

}  // namespace
}  // namespace pandrel::test
