// The item list's cells and layout: lazy creation up to the last visible
// index, adding, removing, moving and reordering cells, the visible range,
// and the cells' lives, which belong to the item manager.
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "core/ComModule.h"
#include "core/RegistryDump.h"
#include "winapi/clock_sim.h"

namespace pandrel::test {
namespace {

class ItemListCtrlTest : public ListFixture {
 protected:
  // A cell of the manager for an id the strategy does not list.
  ATL::CComPtr<IOrvixItem> Stranger(UINT32 id) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr->GetItem(id, &cell, true);
    EXPECT_TRUE(cell);
    return cell;
  }
  static ATL::CComPtr<ILXElement> ParentOf(IOrvixItem* cell) {
    ATL::CComPtr<ILXElement> parent;
    (void)cell->GetParentElement(&parent);
    return parent;
  }
  static POINT Slot(int index) {
    return POINT{(index % kColumns) * kColumnPitch, (index / kColumns) * kRowPitch};
  }
  void ExpectArranged() {
    for (int i = 0; i < CellCount(); ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      EXPECT_EQ(Slot(i).x, Position(i).x);
      EXPECT_EQ(Slot(i).y, Position(i).y);
      ATL::CComPtr<ILXElement> parent;
      EXPECT_EQ(S_OK, Cell(i)->GetParentElement(&parent));
      EXPECT_TRUE(parent.IsEqualObject(list));
    }
  }
};

TEST_F(ItemListCtrlTest, CellsAreMadeOnlyUpToTheLastVisibleIndexAsTheViewScrolls) {
  Fill(30);
  EXPECT_EQ(30, list->GetLayoutItemCount());
  EXPECT_EQ(kColumns, list->GetColumnCount());
  EXPECT_EQ(5, list->GetRowCount());
  SIZE size{};
  ASSERT_EQ(S_OK, list->GetSize(&size));
  EXPECT_EQ(kViewWidth, size.cx);
  EXPECT_EQ(5 * kRowPitch - 46, size.cy);
  struct Step {
    LONG offset;
    int cells;
  };
  // Rows shown: 0-1, 1-2, 1-3 (the view ends 4 pixels into row 3), then the end.
  const Step steps[] = {{0, 12}, {126, 18}, {130, 24}, {126, 24}, {1000, 30}};
  for (const Step& step : steps) {
    SCOPED_TRACE("offset " + std::to_string(step.offset));
    (void)scroll->ScrollTo(0, step.offset);
    EXPECT_EQ(step.cells, CellCount());
  }
  EXPECT_EQ(332, Offset());
  ExpectArranged();
  for (int i = 0; i < CellCount(); ++i) EXPECT_EQ(kFirstId + static_cast<UINT32>(i), IdAt(i));
}

// Only an insertion inside the list slides, and then only the cells behind
// the inserted ones; the others jump to their places.
TEST_F(ItemListCtrlTest, AddItemAppendsOrInsertsAndOnlyAnInsertionSlidesTheCellsBehind) {
  struct Case {
    const char* what;
    int index;
    std::vector<UINT32> order;  // ids by display index (offsets from kFirstId)
    int slidFrom;               // the first index that slid, -1 for none
  };
  const Case cases[] = {
      {"-1 appends", -1, {0, 1, 2, 3, 4, 5, 100, 101}, -1},
      {"n appends", 6, {0, 1, 2, 3, 4, 5, 100, 101}, -1},
      {"past the end appends", 40, {0, 1, 2, 3, 4, 5, 100, 101}, -1},
      {"inside inserts", 2, {0, 1, 100, 101, 2, 3, 4, 5}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logic->Clear(false);
    Fill(6);
    ASSERT_EQ(6, CellCount());
    for (int i = 0; i < 6; ++i) Cell(i)->moves.clear();
    ATL::CComPtr<IOrvixItem> a = Stranger(kFirstId + 100);
    ATL::CComPtr<IOrvixItem> b = Stranger(kFirstId + 101);
    OrvixItemVector added{a, nullptr, b};
    list->AddItem(&added, c.index);
    EXPECT_EQ(6, list->GetLayoutItemCount());  // the strategy sets the count
    ASSERT_EQ(8, CellCount());
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE("index " + std::to_string(i));
      EXPECT_EQ(kFirstId + c.order[i], IdAt(i));
      EXPECT_EQ(Slot(i).x, Position(i).x);
      EXPECT_EQ(Slot(i).y, Position(i).y);
      const bool slid = !Cell(i)->moves.empty();
      EXPECT_EQ(c.slidFrom >= 0 && i >= c.slidFrom, slid);
    }
    list->RemoveItemCtrl(a, false);
    list->RemoveItemCtrl(b, false);
  }
}

TEST_F(ItemListCtrlTest, ACellAddedTwiceIsLoggedAndKeptOnce) {
  Fill(6);
  ATL::CComPtr<IOrvixItem> again(ctrl->Items()[3]);
  OrvixItemVector added{again};
  list->AddItem(&added, 0);
  EXPECT_EQ(6, CellCount());
  EXPECT_EQ(3, list->GetItemIndex(again));
  EXPECT_EQ(1u, LogCount(u"appscreen",
                         u"AddItem: add items which have already been exist! current state is not dragdrop"));
}

// Cells that the list does not hold do not stop the others from closing up.
TEST_F(ItemListCtrlTest, RemoveItemsClosesUpFromTheLowestCellItHolds) {
  Fill(12);
  ATL::CComPtr<IOrvixItem> stranger = Stranger(kFirstId + 500);
  ATL::CComPtr<IOrvixItem> third(ctrl->Items()[3]);
  ATL::CComPtr<IOrvixItem> eighth(ctrl->Items()[8]);
  OrvixItemVector removed{stranger, eighth, third};
  list->RemoveItems(&removed);
  ASSERT_EQ(10, CellCount());
  EXPECT_EQ(kFirstId + 4, IdAt(3));
  EXPECT_EQ(kFirstId + 10, IdAt(8));
  ExpectArranged();
  EXPECT_EQ(9, list->GetLayoutItemCount());  // lowered by the cells given
  EXPECT_FALSE(ParentOf(third));
}

// A cell the list let go of is no longer its business: destroying it later
// changes nothing of the list's count.
TEST_F(ItemListCtrlTest, CellsRemovedByRemoveAllItemsNoLongerCountWhenDestroyedLater) {
  Fill(30);
  ASSERT_EQ(12, CellCount());
  ATL::CComPtr<IOrvixItem> gone(ctrl->Items()[2]);
  list->RemoveAllItems(false);
  EXPECT_EQ(0, CellCount());
  EXPECT_EQ(30, list->GetLayoutItemCount());
  (void)gone->Destroy();
  EXPECT_EQ(30, list->GetLayoutItemCount());

  // A held cell destroyed elsewhere leaves the list, which closes up.
  logic->Clear(false);
  Fill(30, kFirstId + 1000);
  ATL::CComPtr<IOrvixItem> held(ctrl->Items()[4]);
  (void)held->Destroy();
  EXPECT_EQ(29, list->GetLayoutItemCount());
  EXPECT_EQ(-1, list->GetItemIndex(held));
  EXPECT_EQ(kFirstId + 1005, IdAt(4));
  ExpectArranged();

  list->RemoveAllItems(true);
  EXPECT_EQ(0, list->GetLayoutItemCount());
}

TEST_F(ItemListCtrlTest, AMoveBeyondTheCreatedCellsLoadsThemByScrollingThere) {
  Fill(30);
  ASSERT_EQ(12, CellCount());
  ASSERT_TRUE(logic->MoveItemIds(ItemIdVector{kFirstId}, kFirstId + 25));
  // The moved cell left the vector; the list scrolls to where it goes.
  EXPECT_EQ(11, CellCount());
  EXPECT_EQ(kFirstId + 1, IdAt(0));
  BOOL enabled = TRUE;
  ASSERT_EQ(S_OK, list->GetEnabled(&enabled));
  EXPECT_FALSE(enabled);
  AdvanceAndRun(1000);
  ASSERT_EQ(S_OK, list->GetEnabled(&enabled));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(332, Offset());
  // The next paint of the list makes the cells that came into view.
  Paint();
  ASSERT_GE(CellCount(), 25);
  EXPECT_EQ(kFirstId, IdAt(24));
  EXPECT_EQ(kFirstId + 25, IdAt(25));
  ExpectArranged();
}

TEST_F(ItemListCtrlTest, ResetItemOrderNeedsAsManyCellsAsTheListHolds) {
  Fill(6);
  OrvixItemVector fewer(ctrl->Items().begin(), ctrl->Items().begin() + 5);
  std::reverse(fewer.begin(), fewer.end());
  list->ResetItemOrder(&fewer);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kFirstId + static_cast<UINT32>(i), IdAt(i));
  OrvixItemVector reversed = ctrl->Items();
  std::reverse(reversed.begin(), reversed.end());
  list->ResetItemOrder(&reversed);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kFirstId + static_cast<UINT32>(5 - i), IdAt(i));
  ExpectArranged();
}

// The animated scroll disables the list; what is added meanwhile is placed
// in one pass, without sliding, when the list is enabled again (1110).
TEST_F(ItemListCtrlTest, AListDisabledDuringAnAnimatedScrollArrangesAtOnceWhenEnabled) {
  Fill(30);
  list->ScrollToItem(20);
  ATL::CComPtr<IOrvixItem> late = Stranger(kFirstId + 300);
  OrvixItemVector added{late};
  list->AddItem(&added, 1);
  EXPECT_EQ(1, list->GetItemIndex(late));
  EXPECT_FALSE(ParentOf(late));  // not placed while disabled
  for (int i = 0; i < CellCount(); ++i) Cell(i)->moves.clear();
  AdvanceAndRun(1000);
  BOOL enabled = FALSE;
  ASSERT_EQ(S_OK, list->GetEnabled(&enabled));
  EXPECT_TRUE(enabled);
  ExpectArranged();
  for (int i = 0; i < CellCount(); ++i) EXPECT_TRUE(Cell(i)->moves.empty()) << i;
}

TEST_F(ItemListCtrlTest, TheVisibleSpanOfRowsTwoAndThreeOfSixColumnsIs11) {
  Fill(36);
  (void)scroll->ScrollTo(0, 2 * kRowPitch);
  int first = -1;
  int last = -1;
  ASSERT_TRUE(ctrl->GetVisibleRange(&first, &last));
  EXPECT_EQ(12, first);
  EXPECT_EQ(23, last);
  EXPECT_EQ(11, list->GetVisibleSpan());
}

TEST_F(ItemListCtrlTest, SelectRangeClampsEachBoundAndDoesNothingOnAnEmptyList) {
  list->SelectRange(-5, 99);
  EXPECT_EQ(0, list->GetSelectSet()->GetCount());
  Fill(10);
  ASSERT_EQ(10, CellCount());
  struct Case {
    int first;
    int last;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {-5, 99, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {7, 99, {7, 8, 9}},
      {-1, 2, {0, 1, 2}},
      {4, 4, {4}},
      {6, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    list->GetSelectSet()->Clear();
    list->SelectRange(c.first, c.last);
    EXPECT_EQ(c.selected, Selected());
  }
}

// A selected focus cell that is purged leaves the selection and the focus
// before it is destroyed: clearing afterwards touches nothing freed.
TEST_F(ItemListCtrlTest, APurgedSelectedFocusCellLeavesTheSelectionAndTheFocus) {
  for (bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "joined" : "alone");
    logic->Clear(false);
    JointSelector selector;
    if (joined) selector.AddItemList(list, -1);
    Fill(12);
    const int destroyedBefore = CellLog().destroyed;
    SelectOnly({2, 3});
    list->GetSelectSet()->SetFocusItem(ctrl->Items()[3]);
    const UINT32 id = IdAt(3);
    mgr->gone.insert(id);
    ASSERT_TRUE(logic->RemoveItemIds(ItemIdVector{id}, true));
    EXPECT_EQ(11, CellCount());
    EXPECT_EQ(1, CellLog().destroyed - destroyedBefore);
    EXPECT_EQ(nullptr, list->GetSelectSet()->GetFocusItem());
    EXPECT_EQ(std::vector<int>{2}, InSet());
    list->GetSelectSet()->Clear();
    EXPECT_TRUE(Selected().empty());

    // Destroyed elsewhere, the same.
    SelectOnly({5});
    list->GetSelectSet()->SetFocusItem(ctrl->Items()[5]);
    mgr->gone.insert(IdAt(5));
    mgr->PurgeRemovedItems();
    EXPECT_EQ(nullptr, list->GetSelectSet()->GetFocusItem());
    EXPECT_EQ(0, list->GetSelectSet()->GetCount());
    list->GetSelectSet()->Clear();
    OrvixItemVector all;
    list->GetSelectSet()->GetItems(&all, true, true);
    EXPECT_TRUE(all.empty());
    mgr->gone.clear();
    if (joined) selector.RemoveItemList(list);
  }
}

// The cells are the manager's: a list that goes leaves them alive for the
// next list on the same manager.
TEST_F(ItemListCtrlTest, AListThatIsDestroyedLeavesItsCellsAliveForTheNext) {
  Fill(12);
  std::vector<ATL::CComPtr<IOrvixItem>> cells(ctrl->Items().begin(), ctrl->Items().end());
  logic.reset();
  ASSERT_EQ(S_OK, list->Destroy());
  EXPECT_EQ(0, CellLog().destroyed);
  for (const auto& cell : cells) EXPECT_FALSE(FakeOrvixItem::Of(cell)->destroyed);

  list = NewList(&ctrl);
  ASSERT_EQ(S_OK, list->Create(scroll, 0));
  logic = std::make_unique<TestLogic>();
  list->SetLogic(logic.get());
  logic->SetItemList(list);
  logic->SetItemMgr(mgr.get());
  list->SetScrollContainer(scroll);
  Fill(12);
  ASSERT_EQ(12, CellCount());
  EXPECT_EQ(12, CellLog().created);  // none made again
  for (int i = 0; i < 12; ++i) EXPECT_EQ(cells[i].p, ctrl->Items()[i]);
  ExpectArranged();
}

// The list keeps a plain pointer to its strategy: a strategy that goes
// takes itself out, and a later paint asks nothing of it.
TEST_F(ItemListCtrlTest, AStrategyThatGoesLeavesTheListWithoutOne) {
  Fill(30);
  logic.reset();
  EXPECT_EQ(nullptr, list->GetLogic());
  (void)scroll->ScrollTo(0, 300);
  EXPECT_EQ(12, CellCount());
  // Another list's strategy leaves this list's pointer alone.
  auto other = std::make_unique<TestLogic>();
  auto mine = std::make_unique<TestLogic>();
  list->SetLogic(mine.get());
  other->SetItemList(list);
  other.reset();
  EXPECT_EQ(mine.get(), list->GetLogic());
  list->SetLogic(nullptr);
}

TEST_F(ItemListCtrlTest, TheAppScreensMilestonesAreLoggedOnce) {
  Fill(6);
  EXPECT_EQ(0u, LogCount(u"PerfStand.AppScreen", u"First Time Load App Screen Finish"));
  ItemListCtrl::SetAppScreenEntered(true);
  for (int i = 0; i < 3; ++i) list->ArrangeItems(0, 5, false, -1);
  EXPECT_EQ(1u, LogCount(u"PerfStand.AppScreen", u"First Time Load App Screen Finish"));
  ItemListCtrl::SetCategoryRun(true);
  for (int i = 0; i < 4; ++i) list->ArrangeItems(0, 5, false, -1);
  EXPECT_EQ(0u, LogCount(u"PerfStand.AppScreen", u"First Run App Classsify Finish"));
  for (int i = 0; i < 5; ++i) list->ArrangeItems(0, 5, false, -1);
  EXPECT_EQ(1u, LogCount(u"PerfStand.AppScreen", u"First Run App Classsify Finish"));
  ItemListCtrl::SetCategoryRun(true);
  for (int i = 0; i < 6; ++i) list->ArrangeItems(0, 5, false, -1);
  EXPECT_EQ(1u, LogCount(u"PerfStand.AppScreen", u"First Run App Classsify Finish"));
}

TEST_F(ItemListCtrlTest, GridSettingsAndCellQueries) {
  Fill(10);
  RECT slot{};
  list->GetItemRect(7, &slot);
  EXPECT_EQ(kColumnPitch, slot.left);
  EXPECT_EQ(kRowPitch, slot.top);
  EXPECT_EQ(kColumnPitch + 76, slot.right);
  RECT untouched{1, 2, 3, 4};
  list->GetItemRect(11, &untouched);
  EXPECT_EQ(1, untouched.left);
  ATL::CComPtr<IOrvixItem> prev;
  list->GetPrevItem(ctrl->Items()[3], &prev);
  EXPECT_EQ(ctrl->Items()[2], prev.p);
  prev.Release();
  list->GetPrevItem(nullptr, &prev);
  EXPECT_EQ(ctrl->Items()[9], prev.p);
  prev.Release();
  list->GetPrevItem(ctrl->Items()[0], &prev);
  EXPECT_FALSE(prev);
  ATL::CComPtr<IOrvixItem> at;
  list->GetItemAt(-1, &at);
  EXPECT_FALSE(at);
  list->GetItemAt(4, &at);
  EXPECT_EQ(ctrl->Items()[4], at.p);

  RECT margins{10, 20, 30, 40};
  list->SetMargins(&margins);
  RECT read{};
  ASSERT_EQ(S_OK, list->GetMargins(&read));
  EXPECT_EQ((std::vector<LONG>{10, 20, 30, 40}), (std::vector<LONG>{read.left, read.top, read.right, read.bottom}));
  EXPECT_EQ(E_FAIL, list->GetMargins(nullptr));
  EXPECT_EQ(10, Position(0).x);
  EXPECT_EQ(20, Position(0).y);
  SIZE spacing{50, 10};
  list->EnableFixedSpacing(0);
  list->SetSpacing(&spacing);
  SIZE used{};
  list->GetSpacing(&used);
  EXPECT_EQ(50, used.cx);
  EXPECT_EQ(10, used.cy);
  EXPECT_EQ(10 + 126, Position(1).x);
  POINT none{-1, -1};
  EXPECT_EQ(-1, list->HitTest(&none));
  EXPECT_EQ(0, list->HitTest(nullptr));
}

TEST_F(ItemListCtrlTest, ItIsRegisteredMadeByItsClassIdAndAnswersItsInterfaces) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  const std::set<std::string> all = regdump::ClassesRoot();
  WCHAR text[64] = {};
  ASSERT_GT(StringFromGUID2(CLSID_ItemListCtrl, text, 64), 0);
  const std::string clsid = regdump::Utf8(text);
  ASSERT_GT(StringFromGUID2(ComModule::kTypeLibId, text, 64), 0);
  const std::string typeLib = regdump::Utf8(text);
  ASSERT_GT(StringFromGUID2(ComModule::kAppId, text, 64), 0);
  const std::string appId = regdump::Utf8(text);
  EXPECT_EQ(regdump::ExpectedLines("ItemListCtrl", clsid, "C:\\Orvix\\1.0.0\\bin\\libpandrel.so", typeLib, appId),
            regdump::LinesOf(all, "ItemListCtrl", clsid));
  EXPECT_TRUE(all.count("ItemListCtrl.ItemListCtrl.1|@=ItemListCtrl Object"));

  ATL::CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_ItemListCtrl, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)));
  const DWORD cookie = sim::com::RegisterClassObject(CLSID_ItemListCtrl, factory);
  ASSERT_NE(0u, cookie);
  ATL::CComPtr<IItemListCtrl> made;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(CLSID_ItemListCtrl, __uuidof(IItemListCtrl), reinterpret_cast<void**>(&made)));
  for (const IID& iid : {__uuidof(ILXControl), __uuidof(ILXFrame), __uuidof(ILXElement), IID_IDispatch,
                         __uuidof(ILXMessageSupporter), __uuidof(ILXMessageHandler), __uuidof(ILXEventSupporter),
                         __uuidof(ILXCalcSizeSupporter), __uuidof(IProvideClassInfo)}) {
    ATL::CComPtr<IUnknown> face;
    EXPECT_EQ(S_OK, made->QueryInterface(iid, reinterpret_cast<void**>(&face)));
  }
  // Its size calculation answers its size; created without a parent it fails.
  EXPECT_EQ(E_FAIL, made->Create(nullptr, 0));
  ATL::CComQIPtr<ILXCalcSizeSupporter> calc(list);
  SIZE wanted{};
  ASSERT_EQ(S_OK, calc->CalcSize(1, 1, &wanted));
  EXPECT_EQ(kViewWidth, wanted.cx);
  (void)made->Destroy();
  sim::com::RevokeClassObject(cookie);
}

}  // namespace
}  // namespace pandrel::test
