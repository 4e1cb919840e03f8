// The rows of the search popup's result list: what each kind answers, how
// it looks selected and disabled, and what it reports of the pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/PlatformFixture.h"
#include "core/ConfigString.h"
#include "search/LineSearchResultItem.h"
#include "search/NewSearchResultItem.h"
#include "search/TextSearchResultItem.h"
#include "uikit/uikit_sim.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

// Runs the four kinds of result row against the simulated toolkit and pins down the exact
// HRESULTs, colours, backgrounds and pointer reports they give. MakeKind builds a bare row, while
// the fixture's Live also creates it inside a floating window and keeps it for TearDown. Tests
// that need a row without children stay with the bare one. The numeric value of a Kind indexes
// both the name table and the expected results, so their order must stay the same as the order
// here.
enum Kind { kBase, kText, kLine, kNew };
const char* const kKindNames[] = {"base", "text", "line", "new"};

// CreateInstance hands back an object whose reference count is still zero. QueryInterface takes
// the first reference into row, so the returned pointer is what keeps the object alive.
template <class T>
ATL::CComPtr<ISearchResultItem> Make() {
  ATL::CComObject<T>* made = nullptr;
  if (FAILED(ATL::CComObject<T>::CreateInstance(&made)) || made == nullptr) return nullptr;
  ATL::CComPtr<ISearchResultItem> row;
  (void)made->QueryInterface(__uuidof(ISearchResultItem), reinterpret_cast<void**>(&row));
  return row;
}

ATL::CComPtr<ISearchResultItem> MakeKind(Kind kind) {
  switch (kind) {
    case kBase:
      return Make<SearchResultItem>();
    case kText:
      return Make<TextSearchResultItem>();
    case kLine:
      return Make<LineSearchResultItem>();
    case kNew:
      return Make<NewSearchResultItem>();
  }
  // Reached for a value outside the enum. Live turns the null pointer into a test failure.
  return nullptr;
}

// Keeps the reported rows as plain pointers, in order and with repeats, without taking a
// reference. They serve for counting and comparing, not for calling into a row later.
struct Reports : ISearchResultItemCallback {
  void OnItemHover(ISearchResultItem* row) override { hovers.push_back(row); }
  void OnItemLeave(ISearchResultItem* row) override { leaves.push_back(row); }
  std::vector<ISearchResultItem*> hovers, leaves;
};

// Gives 0 for a null element or one that is not text. The colours the tests expect all have 0xFF
// in the top byte, so a missing element cannot pass for a match.
DWORD TextColorOf(ILXElement* element) {
  ATL::CComQIPtr<ILXTextElement> text(element);
  DWORD color = 0;
  if (text) (void)text->GetTextColor(&color);
  return color;
}

// A missing child, or one that is not a control, gives an empty string, so a test comparing with a
// real caption fails instead of crashing.
std::u16string ChildText(ILXElement* root, LPCWSTR name) {
  ATL::CComPtr<ILXElement> child = sim::uikit::FindElement(root, name);
  ATL::CComQIPtr<ILXControl> control(child);
  CZRBSTR text;
  if (control) (void)control->GetText(&text);
  return text.ToString().Str();
}

class SearchResultRowsTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // An ASSERT that fails in SetUp keeps the test body from running, so the tests can use the
    // window without checking it. TearDown still runs then, which is why it tests m_window for
    // null.
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{0, 0, 400, 300}));
    ASSERT_EQ(S_OK, m_window->ShowFloating(TRUE, TRUE));
  }
  // Goes from the inside out: rows first, then their parent window, then the platform. A test may
  // already have destroyed its row, so the results of Destroy are ignored here.
  void TearDown() override {
    for (auto& row : m_rows) (void)row->Destroy();
    m_rows.clear();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    PlatformFixture::TearDown();
  }

  // A live row of the kind at (0, top) of the window, 300 x 22.
  ATL::CComPtr<ISearchResultItem> Live(Kind kind, LONG top = 0) {
    ATL::CComPtr<ISearchResultItem> row = MakeKind(kind);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do
    // not compile in a function that returns one. The null row goes back to the caller, who has to
    // check it.
    EXPECT_TRUE(row);
    if (!row) return row;
    EXPECT_EQ(S_OK, row->Create(m_window, 0));
    (void)row->SetAnchor(u"");
    (void)row->SetRect(RECT{0, top, 300, top + 22});
    // This second reference keeps the row alive until TearDown, even after the caller's pointer
    // has gone out of scope.
    m_rows.push_back(row);
    return row;
  }

  // Renames the clientframe element in the layout file on the host side, so that a lookup by that
  // name finds nothing. Has to run before the row is created.
  void DropClientFrame() {
    const fs::path layout = HostPath(u"C:\\Orvix\\1.0.0\\res\\xtml\\toolbar.xml");
    std::ifstream in(layout);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("name=\"clientframe\"");
    ASSERT_NE(at, std::string::npos);
    // 18 is the length of name="clientframe" with its quotes. The replacement is just as long, and
    // the rest of the layout stays as it was.
    text.replace(at, 18, "name=\"clientfrxme\"");
    // The temporary stream is closed at the end of this statement, so the changed text is in the
    // file before the toolkit is reset.
    std::ofstream(layout, std::ios::trunc) << text;
    sim::uikit::Reset();
  }

  ATL::CComPtr<ILXFloatingWnd> m_window;
  std::vector<ATL::CComPtr<ISearchResultItem>> m_rows;
};

// Every operation by row kind: what a live row answers.
TEST_F(SearchResultRowsTest, OperationsByKind) {
  constexpr HRESULT NI = E_NOTIMPL;
  constexpr HRESULT OK = S_OK;
  const fs::path file = HostPath(u"C:\\Docs\\a.txt");
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "a";
  // The codes are compared exactly, not through SUCCEEDED, since S_FALSE also counts as success
  // and would hide a refused Select. The column is picked with expected[kind].
  struct Op {
    const char* name;
    std::function<HRESULT(ISearchResultItem*)> call;
    HRESULT expected[4];  // base, text, line, new
  };
  // The operations run from top to bottom on one row, so each sees the state the earlier ones
  // left. For example, Unselect runs on a row that has just been asked to select itself, and
  // GetData reads after SetData.
  const Op ops[] = {
      {"SetItemId", [](ISearchResultItem* r) { return r->SetItemId(7); }, {OK, OK, OK, OK}},
      {"GetItemId", [](ISearchResultItem* r) { int id = 0; return r->GetItemId(&id); }, {OK, OK, OK, OK}},
      {"GetItemId null", [](ISearchResultItem* r) { return r->GetItemId(nullptr); },
       {E_POINTER, E_POINTER, E_POINTER, E_POINTER}},
      {"SetIcon", [](ISearchResultItem* r) { return r->SetIcon(CZRBSTR(u"x.png")); }, {NI, NI, NI, OK}},
      {"SetText", [](ISearchResultItem* r) { return r->SetText(CZRBSTR(u"t")); }, {NI, OK, NI, OK}},
      {"GetText", [](ISearchResultItem* r) { CZRBSTR t; return r->GetText(&t); }, {NI, OK, NI, OK}},
      {"SetTextColor", [](ISearchResultItem* r) { return r->SetTextColor(0xFF157BED); }, {NI, OK, NI, NI}},
      {"SetTextLeft", [](ISearchResultItem* r) { return r->SetTextLeft(2); }, {NI, OK, NI, NI}},
      {"SetTextTop", [](ISearchResultItem* r) { return r->SetTextTop(3); }, {NI, OK, NI, NI}},
      {"Select", [](ISearchResultItem* r) { return r->Select(); }, {OK, OK, S_FALSE, OK}},
      {"Unselect", [](ISearchResultItem* r) { return r->Unselect(); }, {OK, OK, OK, OK}},
      {"SetCallback", [](ISearchResultItem* r) { return r->SetCallback(nullptr); }, {OK, OK, OK, OK}},
      {"SetDisabled", [](ISearchResultItem* r) { return r->SetDisabled(0); }, {NI, OK, NI, NI}},
      {"IsDisabled", [](ISearchResultItem* r) { int d = 0; return r->IsDisabled(&d); }, {E_POINTER, OK, E_POINTER, NI}},
      {"IsDisabled null", [](ISearchResultItem* r) { return r->IsDisabled(nullptr); },
       {E_POINTER, E_FAIL, E_POINTER, NI}},
      {"GetFilePath", [](ISearchResultItem* r) { CZRBSTR p; return r->GetFilePath(&p); }, {NI, NI, NI, OK}},
      {"GetFilePath null", [](ISearchResultItem* r) { return r->GetFilePath(nullptr); }, {NI, NI, NI, E_FAIL}},
      {"SetData", [](ISearchResultItem* r) { return r->SetData(CZRBSTR(u"应用")); }, {OK, OK, OK, OK}},
      {"GetData", [](ISearchResultItem* r) { CZRBSTR d; return r->GetData(&d); }, {OK, OK, OK, OK}},
      {"GetData null", [](ISearchResultItem* r) { return r->GetData(nullptr); }, {E_FAIL, E_FAIL, E_FAIL, E_FAIL}},
  };
  for (Kind kind : {kBase, kText, kLine, kNew}) {
    ATL::CComPtr<ISearchResultItem> row = Live(kind);
    ASSERT_TRUE(row);
    for (const Op& op : ops) {
      // Names the row kind and the operation in a failure message, for example "line Select", as
      // the loop body is the same for the whole table.
      SCOPED_TRACE(std::string(kKindNames[kind]) + " " + op.name);
      EXPECT_EQ(op.call(row), op.expected[kind]);
    }
  }
  // The three of the new row's own, by a path, an empty path and a caption.
  ATL::CComQIPtr<INewSearchResultItem> row(Live(kNew));
  ASSERT_TRUE(row);
  const std::u16string path = u"C:\\Docs\\a.txt";
  EXPECT_EQ(S_OK, row->SetFilePath(CZRBSTR(path.c_str())));
  EXPECT_EQ(S_OK, row->SetClassName(CZRBSTR(u"文档")));
  EXPECT_EQ(S_OK, row->SetShellIcon(CZRBSTR(path.c_str())));
  // Reads the caption back through the child element, which shows that SetClassName reached the
  // layout and did not just return S_OK.
  EXPECT_EQ(u"文档", ChildText(row, u"classname"));
}

TEST_F(SearchResultRowsTest, StartValuesAndKeptStrings) {
  struct Row {
    Kind kind;
    int id;
  };
  // A new row starts with the id -1, the other three kinds with 0.
  for (const Row& r : {Row{kBase, 0}, Row{kText, 0}, Row{kLine, 0}, Row{kNew, -1}}) {
    SCOPED_TRACE(kKindNames[r.kind]);
    ATL::CComPtr<ISearchResultItem> row = Live(r.kind);
    // 99 is no kind's start value, so a GetItemId that returned S_OK without writing would be
    // noticed.
    int id = 99;
    ASSERT_EQ(S_OK, row->GetItemId(&id));
    EXPECT_EQ(id, r.id);
    ASSERT_EQ(S_OK, row->SetData(CZRBSTR(u"图片")));
    // Read twice, into a fresh string each time, to show that GetData hands out the text without
    // giving up the row's own.
    for (int twice = 0; twice < 2; ++twice) {
      CZRBSTR data;
      ASSERT_EQ(S_OK, row->GetData(&data));
      EXPECT_EQ(data.ToString().Str(), u"图片");
    }
  }
}

TEST_F(SearchResultRowsTest, WithoutChildrenTheOperationsFailAndTheColourIsKept) {
  // A text row never created has no text element.
  ATL::CComObject<TextSearchResultItem>* text = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<TextSearchResultItem>::CreateInstance(&text));
  // Takes the first reference before any operation runs. The raw pointer stays usable next to it
  // because StoredTextColor is called on the class, not through the interface.
  ATL::CComPtr<ISearchResultItem> keepText(text);
  EXPECT_EQ(E_FAIL, text->SetText(CZRBSTR(u"x")));
  EXPECT_EQ(E_FAIL, text->SetTextColor(0xFF157BED));
  // SetTextColor failed for want of a text element, yet the colour was stored. A caller must not
  // read the failure as "nothing changed".
  EXPECT_EQ(0xFF157BEDu, text->StoredTextColor());
  EXPECT_EQ(E_FAIL, text->SetTextTop(3));

  // A new row never created has none of its children.
  ATL::CComQIPtr<INewSearchResultItem> fresh(MakeKind(kNew));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(E_FAIL, fresh->SetIcon(CZRBSTR(u"x.png")));
  EXPECT_EQ(E_FAIL, fresh->SetText(CZRBSTR(u"x")));
  CZRBSTR out;
  EXPECT_EQ(E_FAIL, fresh->GetText(&out));
  EXPECT_EQ(E_FAIL, fresh->SetFilePath(CZRBSTR(u"C:\\a.txt")));
  EXPECT_EQ(E_FAIL, fresh->SetClassName(CZRBSTR(u"x")));
  EXPECT_EQ(E_FAIL, fresh->SetShellIcon(CZRBSTR(u"C:\\a.txt")));
}

TEST_F(SearchResultRowsTest, ALayoutWithoutClientFrameFailsCreation) {
  DropClientFrame();
  // Uses MakeKind and not Live, because Live expects Create to succeed.
  ATL::CComPtr<ISearchResultItem> row = MakeKind(kNew);
  ASSERT_TRUE(row);
  EXPECT_EQ(E_FAIL, row->Create(m_window, 0));
  (void)row->Destroy();
}

TEST_F(SearchResultRowsTest, TextRowLooksAndDisabledRefusal) {
  ATL::CComPtr<ISearchResultItem> row = Live(kText);
  ATL::CComPtr<ILXElement> textElement;
  ATL::CComPtr<ILXElement> first;
  // The text element is the text row's first child. The colour checks below read it directly
  // instead of asking the row.
  ASSERT_EQ(S_OK, row->GetChildAt(0, &textElement));
  ASSERT_EQ(S_OK, row->SetTextColor(0xFF157BED));
  EXPECT_EQ(0xFF157BEDu, TextColorOf(textElement));

  ASSERT_EQ(S_OK, row->Select());
  // Selection paints the text white without overwriting the colour set before, which Unselect
  // brings back further down.
  EXPECT_EQ(0xFFFFFFFFu, TextColorOf(textElement));
  ATL::CComPtr<IUnknown> background;
  ASSERT_EQ(S_OK, row->GetBackground(&background));
  ATL::CComQIPtr<ILXImage> picture(background);
  ASSERT_TRUE(picture);
  CZRBSTR path;
  ASSERT_EQ(S_OK, picture->GetPath(&path));
  EXPECT_EQ(path.ToString().Str(),
            Util::GetResPrefix().Str() + u"NewDesktopFrame\\Addins\\SearchTool\\top_hover.png.lxt");

  ASSERT_EQ(S_OK, row->Unselect());
  EXPECT_EQ(0xFF157BEDu, TextColorOf(textElement));
  // A CComPtr must be empty before its address is passed as an out parameter: ATL asserts this in
  // debug builds, and the old reference would otherwise be lost.
  background.Release();
  // No background may be answered in two ways, by a failure code or by success with a null
  // pointer. Both are accepted.
  EXPECT_FALSE(SUCCEEDED(row->GetBackground(&background)) && background);

  // Disabled: grey, and both refused without a change.
  ASSERT_EQ(S_OK, row->SetDisabled(1));
  EXPECT_EQ(0xFF333333u, TextColorOf(textElement));
  // S_FALSE marks the refusal. The text stays grey and no background appears, so a disabled row
  // never looks selected.
  EXPECT_EQ(S_FALSE, row->Select());
  EXPECT_EQ(0xFF333333u, TextColorOf(textElement));
  background.Release();
  EXPECT_FALSE(SUCCEEDED(row->GetBackground(&background)) && background);
  EXPECT_EQ(S_FALSE, row->Unselect());
  int disabled = 0;
  ASSERT_EQ(S_OK, row->IsDisabled(&disabled));
  EXPECT_EQ(disabled, 1);

  // Enabled again it shows the colour that was set, not white.
  ASSERT_EQ(S_OK, row->SetDisabled(0));
  EXPECT_EQ(0xFF157BEDu, TextColorOf(textElement));

  // The top margin is replaced, the others kept.
  ASSERT_EQ(S_OK, row->SetTextLeft(5));
  ASSERT_EQ(S_OK, row->SetTextTop(3));
  ATL::CComQIPtr<ILXFrame> frame(textElement);
  RECT margins{};
  ASSERT_EQ(S_OK, frame->GetMargins(&margins));
  EXPECT_EQ(margins.left, 5);
  EXPECT_EQ(margins.top, 3);
  EXPECT_EQ(margins.right, 0);
  EXPECT_EQ(margins.bottom, 0);
}

TEST_F(SearchResultRowsTest, BaseAndNewRowLooks) {
  ATL::CComPtr<ISearchResultItem> base = Live(kBase);
  ASSERT_EQ(S_OK, base->Select());
  ATL::CComPtr<IUnknown> background;
  ASSERT_EQ(S_OK, base->GetBackground(&background));
  ATL::CComQIPtr<ILXColorFill> fill(background);
  ASSERT_TRUE(fill);
  DWORD color = 0;
  ASSERT_EQ(S_OK, fill->GetColor(&color));
  EXPECT_EQ(color, 0xFF4694CCu);

  // Placed at 30, below the base row that covers 0 to 22, so the two do not overlap in the window.
  ATL::CComPtr<ISearchResultItem> row = Live(kNew, 30);
  ATL::CComPtr<ILXElement> text = sim::uikit::FindElement(row, u"text");
  ATL::CComPtr<ILXElement> className = sim::uikit::FindElement(row, u"classname");
  EXPECT_EQ(0xFF333333u, TextColorOf(text));
  ASSERT_EQ(S_OK, row->Select());
  EXPECT_EQ(0xFFFFFFFFu, TextColorOf(text));
  // Both captions have to turn white, not just the main one.
  EXPECT_EQ(0xFFFFFFFFu, TextColorOf(className));
  // The layout's selected style gives the row its background.
  background.Release();
  ASSERT_EQ(S_OK, row->GetBackground(&background));
  ATL::CComQIPtr<ILXColorFill> selected(background);
  ASSERT_TRUE(selected);
  ASSERT_EQ(S_OK, selected->GetColor(&color));
  EXPECT_EQ(color, 0xFF4694CCu);
  ASSERT_EQ(S_OK, row->Unselect());
  EXPECT_EQ(0xFF333333u, TextColorOf(className));
  background.Release();
  ASSERT_EQ(S_OK, row->GetBackground(&background));
  ATL::CComQIPtr<ILXColorFill> plain(background);
  ASSERT_TRUE(plain);
  ASSERT_EQ(S_OK, plain->GetColor(&color));
  // Unlike the text row, an unselected new row still has a fill. Its top byte, the alpha, is 0, so
  // the fill is there but fully transparent.
  EXPECT_EQ(color >> 24, 0u);

  // The caption doubles as the tooltip.
  ASSERT_EQ(S_OK, row->SetText(CZRBSTR(u"记事本")));
  ATL::CComQIPtr<ILXFrame> textFrame(text);
  CZRBSTR tooltip;
  ASSERT_EQ(S_OK, textFrame->GetTooltip(&tooltip));
  EXPECT_EQ(tooltip.ToString().Str(), u"记事本");
}

TEST_F(SearchResultRowsTest, FilePathShowsTheShellIconAndAnEmptyPathNothing) {
  ATL::CComQIPtr<INewSearchResultItem> row(Live(kNew));
  ATL::CComPtr<ILXElement> iconElement = sim::uikit::FindElement(row, u"icon");
  ATL::CComQIPtr<ILXImageElement> icon(iconElement);
  ASSERT_TRUE(icon);
  // Gives the icon an image first, so that the check after the empty path has something that must
  // have been cleared.
  ASSERT_EQ(S_OK, row->SetIcon(CZRBSTR(u"platformres:x.png")));
  ASSERT_EQ(S_OK, row->SetFilePath(CZRBSTR(u"C:\\Docs\\a.txt")));
  ATL::CComPtr<IUnknown> background;
  ASSERT_EQ(S_OK, icon->GetBackground(&background));
  // The shell icon arrives as an image fill in the element's background, not as the element's
  // image.
  ATL::CComQIPtr<ILXImageFill> fill(background);
  ASSERT_TRUE(fill);
  HICON shown = nullptr;
  ASSERT_EQ(S_OK, fill->GetIcon(&shown));
  EXPECT_NE(shown, nullptr);
  CZRBSTR path;
  ASSERT_EQ(S_OK, row->GetFilePath(&path));
  EXPECT_EQ(path.ToString().Str(), u"C:\\Docs\\a.txt");

  // An empty path is accepted with S_OK and clears the icon's background, its image and the stored
  // path together.
  ASSERT_EQ(S_OK, row->SetFilePath(CZRBSTR(u"")));
  background.Release();
  EXPECT_FALSE(SUCCEEDED(icon->GetBackground(&background)) && background);
  ATL::CComPtr<ILXImage> image;
  CZRBSTR imagePath;
  if (SUCCEEDED(icon->GetImage(&image)) && image) (void)image->GetPath(&imagePath);
  EXPECT_TRUE(imagePath.IsEmpty());
  path.Empty();
  ASSERT_EQ(S_OK, row->GetFilePath(&path));
  EXPECT_TRUE(path.IsEmpty());
}

// Text and separator rows report every move; a new row once per entry.
TEST_F(SearchResultRowsTest, HoverReports) {
  struct Case {
    Kind kind;
    size_t hoversAfterThreeMoves;
  };
  for (const Case& c : {Case{kText, 3}, Case{kLine, 3}, Case{kBase, 3}, Case{kNew, 1}}) {
    SCOPED_TRACE(kKindNames[c.kind]);
    // The row holds a plain pointer to this local, while m_rows keeps the row alive until
    // TearDown. Destroying the row at the end of each pass stops reports from reaching a Reports
    // that is gone.
    Reports reports;
    // The row covers y 100 to 122 and x 0 to 300. A pointer at y 110 is over it, and (390, 290) is
    // off the row but still within the 400 x 300 window.
    ATL::CComPtr<ISearchResultItem> row = Live(c.kind, 100);
    ASSERT_EQ(S_OK, row->SetCallback(&reports));
    (void)sim::uikit::MouseMove(POINT{390, 290});
    // The pointer starts off the row, so x 10 is an entry and 20 and 30 are moves within it. That
    // makes three reports for a row that reports moves and one for a row that reports entries.
    for (LONG x : {10, 20, 30}) (void)sim::uikit::MouseMove(POINT{x, 110});
    EXPECT_EQ(reports.hovers.size(), c.hoversAfterThreeMoves);
    for (ISearchResultItem* hovered : reports.hovers) EXPECT_EQ(hovered, row.p);
    EXPECT_TRUE(reports.leaves.empty());
    (void)sim::uikit::MouseMove(POINT{390, 290});
    // Fatal, since the next line reads the first element. Leaving is reported once by each kind,
    // however many hovers came before.
    ASSERT_EQ(reports.leaves.size(), 1u);
    EXPECT_EQ(reports.leaves[0], row.p);
    // Destroyed, a row reports nothing more.
    (void)row->Destroy();
    (void)sim::uikit::MouseMove(POINT{10, 110});
    EXPECT_EQ(reports.hovers.size(), c.hoversAfterThreeMoves);
  }
}

}  // namespace
}  // namespace pandrel::test
