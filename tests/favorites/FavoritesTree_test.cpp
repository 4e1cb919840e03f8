// The favorites tree: the item model's answers, the fill with its open
// folders and its event registration, clicks on rows, the folder group
// under the mouse as painted, and the refusals while a loader runs.
#include "favorites/NGFavoritesPrv.h"

#include "FavoritesTestSupport.h"
#include "favorites/FavoritesMgr.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/shellexec_sim.h"

namespace pandrel::test {
namespace {

// Shown rows with 1 and 3 open: News, A, Sub, B, C, Closed, Top, Script.
constexpr const char* kTree =
    R"([10,{"fd":"收藏夹","Expanded":1,)"
    R"("1":{"fd":"News","Expanded":1,"2":{"nm":"A","uri":"http:\/\/a.example\/","icon":""},)"
    R"("3":{"fd":"Sub","Expanded":1,"4":{"nm":"B","uri":"https:\/\/b.example\/","icon":""},)"
    R"("5":{"nm":"C","uri":"ftp:\/\/c.example\/","icon":""}}},)"
    R"("6":{"fd":"Closed","Expanded":0,"7":{"nm":"D","uri":"http:\/\/d.example\/","icon":""}},)"
    R"("8":{"nm":"Top","uri":"http:\/\/top.example\/","icon":""},)"
    R"("9":{"nm":"Script","uri":"file:\/\/\/C:\/run.bat","icon":""}},"utf-8"])";

// The window's place on the screen. The mouse helpers take screen points, so RowPoint adds these
// offsets, while Pixel works from the window's own corner.
constexpr LONG kLeft = 100;
constexpr LONG kTop = 100;
constexpr LONG kWidth = 250;
constexpr LONG kHeight = 400;
// The hover group is checked by colour: kBand fills the rows of the group, and kLine is the thin
// line at its upper and lower edge.
constexpr DWORD kBand = 0xFFE5E5E5;
constexpr DWORD kLine = 0xFFE9E9E9;

// Every test starts with kTree imported from a file and shown in a real simulated window. Events
// therefore run the whole way from the mouse through the view to the manager, and the tests read
// the result from the manager, the view or the painted pixels.
class FavoritesTreeTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    // The file has to exist before Import, which is told to read from the file source.
    WriteFile(kFavoritesFile, kTree);
    m_mgr = std::make_unique<FavoritesMgr>(nullptr);
    m_mgr->Import(nullptr, nullptr, 0, FavoritesSource::File);
    ASSERT_EQ(m_mgr->GetState(), FavoritesState::FromFile);

    ASSERT_TRUE(SUCCEEDED(Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                                 reinterpret_cast<void**>(&m_window))));
    ASSERT_TRUE(SUCCEEDED(m_window->Create(nullptr, 0)));
    (void)m_window->SetRectValues(kLeft, kTop, kLeft + kWidth, kTop + kHeight);
    // SetUp of m_tree receives only the window, so the view must already be created inside it. The
    // check that TreeView() is not null proves that it was found there.
    CComPtr<ILXFrame> view;
    ASSERT_TRUE(SUCCEEDED(Util::LX::CreateObject(uikit::clsid::TreeView, __uuidof(ILXFrame),
                                                 reinterpret_cast<void**>(&view))));
    (void)view->SetName(u"treeview");
    (void)view->SetAnchor(u"FILL");
    ASSERT_TRUE(SUCCEEDED(view->Create(m_window, 0)));
    (void)m_window->ShowFloating(TRUE, FALSE);

    m_tree.SetManager(m_mgr.get());
    m_tree.SetUp(m_window);
    ASSERT_NE(m_tree.TreeView(), nullptr);
    // The fill comes last because it needs both the view and the model that m_tree holds after its
    // own set-up.
    m_mgr->FillTree(m_tree.TreeView(), m_tree.Model());
  }
  // The tree lets go first, while window and manager still exist; then the window is destroyed and
  // its last pointer here released. The null check covers a SetUp that stopped before the window
  // was made.
  void TearDown() override {
    m_tree.TearDown();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    FavoritesFixture::TearDown();
  }

  // Gives the vertical middle of a shown row in screen coordinates. With rows of 22 pixels, row 5
  // lies at y 100 + 110 + 11 = 221. The row number counts what is shown at that moment, so opening
  // a folder shifts the rows below it.
  static POINT RowPoint(int row) { return POINT{kLeft + 120, kTop + row * kFavoritesRowHeight + 11}; }
  // The index row is the position among siblings, not the shown row: Sub has index row 1 under
  // News but is shown row 2. The id must be in the model, since the found item is used without a
  // check.
  LXModelIndex IndexOf(int32_t id) {
    TreeModelItem* item = m_tree.Model()->Find(id);
    return m_tree.Model()->MakeIndex(item->PositionInParent(), item);
  }
  bool Expanded(int32_t id) {
    const LXModelIndex index = IndexOf(id);
    BOOL open = FALSE;
    EXPECT_TRUE(SUCCEEDED(m_tree.TreeView()->IsExpanded(&index, &open)));
    return open != FALSE;
  }
  // The pixel colour at x 200 of a window row's given line (window coordinates).
  DWORD Pixel(HCANVAS canvas, int row, int line) {
    // A negative line reaches into the row above: row 5 with line -1 is y 109, the last line of
    // row 4.
    return sim::pixmill::CanvasPixel(canvas, 200, row * kFavoritesRowHeight + line);
  }

  // Members are destroyed in reverse order, so the manager outlives the tree, which was given only
  // a plain pointer to it.
  std::unique_ptr<FavoritesMgr> m_mgr;
  CComPtr<ILXFloatingWnd> m_window;
  NGFavoritesPrv m_tree;
};

TEST_F(FavoritesTreeTest, ModelAnswersRowsColumnsHeightsAndParents) {
  TreeViewModel& model = *m_tree.Model();
  // An index left at its defaults is not valid, and the model takes it as the root.
  const LXModelIndex none;
  LONG count = -1;
  ASSERT_EQ(model.RowCount(&none, &count), S_OK);
  EXPECT_EQ(count, 4);  // News, Closed, Top, Script: the root has no row
  const LXModelIndex news = IndexOf(1);
  EXPECT_EQ(model.RowCount(&news, &count), S_OK);
  EXPECT_EQ(count, 2);
  // Only column 0 carries children. The same item asked through column 1 has no rows, although
  // News holds two.
  const LXModelIndex newsColumn1{0, 1, news.item};
  EXPECT_EQ(model.RowCount(&newsColumn1, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(model.ColumnCount(&news, &count), S_OK);
  EXPECT_EQ(count, 1);

  LXVariant value;
  ASSERT_EQ(model.Data(&news, kLXRoleSizeHint, &value), S_OK);
  SIZE size{};
  ASSERT_TRUE(LXVariantGetSize(value, &size));
  EXPECT_EQ(size.cx, -1);
  EXPECT_EQ(size.cy, 22);
  LXVariantClear(&value);
  // The root is never shown, so it has no size to give, and the call fails instead of answering
  // with a default.
  EXPECT_EQ(model.Data(&none, kLXRoleSizeHint, &value), E_FAIL);
  DWORD flags = 0;
  EXPECT_EQ(model.Flags(&news, &flags), S_OK);
  EXPECT_EQ(flags, 45u);

  LXModelIndex parent;
  // The parent of a top-level row is the root, which is reported as success with an invalid index,
  // not as an error.
  EXPECT_EQ(model.Parent(&news, &parent), S_OK);
  EXPECT_FALSE(ModelIndexIsValid(parent));
  const LXModelIndex b = IndexOf(4);
  EXPECT_EQ(model.Parent(&b, &parent), S_OK);
  EXPECT_EQ(parent.row, 1);  // Sub is News's second child
  EXPECT_EQ(parent.column, 0);
  EXPECT_EQ(parent.item, model.Find(3));

  LXModelIndex index;
  // A position outside the tree is a normal question: the call succeeds and hands back an invalid
  // index. Only the missing output pointer further down is an error.
  EXPECT_EQ(model.Index(9, 0, &none, &index), S_OK);
  EXPECT_FALSE(ModelIndexIsValid(index));
  EXPECT_EQ(model.Index(0, 1, &none, &index), S_OK);
  EXPECT_FALSE(ModelIndexIsValid(index));
  EXPECT_EQ(model.Index(1, 0, &none, nullptr), E_FAIL);
  BOOL has = FALSE;
  EXPECT_EQ(model.HasChildren(&news, &has), S_OK);
  EXPECT_TRUE(has);
  const LXModelIndex top = IndexOf(8);
  EXPECT_EQ(model.HasChildren(&top, &has), S_OK);
  EXPECT_FALSE(has);
}

TEST_F(FavoritesTreeTest, FillOpensFlaggedFoldersAndRegistersTheViewEventsOnce) {
  EXPECT_TRUE(Expanded(1));
  EXPECT_TRUE(Expanded(3));
  EXPECT_FALSE(Expanded(6));
  LONG height = 0;
  ASSERT_EQ(m_tree.TreeView()->GetContentHeight(&height), S_OK);
  // Eight rows are shown; D is not among them because its folder starts closed.
  EXPECT_EQ(height, 8 * kFavoritesRowHeight);

  // Filling the same view again must keep the folders open and the view events connected.
  m_mgr->FillTree(m_tree.TreeView(), m_tree.Model());
  EXPECT_TRUE(Expanded(1));
  CComQIPtr<ILXEventSupporter> events(m_tree.TreeView());
  for (DWORD id : {LXE_TREE_COLLAPSED, LXE_TREE_EXPANDED}) {
    SCOPED_TRACE(id);
    BOOL has = FALSE;
    // One listener of the manager per event: removing another one leaves it.
    ASSERT_EQ(events->HasEventListener(id, &has), S_OK);
    EXPECT_TRUE(has);
  }
  // The view's open state follows into the nodes, and back before a save.
  const LXModelIndex news = IndexOf(1);
  ASSERT_EQ(m_tree.TreeView()->Collapse(&news), S_OK);
  EXPECT_EQ(m_mgr->Current().FindNode(1)->expanded, 0u);
  const LXModelIndex closed = IndexOf(6);
  ASSERT_EQ(m_tree.TreeView()->Expand(&closed), S_OK);
  EXPECT_EQ(m_mgr->Current().FindNode(6)->expanded, 1u);
  // The node is changed behind the view's back, so it now disagrees with the open row. Reading
  // back must take the view's state, and the flag returns to 1.
  m_mgr->Current().FindNode(6)->expanded = 0;
  m_mgr->ReadExpandedFromView(m_tree.TreeView(), m_tree.Model());
  EXPECT_EQ(m_mgr->Current().FindNode(6)->expanded, 1u);
}

TEST_F(FavoritesTreeTest, ClicksToggleFoldersAndOpenWebLinksOnly) {
  // A press on one row and a release on another does nothing.
  sim::uikit::LeftDown(RowPoint(0));
  sim::uikit::LeftUp(RowPoint(1));
  EXPECT_TRUE(Expanded(1));
  EXPECT_TRUE(sim::shellexec::Calls().empty());

  // The folder is closed again before the table below is used: while it is open, D takes row 6 and
  // pushes Top and Script down by one.
  sim::uikit::Click(RowPoint(5));  // Closed
  EXPECT_TRUE(Expanded(6));
  sim::uikit::Click(RowPoint(5));
  EXPECT_FALSE(Expanded(6));

  struct Row {
    int row;
    const char16_t* opened;  // null: refused
  } rows[] = {{1, u"http://a.example/"}, {3, u"https://b.example/"}, {4, u"ftp://c.example/"},
              {6, u"http://top.example/"}, {7, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    // Calls and log are emptied for each row, so the checks see only what this click caused.
    sim::shellexec::Reset();
    sim::sharedkit::ClearLog();
    sim::uikit::Click(RowPoint(row.row));
    const auto calls = sim::shellexec::Calls();
    if (row.opened == nullptr) {
      EXPECT_TRUE(calls.empty());
      // A refused link leaves its address in the log, which tells a refusal from a click that hit
      // nothing.
      EXPECT_TRUE(LogHas(u"file:///C:/run.bat"));
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, row.opened);
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
  }
}

// The group is the nearest folder around the row, or the row itself if it is a folder. Its end is
// the id of the last row shown inside it. For A that is News with end 5, since C closes the inner
// folder Sub, so rows 0 to 4 belong to it.
TEST_F(FavoritesTreeTest, TheHoverGroupAsPainted) {
  struct Row {
    const char* name;
    int row;      // the row under the mouse
    int32_t group;
    int32_t end;
    int first;    // the group's rows, first .. last (-1: none)
    int last;
  } rows[] = {
      {"a link under the root", 6, -1, -1, -1, -1},
      {"a link in a folder", 1, 1, 5, 0, 4},
      {"a link in an inner folder", 3, 3, 5, 2, 4},
      {"a closed folder alone", 5, 6, 6, 5, 5},
      {"an open folder ending in an open folder", 0, 1, 5, 0, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::uikit::MouseMove(RowPoint(row.row));
    EXPECT_EQ(m_mgr->HoverGroup(), row.group);
    EXPECT_EQ(m_mgr->HoverGroupEnd(), row.end);
    BSTR tip = nullptr;
    ASSERT_EQ(m_tree.TreeView()->GetTooltip(&tip), S_OK);
    EXPECT_FALSE(std::u16string(tip).empty());
    SysFreeString(tip);

    HWND hwnd = nullptr;
    ASSERT_EQ(m_window->GetWindowHandle(&hwnd), S_OK);
    // The window is rendered anew for each mouse position, and the canvas belongs to the test,
    // which deletes it at the end of the round.
    HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
    ASSERT_NE(canvas, nullptr);
    for (int r = 0; r < 8; ++r) {
      SCOPED_TRACE(r);
      const bool inGroup = row.first >= 0 && r >= row.first && r <= row.last;
      if (r == row.row) continue;  // the hover image lies over the band
      // The comparison works both ways: a row in the group must have the band, and a row outside
      // must not.
      EXPECT_EQ(Pixel(canvas, r, 11) == kBand, inGroup);
    }
    if (row.first >= 0) {
      // The line above the folder row lies in the row above it (none for the first).
      if (row.first > 0) EXPECT_EQ(Pixel(canvas, row.first, -1), kLine);
      EXPECT_EQ(Pixel(canvas, row.last, kFavoritesRowHeight - 1), kLine);
    }
    DeleteCanvas(canvas);
  }
  // Off every row: no group, no tooltip.
  sim::uikit::MouseMove(POINT{kLeft + 120, kTop + kHeight - 5});
  EXPECT_EQ(m_mgr->HoverGroup(), -1);
  EXPECT_EQ(m_mgr->HoverGroupEnd(), -1);
}

// The mouse does not move again here, so the collapse itself must update the end. With Sub closed
// the last shown row of the group is Sub (3); with News closed only News (1) is left.
TEST_F(FavoritesTreeTest, CollapsingMovesTheGroupEndBack) {
  sim::uikit::MouseMove(RowPoint(1));
  ASSERT_EQ(m_mgr->HoverGroupEnd(), 5);
  const LXModelIndex sub = IndexOf(3);
  ASSERT_EQ(m_tree.TreeView()->Collapse(&sub), S_OK);
  EXPECT_EQ(m_mgr->HoverGroupEnd(), 3);
  const LXModelIndex news = IndexOf(1);
  ASSERT_EQ(m_tree.TreeView()->Collapse(&news), S_OK);
  EXPECT_EQ(m_mgr->HoverGroupEnd(), 1);
}

// While the flag is set, hovering, opening links, toggling folders and looking up links are all
// refused. Clearing it is enough to make link 8 available again, without a new import or fill.
TEST_F(FavoritesTreeTest, NothingMovesOrOpensWhileALoaderIsRecorded) {
  m_mgr->SetLoaderRecorded(true);
  sim::uikit::MouseMove(RowPoint(1));
  EXPECT_EQ(m_mgr->HoverGroup(), -1);
  sim::uikit::Click(RowPoint(6));
  sim::uikit::Click(RowPoint(5));
  EXPECT_TRUE(sim::shellexec::Calls().empty());
  EXPECT_FALSE(Expanded(6));
  EXPECT_EQ(m_mgr->GetLink(8), nullptr);
  EXPECT_FALSE(m_mgr->HasBackup());
  m_mgr->SetLoaderRecorded(false);
  EXPECT_NE(m_mgr->GetLink(8), nullptr);
}

}  // namespace
}  // namespace pandrel::test
