// The framework's list view: columns and header, virtual rows asked of the
// listener while painting, texts set directly, hit tests, scrolling, the
// hover and click events; and named styles of layouts.
#include "UikitTestSupport.h"

#include <set>
#include <utility>

#include "uikit/uikit_render_sim.h"
#include "winapi/unknown_impl.h"

namespace uikit_test {
namespace {

// Answers with a text made from the row's last digit, so rows 3 and 13 both give r3. It returns 0
// when it filled the cell and 1 when it has nothing for it.
class CellSource final : public winapi::internal::UnknownImpl<ILXListViewListener> {
 public:
  STDMETHODIMP_(LONG) GetCellData(ILXElement*, LXListCell* cell) override {
    // Recorded before the row check, so refused cells count as asked too. The set keeps a cell
    // once however often it is asked for.
    asked.insert({cell->row, cell->column});
    if (cell->row >= filledRows) return 1;
    std::u16string text = u"r" + std::u16string(1, static_cast<char16_t>(u'0' + cell->row % 10));
    cell->text = SysAllocString(text.c_str());
    cell->color = 0xFF112233;
    // Names the fields filled in above; a field set without its flag would not be declared to the
    // list.
    cell->filled = LXLC_TEXT | LXLC_COLOR;
    return 0;
  }
  STDMETHODIMP_(LONG) OnListNotify(ILXElement*, LONG) override { return 0; }
  std::set<std::pair<LONG, LONG>> asked;
  // Above the 500 rows of the fixture, so every row is answered until a test lowers it.
  LONG filledRows = 1000;
};

class ListViewTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = Load(u"listview.xml|listwnd");
    ASSERT_TRUE(window);
    list = As<ILXListView>(Child(window, u"list"));
    ASSERT_TRUE(list);
    // Attach takes over the pointer without adding a reference.
    source.Attach(new CellSource());
    // The index -1 appends, so the columns start at 0, 100 and 250. The hit positions in the tests
    // depend on these widths and on the heights set next.
    for (LONG width : {100, 150, 120}) ASSERT_EQ(S_OK, list->InsertColumn(-1, width, u"col"));
    ASSERT_EQ(S_OK, list->SetHeaderHeight(27));
    ASSERT_EQ(S_OK, list->SetRowHeight(20));
    ASSERT_EQ(S_OK, list->SetListener(source));
    ASSERT_EQ(S_OK, list->SetItemCount(500));
  }
  void TearDown() override {
    list.Release();
    // TearDown runs even when an assertion in SetUp failed, so the window may be null. The list is
    // released first, before its window is destroyed.
    if (window) (void)window->Destroy();
    window.Release();
    UikitTest::TearDown();
  }
  // Rendering is what makes the list ask its listener for cells; the picture itself is thrown
  // away. A failed assertion in here leaves only this helper, not the calling test.
  void Paint() {
    HWND hwnd = nullptr;
    ASSERT_EQ(S_OK, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
    HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
    ASSERT_NE(canvas, nullptr);
    (void)DeleteCanvas(canvas);
  }

  CComPtr<ILXElement> window;
  CComQIPtr<ILXListView> list;
  CComPtr<CellSource> source;
};

TEST_F(ListViewTest, OnlyTheVisibleCellsAreAskedForWhilePainting) {
  Paint();
  // 300 - 27 = 273 pixels of rows: rows 0 .. 13, three columns each.
  EXPECT_EQ(source->asked.size(), 14u * 3u);
  // 273 / 20 is 13 whole rows and a part of one more, so row 13 is still asked for and row 14 is
  // not.
  EXPECT_TRUE(source->asked.count({13, 2}));
  EXPECT_FALSE(source->asked.count({14, 0}));
  source->asked.clear();
  ASSERT_EQ(S_OK, list->ScrollToRow(100));
  Paint();
  // The set is ordered by row first, so its first entry holds the lowest row asked for.
  EXPECT_EQ(source->asked.begin()->first, 100);
  // The last rows: the top stops where the last row is wholly shown.
  ASSERT_EQ(S_OK, list->ScrollToRow(1000));
  LONG top = 0;
  ASSERT_EQ(S_OK, list->GetTopRow(&top));
  // Only the 13 whole rows count here, so the top stops at 487 and rows 487 to 499 are fully
  // shown.
  EXPECT_EQ(top, 500 - 273 / 20);
}

TEST_F(ListViewTest, TextsSetDirectlyStandInForTheListener) {
  ASSERT_EQ(S_OK, list->SetItemText(3, 1, u"set"));
  CComBSTR text;
  ASSERT_EQ(S_OK, list->GetItemText(3, 1, &text));
  EXPECT_EQ(std::u16string(text.m_str), u"set");
  // Frees the string before the variable's address is passed as an out parameter again.
  text.Empty();
  ASSERT_EQ(S_OK, list->GetItemText(3, 0, &text));
  // Only column 1 of row 3 was set directly, so its neighbour in column 0 still comes from the
  // listener.
  EXPECT_EQ(std::u16string(text.m_str), u"r3");
  // From here the listener refuses every row, so only a text set directly could still be returned.
  source->filledRows = 0;
  text.Empty();
  EXPECT_EQ(E_FAIL, list->GetItemText(4, 0, &text));
  // A new count drops them.
  ASSERT_EQ(S_OK, list->SetItemCount(10));
  text.Empty();
  EXPECT_EQ(E_FAIL, list->GetItemText(3, 1, &text));
}

TEST_F(ListViewTest, HitTestsEventsAndTheWheel) {
  const RECT r = ScreenRect(list);
  struct Case {
    POINT at;
    LONG row;
  };
  // With a header of 27, an offset of 5 lies in the header and 30 in row 0. The third point is 101
  // below the header, and 101 / 20 gives row 5. The last is left of the list.
  for (const Case& c : {Case{{r.left + 10, r.top + 5}, -1}, Case{{r.left + 10, r.top + 30}, 0},
                        Case{{r.left + 10, r.top + 27 + 20 * 5 + 1}, 5}, Case{{r.left - 5, r.top + 30}, -1}}) {
    LONG row = 99;
    ASSERT_EQ(S_OK, list->HitTestRow(c.at, &row));
    EXPECT_EQ(row, c.row);
  }
  ASSERT_EQ(S_OK, list->SetItemCount(3));
  LONG below = 99;
  // This point would be in row 4, but the list now has only three rows, so the space below them
  // gives -1.
  ASSERT_EQ(S_OK, list->HitTestRow(POINT{r.left + 10, r.top + 27 + 20 * 4}, &below));
  EXPECT_EQ(below, -1);
  ASSERT_EQ(S_OK, list->SetItemCount(500));

  CComPtr<EventRecorder> events = Make<EventRecorder>();
  CComQIPtr<ILXEventSupporter> supporter(list);
  ASSERT_EQ(S_OK, supporter->AddEventListener(LXE_LISTHOVER, events));
  ASSERT_EQ(S_OK, supporter->AddEventListener(LXE_LISTCLICK, events));
  const POINT cell{r.left + 120, r.top + 27 + 20 * 2 + 5};  // row 2, column 1
  ASSERT_TRUE(sim::uikit::MouseMove(cell));
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{cell.x + 3, cell.y}));  // the same cell: no second report
  ASSERT_TRUE(sim::uikit::Click(cell));
  // One hover and one click: the click falls in the cell already reported, so it adds no second
  // hover.
  ASSERT_EQ(events->events.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(events->events[i].id, i == 0 ? LXE_LISTHOVER : LXE_LISTCLICK);
    CComQIPtr<IZRData> data(events->events[i].argument);
    LONG item = -9, sub = -9;
    ASSERT_EQ(S_OK, data->GetInt(u"nItem", &item));
    ASSERT_EQ(S_OK, data->GetInt(u"nSubItem", &sub));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(sub, 1);
  }
  LONG selected = -1;
  ASSERT_EQ(S_OK, list->GetSelectedItem(&selected));
  EXPECT_EQ(selected, 2);
  // One notch towards the user moves the top by three rows, from 0 to 3. It needs the count of 500
  // restored above, as three rows would leave nothing to scroll.
  ASSERT_TRUE(sim::uikit::Wheel(cell, -WHEEL_DELTA));
  LONG top = 0;
  ASSERT_EQ(S_OK, list->GetTopRow(&top));
  EXPECT_EQ(top, 3);
}

TEST_F(ListViewTest, HeaderAndKeptSettings) {
  RECT header{};
  ASSERT_EQ(S_OK, list->GetHeaderRect(&header));
  EXPECT_EQ(header.bottom - header.top, 27);
  ASSERT_EQ(S_OK, list->SetHeaderHidden(TRUE));
  ASSERT_EQ(S_OK, list->GetHeaderRect(&header));
  EXPECT_EQ(header.bottom, header.top);
  LONG row = -1;
  const RECT r = ScreenRect(list);
  // The same offset of 5 lay in the header before; with the header hidden, the rows start at the
  // top edge.
  ASSERT_EQ(S_OK, list->HitTestRow(POINT{r.left + 10, r.top + 5}, &row));
  EXPECT_EQ(row, 0);
  ASSERT_EQ(S_OK, list->SetListSettings(11, 10, 22, 22));
  ASSERT_EQ(S_OK, list->SetListStyle(0xB004));
  LONG four[4] = {};
  ASSERT_EQ(S_OK, list->GetListSettings(four));
  EXPECT_EQ(four[0], 11);
  EXPECT_EQ(four[3], 22);
  DWORD style = 0;
  ASSERT_EQ(S_OK, list->GetListStyle(&style));
  EXPECT_EQ(style, 0xB004u);
  ASSERT_EQ(S_OK, list->SetColumnFlags(2, 1));
  DWORD flags = 0;
  ASSERT_EQ(S_OK, list->GetColumnFlags(2, &flags));
  EXPECT_EQ(flags, 1u);
  // There are three columns, so 2 is the last valid index.
  EXPECT_EQ(E_INVALIDARG, list->SetColumnFlags(3, 1));
  ASSERT_EQ(S_OK, list->SetScrollBarStyle(u"orvix_vertscrollbar_window", 9, 0));
  CComBSTR name;
  LONG width = 0;
  ASSERT_EQ(S_OK, list->GetScrollBarStyle(&name, &width));
  EXPECT_EQ(width, 9);
}

TEST_F(ListViewTest, NamedStylesFromTheElementsLayoutOrTheFilesTop) {
  CComPtr<ILXElement> inner = Child(window, u"inner");
  struct Case {
    const char16_t* style;
    HRESULT hr;
    DWORD color;
  };
  // The first style comes from the element's layout, the second from the top of the file, and the
  // third exists in neither.
  for (const Case& c : {Case{u"picked", S_OK, 0xFFFF0000}, Case{u"topstyle", S_OK, 0xFF00FF00},
                        Case{u"nosuch", E_FAIL, 0}}) {
    SCOPED_TRACE(ToText(c.style));
    EXPECT_EQ(Util::LX::ApplyStyle(inner, c.style), c.hr);
    CComPtr<IUnknown> background;
    // A style that was not found has no colour to check.
    if (c.hr != S_OK) continue;
    ASSERT_EQ(S_OK, As<ILXFrame>(inner)->GetBackground(&background));
    CComQIPtr<ILXColorFill> fill(background);
    ASSERT_TRUE(fill);
    DWORD color = 0;
    ASSERT_EQ(S_OK, fill->GetColor(&color));
    EXPECT_EQ(color, c.color);
  }
  // A style's name is no element: it does not rename, nor is it a child.
  EXPECT_EQ(NameOf(inner), u"inner");
  CComPtr<ILXElement> none;
  EXPECT_NE(S_OK, window->GetChildElementByName(u"picked", &none));
}

}  // namespace
}  // namespace uikit_test
