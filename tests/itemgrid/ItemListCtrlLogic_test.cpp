// The list's behaviour strategy: ids and their cells made for the range the
// list asks for, icon paths handed out in batches on the timer, new items
// lit and located, removals, moves, new orders, the context menu's choice of
// menu and renames through the application-position service.
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "iconplace/iconplace_sim.h"
#include "uikit/uikit_render_sim.h"

namespace pandrel::test {
namespace {

class ItemListCtrlLogicTest : public ListFixture {
 protected:
  // The list makes no cells of its own while it is disabled.
  void HoldLazyCreation() { ASSERT_EQ(S_OK, list->SetEnabled(FALSE)); }
  void Paint() {
    HWND hwnd = nullptr;
    ASSERT_EQ(S_OK, window->GetWindowHandle(&hwnd));
    HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
    ASSERT_NE(nullptr, canvas);
    (void)DeleteCanvas(canvas);
  }
  ItemIdVector ListedIds() {
    ItemIdVector ids{12345};
    logic->GetItemIds(&ids);  // inserted at the front
    EXPECT_EQ(12345u, ids.back());
    ids.pop_back();
    return ids;
  }
  ItemIdVector CellIds() {
    ItemIdVector ids;
    for (int i = 0; i < CellCount(); ++i) ids.push_back(IdAt(i));
    return ids;
  }
  FakeOrvixItem* CellOfId(UINT32 id) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr->GetItem(id, &cell, false);
    return cell ? FakeOrvixItem::Of(cell) : nullptr;
  }
};

TEST_F(ItemListCtrlLogicTest, CreateItemsInRangeClampsToTheIds) {
  HoldLazyCreation();
  Fill(10);
  ASSERT_EQ(0, CellCount());
  struct Case {
    int first;
    int last;
    int cells;
  };
  const Case cases[] = {{12, 20, 0}, {3, 1, 0}, {-5, 1000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    logic->CreateItemsInRange(c.first, c.last);
    EXPECT_EQ(c.cells, CellCount());
  }
  EXPECT_EQ(Ids(10), CellIds());
  EXPECT_EQ(0, logic->PendingIconFirst());
  EXPECT_EQ(9, logic->PendingIconLast());
  EXPECT_TRUE(logic->IsIconTimerRunning());
}

// 45 pending indices take three ticks of the 10 ms timer: 0-20, 20-40 and
// 40-44; the index where one batch ends starts the next.
TEST_F(ItemListCtrlLogicTest, IconPathsGoOutInBatchesOnTheTimerUntilTheRangeIsDone) {
  HoldLazyCreation();
  Fill(45);
  logic->CreateItemsInRange(0, 44);
  ASSERT_EQ(45, CellCount());
  for (int i = 0; i < 45; ++i) ASSERT_EQ(0, Cell(i)->iconPathCalls);
  struct Tick {
    int lastWithPath;
    int pendingFirst;
    bool running;
  };
  const Tick ticks[] = {{20, 20, true}, {40, 40, true}, {44, -1, false}, {44, -1, false}};
  for (size_t t = 0; t < std::size(ticks); ++t) {
    SCOPED_TRACE("tick " + std::to_string(t + 1));
    AdvanceAndRun(ItemListCtrlLogic::kIconTimerMs);
    for (int i = 0; i < 45; ++i) {
      EXPECT_EQ(i <= ticks[t].lastWithPath, Cell(i)->iconPathCalls > 0) << i;
    }
    EXPECT_EQ(ticks[t].pendingFirst, logic->PendingIconFirst());
    EXPECT_EQ(ticks[t].running, logic->IsIconTimerRunning());
  }
  EXPECT_EQ(2, Cell(20)->iconPathCalls);
  EXPECT_EQ(2, Cell(40)->iconPathCalls);
  EXPECT_EQ(1, Cell(44)->iconPathCalls);
  EXPECT_EQ(TestItemMgr::IconOf(IdAt(7)), Cell(7)->iconPath);
}

TEST_F(ItemListCtrlLogicTest, InsertingIdsAppendsOrInsertsOnlyWhatIsNotListed) {
  Fill(30);
  ASSERT_EQ(12, CellCount());
  // All listed already: nothing.
  EXPECT_FALSE(logic->InsertItemIds(Ids(3, kFirstId + 4), 0, false));
  EXPECT_EQ(Ids(30), ListedIds());
  EXPECT_FALSE(logic->InsertItemIds(ItemIdVector{}, 0, false));

  // Before an id that is not listed: appended, cells left to the list.
  ASSERT_TRUE(logic->InsertItemIds(ItemIdVector{kFirstId + 2, kFirstId + 100}, kFirstId + 999, false));
  EXPECT_EQ(31, logic->GetIdCount());
  EXPECT_EQ(kFirstId + 100, ListedIds().back());
  EXPECT_EQ(31, list->GetLayoutItemCount());
  EXPECT_EQ(12, CellCount());

  // Before a listed id whose cell exists: inserted there, cells made at once.
  ASSERT_TRUE(logic->InsertItemIds(ItemIdVector{kFirstId + 200, kFirstId + 201}, kFirstId + 3, false));
  EXPECT_EQ(kFirstId + 200, ListedIds()[3]);
  EXPECT_EQ(kFirstId + 201, ListedIds()[4]);
  EXPECT_EQ(kFirstId + 200, IdAt(3));
  EXPECT_EQ(kFirstId + 3, IdAt(5));
  EXPECT_EQ(33, list->GetLayoutItemCount());
  EXPECT_TRUE(logic->FindId(kFirstId + 201));
  EXPECT_EQ(4, logic->IndexOfId(kFirstId + 201));
  EXPECT_EQ(-1, logic->IndexOfId(kFirstId + 999));

  // Without a list nothing is inserted.
  TestLogic alone;
  EXPECT_FALSE(alone.InsertItemIds(Ids(2), 0, false));
}

// The last new item of the inserted ids is lit once its cell exists and
// scrolled to, locate or not; the item lit before goes dark.
TEST_F(ItemListCtrlLogicTest, ANewItemIsLitWhenItsCellIsMadeAndScrolledToWithoutLocate) {
  Fill(30);
  mgr->newIds = {kFirstId + 100, kFirstId + 101};
  ASSERT_TRUE(logic->InsertItemIds(ItemIdVector{kFirstId + 100, kFirstId + 101, kFirstId + 102}, 0, false));
  EXPECT_EQ(kFirstId + 101, logic->GetHighlightedId());
  EXPECT_EQ(kFirstId + 101, logic->GetPendingHighlightId());
  EXPECT_EQ(nullptr, CellOfId(kFirstId + 101));  // far below: not made yet
  AdvanceAndRun(1000);                            // the scroll to it: 33 ids, 6 rows
  EXPECT_EQ(6 * kRowPitch - 46 - kViewHeight, Offset());
  Paint();
  FakeOrvixItem* lit = CellOfId(kFirstId + 101);
  ASSERT_NE(nullptr, lit);
  EXPECT_EQ(std::vector<UINT32>{1}, lit->highlightCalls);
  EXPECT_EQ(0u, CellOfId(kFirstId + 100)->highlightCalls.size());
  EXPECT_EQ(std::vector<UINT32>{kFirstId + 101}, mgr->opened);
  EXPECT_EQ(0u, logic->GetPendingHighlightId());

  // Another new item where cells exist: lit at once; the old light goes off.
  mgr->newIds.insert(kFirstId + 300);
  ASSERT_TRUE(logic->InsertItemIds(ItemIdVector{kFirstId + 300}, kFirstId + 28, false));
  EXPECT_EQ((std::vector<UINT32>{1, 0}), lit->highlightCalls);
  EXPECT_EQ(std::vector<UINT32>{1}, CellOfId(kFirstId + 300)->highlightCalls);

  // No new item: scrolled only with locate.
  (void)scroll->ScrollTo(0, 0);
  ASSERT_TRUE(logic->InsertItemIds(ItemIdVector{kFirstId + 400}, 0, false));
  AdvanceAndRun(1000);
  EXPECT_EQ(0, Offset());
  ASSERT_TRUE(logic->InsertItemIds(ItemIdVector{kFirstId + 401}, 0, true));
  AdvanceAndRun(1000);
  EXPECT_GT(Offset(), 0);
}

TEST_F(ItemListCtrlLogicTest, RemovedIdsTakeTheirCellsAlongAndPurgeDestroysTheGoneOnes) {
  Fill(12);
  mgr->newIds = {kFirstId + 50};
  ASSERT_TRUE(logic->InsertItemIds(ItemIdVector{kFirstId + 50}, kFirstId + 1, false));
  EXPECT_EQ(kFirstId + 50, logic->GetHighlightedId());
  mgr->gone = {kFirstId + 50, kFirstId + 3};
  const int destroyed = CellLog().destroyed;
  ASSERT_TRUE(logic->RemoveItemIds(ItemIdVector{kFirstId + 50, kFirstId + 3, kFirstId + 5, kFirstId + 777}, true));
  EXPECT_EQ(10, logic->GetIdCount());
  EXPECT_EQ(10, CellCount());
  EXPECT_EQ(10, list->GetLayoutItemCount());
  EXPECT_EQ(0u, logic->GetHighlightedId());
  EXPECT_EQ(2, CellLog().destroyed - destroyed);  // only the gone ones
  ATL::CComPtr<IOrvixItem> kept;
  mgr->GetItem(kFirstId + 5, &kept, false);
  EXPECT_TRUE(kept);
  EXPECT_EQ((ItemIdVector{kFirstId, kFirstId + 1, kFirstId + 2, kFirstId + 4, kFirstId + 6, kFirstId + 7,
                          kFirstId + 8, kFirstId + 9, kFirstId + 10, kFirstId + 11}),
            CellIds());
  TestLogic noManager;
  EXPECT_FALSE(noManager.RemoveItemIds(Ids(1), false));
}

TEST_F(ItemListCtrlLogicTest, MovingIdsMakesTheCellsTheListDidNotHave) {
  Fill(30);
  ASSERT_EQ(12, CellCount());
  ASSERT_TRUE(logic->MoveItemIds(ItemIdVector{kFirstId + 20, kFirstId + 21}, kFirstId + 2));
  EXPECT_EQ(kFirstId + 20, ListedIds()[2]);
  EXPECT_EQ(kFirstId + 21, ListedIds()[3]);
  EXPECT_EQ(kFirstId + 2, ListedIds()[4]);
  EXPECT_EQ(14, CellCount());
  EXPECT_EQ(kFirstId + 20, IdAt(2));
  EXPECT_EQ(kFirstId + 21, IdAt(3));
  EXPECT_EQ(kFirstId + 2, IdAt(4));
  EXPECT_FALSE(logic->MoveItemIds(ItemIdVector{}, kFirstId));
  TestLogic noList;
  noList.SetItemMgr(mgr.get());
  EXPECT_FALSE(noList.MoveItemIds(Ids(1), 0));
}

TEST_F(ItemListCtrlLogicTest, ANewOrderOfTheSameLengthReordersTheCellsAndHandsOutIcons) {
  Fill(6);
  ItemIdVector reversed = Ids(6);
  std::reverse(reversed.begin(), reversed.end());
  // Another length: nothing.
  ItemIdVector longer = Ids(7);
  EXPECT_FALSE(logic->ResetItemIds(longer));
  EXPECT_FALSE(logic->ResetItemIds(ItemIdVector{}));
  EXPECT_EQ(Ids(6), ListedIds());
  AdvanceAndRun(100);
  ASSERT_FALSE(logic->IsIconTimerRunning());

  ASSERT_TRUE(logic->ResetItemIds(reversed));
  EXPECT_EQ(reversed, ListedIds());
  EXPECT_EQ(reversed, CellIds());
  EXPECT_EQ(0, logic->PendingIconFirst());
  EXPECT_EQ(5, logic->PendingIconLast());
  EXPECT_TRUE(logic->IsIconTimerRunning());

  // With one cell the ids take the order, the cell stays, and it says false.
  logic->Clear(false);
  HoldLazyCreation();
  Fill(3);
  logic->CreateItemsInRange(0, 0);
  ASSERT_EQ(1, CellCount());
  EXPECT_FALSE(logic->ResetItemIds(ItemIdVector{kFirstId + 2, kFirstId + 1, kFirstId}));
  EXPECT_EQ((ItemIdVector{kFirstId + 2, kFirstId + 1, kFirstId}), ListedIds());
  EXPECT_EQ(kFirstId, IdAt(0));
}

TEST_F(ItemListCtrlLogicTest, TheContextMenuDependsOnTheSelectionAndItsFocus) {
  Fill(6);
  struct Case {
    const char* what;
    std::vector<int> selected;
    int focus;
    int itemMenus;
    int selectionMenus;
  };
  const Case cases[] = {
      {"no focus", {1, 2}, -1, 0, 0},
      {"focus alone", {}, 3, 1, 0},
      {"one selected", {3}, 3, 1, 0},
      {"two selected", {1, 3}, 3, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logic->itemMenus = 0;
    logic->selectionMenus = 0;
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    set->SetFocusItem(c.focus >= 0 ? ctrl->Items()[c.focus] : nullptr);
    for (int i : c.selected) set->Select(ctrl->Items()[i]);
    EXPECT_TRUE(logic->OnContextMenu(POINT{5, 5}));
    EXPECT_EQ(c.itemMenus, logic->itemMenus);
    EXPECT_EQ(c.selectionMenus, logic->selectionMenus);
    EXPECT_EQ(c.focus < 0, logic->HasNoFocusItem());
  }
  TestLogic alone;
  EXPECT_FALSE(alone.OnContextMenu(POINT{5, 5}));
  EXPECT_FALSE(alone.HasNoFocusItem());
  EXPECT_EQ(nullptr, alone.GetSelectSet());
}

TEST_F(ItemListCtrlLogicTest, ARenameGoesToTheApplicationPositionService) {
  ASSERT_TRUE(OXInitAppPos(nullptr, nullptr));
  sim::iconplace::AddApp(kFirstId + 1);
  Fill(3);
  ATL::CComBSTR name(u"Renamed");
  EXPECT_TRUE(logic->OnRename(ctrl->Items()[1], name));
  ATL::CComBSTR stored;
  ASSERT_TRUE(OXGetName(kFirstId + 1, &stored));
  EXPECT_EQ(u"Renamed", Text(stored));
  EXPECT_FALSE(logic->OnRename(ctrl->Items()[2], name));  // the service does not know it
  EXPECT_FALSE(logic->OnRename(nullptr, name));
  EXPECT_FALSE(logic->OnRename(ctrl->Items()[1], nullptr));
  (void)OXUnInitAppPos();
}

TEST_F(ItemListCtrlLogicTest, RefreshAndClear) {
  Fill(6);
  mgr->newIds = {kFirstId + 2};
  ASSERT_TRUE(logic->RefreshItems(ItemIdVector{kFirstId + 2, kFirstId + 3, kFirstId + 99}));
  EXPECT_EQ(std::vector<UINT32>{1}, Cell(2)->highlightCalls);
  EXPECT_EQ(std::vector<UINT32>{0}, Cell(3)->highlightCalls);
  EXPECT_EQ(TestItemMgr::IconOf(kFirstId + 3), Cell(3)->iconPath);
  EXPECT_EQ(u"item " + U16(kFirstId + 3), Cell(3)->caption);
  EXPECT_FALSE(logic->RefreshItems(ItemIdVector{}));

  mgr->gone = {kFirstId};
  const int destroyed = CellLog().destroyed;
  logic->Clear(true);
  EXPECT_EQ(0, logic->GetIdCount());
  EXPECT_EQ(0, CellCount());
  EXPECT_EQ(0, list->GetLayoutItemCount());
  EXPECT_EQ(1, CellLog().destroyed - destroyed);
  RECT untouched{1, 2, 3, 4};
  logic->GetItemRect(kFirstId, &untouched);
  EXPECT_EQ(1, untouched.left);
}

}  // namespace
}  // namespace pandrel::test
