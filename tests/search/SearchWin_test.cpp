// The search popup: what it shows for a text, where it stands, and what it
// hands to the platform core, the shell and the history for each choice.
#include "search/SearchWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalSearchTestSupport.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/TextConv.h"
#include "iconplace/iconplace.h"
#include "iconplace/iconplace_sim.h"
#include "prefsync/prefsync_sim.h"
#include "core/LXEventListenerHelper.h"
#include "search/SearchLogic.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/shellexec_sim.h"

namespace pandrel::test {
namespace {

// Drives the search popup against simulated application, shell, store and history services and
// compares what those services recorded. The fixture logs an account in, registers nine
// applications and loads the search box from the toolbar layout; Popup() then creates the popup on
// first use. Tests call the popup's handlers directly or click a row, and read the recorded
// starts, shell calls and button reports. These records grow during a test, so many checks compare
// with a count taken beforehand. Settings the popup depends on must be in place before Popup() is
// called.
constexpr DWORD kAccount = 10001;
// The applications take this id and the eight after it. The last, 300000409, is the one that is
// not installed.
constexpr DWORD kFirstApp = 300000401;

class SearchWinTest : public LocalSearchFixture {
 protected:
  void SetUp() override {
    LocalSearchFixture::SetUp();
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
    ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
    // Nine applications whose names hold "记", the first eight installed.
    std::vector<DWORD> ids;
    // The names run from 记事本A to 记事本I, so a search for 记 matches nine, more than either limit on
    // the rows shown.
    for (DWORD i = 0; i < 9; ++i) {
      const DWORD id = kFirstApp + i;
      const std::u16string name = u"记事本" + std::u16string(1, static_cast<char16_t>(u'A' + i));
      ids.push_back(id);
      sim::infohub::SetQuickAppInfo(id, "name", WideToUtf8(name));
      sim::infohub::SetAppInstalled(id, i < 8);
      ASSERT_TRUE(sim::iconplace::AddItem({id, name, u"", u""}));
    }
    sim::prefsync::SetRoamedApps(ids);
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{400, 0, 800, 36}));
    // The box is built from the search element of the toolbar layout with the window as its
    // parent, so the window must exist first. The edit is then looked up inside the box by name.
    ASSERT_TRUE(SUCCEEDED(CreateLXElementByXtml(Util::GetXtmlPrefix() + u"toolbar.xml|search", &m_box,
                                                  static_cast<ILXElement*>(m_window), nullptr)));
    ASSERT_TRUE(GetChildElementAs(static_cast<ILXElement*>(m_box), u"SearchEdit", &m_edit));
  }
  // Undoes SetUp backwards. The popup was created with the box as its parent and goes first; the
  // window goes after the elements inside it have been released.
  void TearDown() override {
    if (m_popup) (void)m_popup->Destroy();
    m_popup.Release();
    m_edit.Release();
    m_box.Release();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    OXUnInitAppPos();
    LocalSearchFixture::TearDown();
  }

  // Creates the popup on the first call and returns the same one until m_popup is released, after
  // which the next call makes a new one. Tests use this to change a setting and start afresh.
  CSearchWin& Popup() {
    if (!m_popup) {
      ATL::CComObject<CSearchWin>* made = nullptr;
      EXPECT_EQ(S_OK, ATL::CComObject<CSearchWin>::CreateInstance(&made));
      // The assignment takes the first reference. m_win is a plain pointer to the same object for
      // the methods the interface lacks, and is valid just as long as m_popup holds it.
      m_popup = made;
      m_win = made;
      EXPECT_EQ(S_OK, m_popup->Create(m_box, 0));
    }
    return *m_win;
  }

  // The application rows the list shows.
  size_t AppRows() {
    size_t rows = 0;
    ILXFrame* frame = Popup().List().Frame();
    LONG count = 0;
    (void)frame->GetChildCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      (void)frame->GetChildAt(i, &child);
      ATL::CComQIPtr<ISearchResultItem> row(child);
      BOOL hidden = FALSE;
      (void)row->GetHidden(&hidden);
      CZRBSTR text;
      (void)row->GetText(&text);
      // Rows that are hidden, or whose GetText gives nothing, are not counted. The shared
      // beginning of the nine names keeps other entries of the list out.
      if (!hidden && std::u16string(text.ToString().Str()).starts_with(u"记事本")) ++rows;
    }
    return rows;
  }
  // Counts the reports with this id since the log began, adding 1 for each match. Callers either
  // subtract an earlier count or expect the first report of the test.
  size_t Reports(const std::string& id) {
    size_t n = 0;
    for (const std::string& r : sim::infohub::ButtonReports()) n += r == id;
    return n;
  }
  // Needs m_popup to be set, and unlike Popup() does not create it. A popup without a window
  // handle counts as not shown.
  bool Shown() {
    HWND hwnd = nullptr;
    return SUCCEEDED(m_popup->GetWindowHandle(&hwnd)) && hwnd && IsWindowVisible(hwnd);
  }

  ATL::CComPtr<ILXFloatingWnd> m_window;
  ATL::CComPtr<ILXControl> m_box;
  ATL::CComPtr<ILXEdit> m_edit;
  ATL::CComPtr<ISearchWin> m_popup;
  CSearchWin* m_win = nullptr;
  int m_turnOns = 0;
  CLXEventListenerHelper<SearchWinTest> m_events{this};

 public:
  // Public because a TEST_F body belongs to a class derived from the fixture, and C++ does not let
  // a derived class form &SearchWinTest::OnTurnOn from a protected member.
  HRESULT OnTurnOn(ILXElement*) {
    ++m_turnOns;
    return S_OK;
  }
};

TEST_F(SearchWinTest, ApplicationRowsAndPlace) {
  struct Case {
    const char* what;
    bool enabled;
    const char16_t* text;
    size_t rows;
    size_t noMatchReports;
  };
  const Case cases[] = {
      {"disabled: seven at most", false, u"记", 7, 0},
      {"enabled: three at most", true, u"记", 3, 0},
      {"no match", false, u"zzzz", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new popup and a reset manager, with the flags stored before Popup() runs.
    // On the first pass there is no popup yet.
    if (m_popup) (void)m_popup->Destroy();
    m_popup.Release();
    ResetMgr();
    StoreFlags(0, c.enabled ? 1 : 0);
    const size_t before = Reports("0x8001ca7");
    // The anchor is passed as two LONGs, x and then y. With room enough on the screen it becomes
    // the popup's top left corner.
    const LONG anchor[2] = {150, 41};
    Popup().SetAnchorPoint(anchor);
    ASSERT_TRUE(Popup().Search(c.text));
    EXPECT_EQ(AppRows(), c.rows);
    EXPECT_EQ(Reports("0x8001ca7") - before, c.noMatchReports);
    RECT rect{};
    ASSERT_EQ(S_OK, Popup().GetRect(&rect));
    EXPECT_EQ(rect.left, 150);
    EXPECT_EQ(rect.top, 41);
    EXPECT_EQ(rect.right - rect.left, 255);
    // The height follows the list, with 12 added for the space around it; the width is fixed at
    // 255.
    EXPECT_EQ(rect.bottom - rect.top, Popup().List().GetContentHeight() + 12);
    EXPECT_TRUE(Shown());
  }
}


// A box near the screen's right edge would push the popup past it.
TEST_F(SearchWinTest, PlaceKeepsThePopupOnTheScreen) {
  const RECT screen{0, 0, 1280, 800};
  struct Case {
    POINT anchor;
    LONG left;
  };
  const Case cases[] = {
      {{150, 41}, 150},    // room enough
      {{1025, 41}, 1025},  // ends on the edge
      {{1030, 41}, 1025},  // 5 past: moved left
      {{-20, 41}, 0},      // never past the left edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor.x);
    // Works on plain values without a live popup. The right limit is 1280 - 255 = 1025: an anchor
    // at 1030 would end at 1285 and is moved back by 5.
    const RECT rect = CSearchWin::PlacedRect(c.anchor, 100, screen);
    EXPECT_EQ(rect.left, c.left);
    EXPECT_EQ(rect.right - rect.left, 255);
    EXPECT_EQ(rect.top, 41);
    EXPECT_EQ(rect.bottom, 41 + 100 + 12);
  }
}
TEST_F(SearchWinTest, FileViewReplacesTheApplicationViewAndNothingAfterTurningOff) {
  (void)Ready();
  ASSERT_TRUE(Popup().Search(u"report"));
  // Taken before the message loop has run, so this is the height of the application view, which
  // Search shows at once.
  const LONG appHeight = Popup().List().GetContentHeight();
  const size_t before = Reports("0x8001ca7");
  // Lets the file search finish. Its results then replace the application view, which makes the
  // list taller.
  RunUntilIdle();
  EXPECT_GT(Popup().List().GetContentHeight(), appHeight);
  EXPECT_EQ(Reports("0x8001ca7"), before) << "the file view sends no report";

  ASSERT_TRUE(Popup().Search(u"reporter"));
  const LONG second = Popup().List().GetContentHeight();
  // Turned off while the results of the second search are still due. When the loop runs they must
  // not reach the list, so the height stays at the value just read.
  Mgr()->SetAllow(false);
  RunUntilIdle();
  EXPECT_EQ(Popup().List().GetContentHeight(), second);
}

TEST_F(SearchWinTest, BackgroundFollowsSupport) {
  EXPECT_TRUE(Popup().Background());
  if (m_popup) (void)m_popup->Destroy();
  m_popup.Release();
  ResetMgr();
  // The drive type is changed before the next Popup() call, so the new popup is created with C: as
  // a removable drive and reports no background support.
  sim::winapi::SetDriveType(u'C', DRIVE_REMOVABLE);
  EXPECT_FALSE(Popup().Background());
}

TEST_F(SearchWinTest, StoreParameters) {
  struct Case {
    const char16_t* keyword;
    const char16_t* parameter;
  };
  // An empty keyword leaves the second parameter out. Single and double quotes come out as %20,
  // since a single quote kept as it is would end the quoted info value. Characters beyond ASCII
  // are escaped by their UTF-8 bytes, three for each character here.
  const Case cases[] = {
      {u"", u"startSource=global_search"},
      {u"it's", u"startSource=global_search&orvix_appstoreparam={method:'search',info:'it%20s'}"},
      {u"a\"b", u"startSource=global_search&orvix_appstoreparam={method:'search',info:'a%20b'}"},
      {u"a-b_c.d", u"startSource=global_search&orvix_appstoreparam={method:'search',info:'a%2Db%5Fc%2Ed'}"},
      {u"记事", u"startSource=global_search&orvix_appstoreparam={method:'search',info:'%E8%AE%B0%E4%BA%8B'}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.keyword));
    // OnGotoStore takes no argument: the keyword comes from the edit.
    ASSERT_EQ(S_OK, m_edit->SetText(c.keyword));
    const size_t starts = sim::orvixcore::Starts().size();
    Popup().OnGotoStore();
    const auto all = sim::orvixcore::Starts();
    ASSERT_EQ(all.size(), starts + 1);
    EXPECT_EQ(all.back().appId, 200000006u);
    EXPECT_EQ(all.back().text, c.parameter);
  }
}

TEST_F(SearchWinTest, LongStoreKeywordIsCutAtACharacter) {
  // One keyword has characters that become nine places each when escaped, the other three, so the
  // cut is tried with both lengths.
  for (const std::u16string& keyword : {std::u16string(300, u'记'), std::u16string(300, u'-')}) {
    const std::u16string parameter = CSearchWin::StoreSearchParameter(keyword);
    EXPECT_LT(parameter.size(), 260u);
    EXPECT_TRUE(parameter.ends_with(u"'}"));
    // 6 is the length of info:' and leads to the first encoded character. The next line leaves off
    // the closing quote and brace, two characters.
    const size_t start = parameter.find(u"info:'") + 6;
    const std::u16string encoded = parameter.substr(start, parameter.size() - 2 - start);
    // 记 is three UTF-8 bytes of three places each, such as %E8, and the hyphen is the single
    // escape %2D. A remainder would mean that the cut went through one of them.
    const size_t per = keyword[0] == u'-' ? 3 : 9;
    EXPECT_EQ(encoded.size() % per, 0u) << "no escape or character is split";
    // Guards against cutting far too much. The fixed text around the keyword takes 71 places,
    // which leaves up to 188 below the limit of 260.
    EXPECT_GT(encoded.size(), 150u);
  }
}

TEST_F(SearchWinTest, WebAddresses) {
  struct Case {
    const char16_t* prefix;
    const char16_t* keyword;
    const char16_t* address;
  };
  // An address is built for http and https prefixes, in either letter case; the others give an
  // empty string. The keyword is escaped by its GBK bytes here, so 记 is %BC%C7, not the three
  // bytes the store parameter has.
  const Case cases[] = {
      {u"http://s.test/?w=", u"a-b_c.d", u"http://s.test/?w=a%2Db%5Fc%2Ed&cid=orvix.ws"},
      {u"https://s.test/?w=", u"记事", u"https://s.test/?w=%BC%C7%CA%C2&cid=orvix.ws"},
      {u"HTTP://s.test/?w=", u"a b", u"HTTP://s.test/?w=a%20b&cid=orvix.ws"},
      {u"file:///C:/x.bat?", u"a", u""},
      {u"", u"a", u""},
      {u"javascript:alert(1)//", u"a", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.prefix));
    EXPECT_EQ(CSearchWin::WebSearchAddress(c.prefix, c.keyword), c.address);
  }
}

TEST_F(SearchWinTest, WebSearchOpensTheBundleAddress) {
  // The address prefix comes from this string resource, so it is set before the search is opened.
  sim::sharedkit::SetString(u"platform:NAVIGATE_URL_PELO", u"http://127.0.0.1:1/s?wd=");
  ASSERT_EQ(S_OK, m_edit->SetText(u"记"));
  ASSERT_TRUE(Popup().Search(u"记"));
  const size_t before = sim::shellexec::Calls().size();
  // The argument does not end up in the address, which holds the 记 that was typed and searched
  // for.
  Popup().OnWebSearch(u"ignored");
  const auto calls = sim::shellexec::Calls();
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().verb, u"open");
  EXPECT_EQ(calls.back().file, u"http://127.0.0.1:1/s?wd=%BC%C7&cid=orvix.ws");
  EXPECT_EQ(calls.back().show, SW_SHOWNORMAL);
  EXPECT_EQ(Reports("0x8001ded"), 1u);
  EXPECT_FALSE(Shown());
}

TEST_F(SearchWinTest, OpenAppInstalledOrNot) {
  ASSERT_TRUE(Popup().Search(u"记"));
  Popup().OnOpenApp(kFirstApp + 2, u"记事本C");
  auto starts = sim::orvixcore::Starts();
  // Fatal, because back() on an empty list is undefined.
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts.back().appId, kFirstApp + 2);
  EXPECT_EQ(starts.back().text, u"startSource=global_search");
  EXPECT_EQ(Reports("0x8001ca6"), 1u);
  EXPECT_FALSE(Shown());
  // A new CSearchLogic reads the history afresh, which shows that the choice was stored and not
  // just kept in the popup's memory.
  CSearchLogic reread;
  ASSERT_FALSE(reread.GetHistory().empty());
  EXPECT_EQ(reread.GetHistory().front().id, kFirstApp + 2);

  // The ninth application is not installed, so the store is started instead, with the wanted id in
  // its parameter. The history keeps its one entry: going to the store does not count as opening
  // the application.
  Popup().OnOpenApp(kFirstApp + 8, u"记事本I");
  starts = sim::orvixcore::Starts();
  EXPECT_EQ(starts.back().appId, 200000006u);
  EXPECT_EQ(starts.back().text, u"startSource=global_search&orvix_appid=300000409");
  CSearchLogic again;
  EXPECT_EQ(again.GetHistory().size(), 1u);
  EXPECT_EQ(again.GetHistory().front().id, kFirstApp + 2);
}

TEST_F(SearchWinTest, OpenFileAndTheExplorerFallback) {
  Popup().OnOpenFile(u"a.txt", u"C:\\Docs\\report.txt");
  auto calls = sim::shellexec::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"C:\\Docs\\report.txt");
  // ShellExecute reports success with values above 32, so 31 stands for a failed open. It is set
  // for this path alone.
  sim::shellexec::SetResult(u"C:\\Docs\\report2.docx", 31);
  Popup().OnOpenFile(u"b", u"C:\\Docs\\report2.docx");
  calls = sim::shellexec::Calls();
  // One call for the first file, one for the failed open of the second, and one for Explorer,
  // which selects the file in its folder.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].verb, u"Open");
  EXPECT_EQ(calls[2].file, u"Explorer.exe");
  EXPECT_EQ(calls[2].parameters, u"/select,\"C:\\Docs\\report2.docx\"");
  EXPECT_EQ(calls[2].show, SW_SHOWDEFAULT);
}

// A file row clicked at its place: a file the shell cannot open is shown in
// Explorer, unless its path holds a quotation mark, which would end the
// quoting of "/select," and let the name add switches of its own.
TEST_F(SearchWinTest, AClickedFileTheShellCannotOpenIsShownInExplorerUnlessItsPathHoldsAQuote) {
  Put(u"C:\\Docs\\zq plain.txt", "a");
  // Windows names hold no quotation mark, but a search service may still
  // answer with one: the file is made on the host side.
  fs::create_directories(HostPath(u"C:\\Docs"));
  std::ofstream(HostPath(u"C:\\Docs") / "zq\" calc.txt", std::ios::binary) << "b";
  (void)Ready();
  const POINT anchor{300, 200};
  // x and y are neighbouring LONGs in a POINT, so the address of x serves as the pair that
  // SetAnchorPoint reads.
  Popup().SetAnchorPoint(&anchor.x);
  ASSERT_TRUE(Popup().Search(u"zq"));
  RunUntilIdle();
  ASSERT_TRUE(Shown());
  struct Case {
    std::u16string path;
    std::vector<std::u16string> calls;  // verb|file|parameters
  };
  const Case cases[] = {
      {u"C:\\Docs\\zq plain.txt",
       {u"open|C:\\Docs\\zq plain.txt|", u"Open|Explorer.exe|/select,\"C:\\Docs\\zq plain.txt\""}},
      {u"C:\\Docs\\zq\" calc.txt", {u"open|C:\\Docs\\zq\" calc.txt|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    // Searched again for each case, because the click of the previous one has hidden the popup.
    ASSERT_TRUE(Popup().Search(u"zq"));
    RunUntilIdle();
    // The log is cleared before the failure is set up, so the calls compared below come from this
    // case's click alone.
    sim::shellexec::Reset();
    sim::shellexec::SetResult(c.path, 31);
    // The row of the file, found by its name.
    const std::u16string name = c.path.substr(c.path.rfind(u'\\') + 1);
    ILXFrame* frame = Popup().List().Frame();
    LONG count = 0;
    (void)frame->GetChildCount(&count);
    // A right edge of 0 means not found yet. The loop stops at the first row whose text is the
    // file name, and the check after it fails if none was.
    RECT rect{};
    for (LONG i = 0; i < count && rect.right == 0; ++i) {
      ATL::CComPtr<ILXElement> child;
      (void)frame->GetChildAt(i, &child);
      ATL::CComQIPtr<ISearchResultItem> row(child);
      CZRBSTR text;
      if (row && SUCCEEDED(row->GetText(&text)) && std::u16string(text.ToString().Str()) == name) {
        ATL::CComQIPtr<ILXFrame> place(child);
        ASSERT_EQ(S_OK, place->GetScreenRect(&rect));
      }
    }
    ASSERT_NE(rect.right, 0) << "no row shows the file";
    // Clicks 30 in from the left edge at half the row's height, in screen coordinates, so the
    // whole path from the pointer to the shell call is covered.
    ASSERT_TRUE(sim::uikit::Click(POINT{rect.left + 30, (rect.top + rect.bottom) / 2}));
    std::vector<std::u16string> calls;
    for (const auto& call : sim::shellexec::Calls()) {
      calls.push_back(call.verb + u"|" + call.file + u"|" + call.parameters);
    }
    // Two calls for the plain name, the failed open and then Explorer; just the failed open for
    // the name with the quotation mark. The popup closes in both cases.
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(Shown());
  }
}

TEST_F(SearchWinTest, RemovedDesktopItem) {
  const size_t boxes = sim::shellaid::MessageBoxes().size();
  Popup().OnOpenDesktopItem(0, u"不存在的应用");
  const auto shown = sim::shellaid::MessageBoxes();
  ASSERT_EQ(shown.size(), boxes + 1);
  EXPECT_EQ(shown.back().text, "此应用已经被删除");
  EXPECT_EQ(shown.back().caption, "提示");
  // 0x40 is MB_ICONINFORMATION, with the plain OK button.
  EXPECT_EQ(shown.back().type, 0x40u);
}

TEST_F(SearchWinTest, TurnOnRowFiresTheEvent) {
  (void)Popup();
  // The popup has to exist before a listener can be put on it. The event is raised by the popup
  // itself, under the id 1101.
  m_events.AddEventListener(static_cast<ILXElement*>(m_popup.p), 1101, &SearchWinTest::OnTurnOn);
  Popup().OnTurnOnLocalSearch();
  EXPECT_EQ(m_turnOns, 1);
  EXPECT_FALSE(Shown());
  // Removed while the popup is still alive, before TearDown destroys it.
  m_events.RemoveAll();
}

}  // namespace
}  // namespace pandrel::test
