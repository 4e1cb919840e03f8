// The item list over the system's own cells: presses and the band select
// them, painting composes their icons, and cells that go (purged, or with
// their manager) leave nothing behind in the selection, under the sanitizer.
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "itemgrid/OrvixItem.h"

namespace pandrel::test {
namespace {

class ItemListCtrlCellsTest : public ListFixture {
 protected:
  ItemListCtrlCellsTest() { m_realCells = true; }

  IOrvixItem* At(int index) { return ctrl->Items()[index]; }
  std::vector<int> Marked() {
    std::vector<int> out;
    for (int i = 0; i < CellCount(); ++i) {
      UINT32 selected = 0;
      EXPECT_EQ(S_OK, At(i)->get_Selected(&selected));
      if (selected != 0) out.push_back(i);
    }
    return out;
  }
  POINT Center(int index) {
    RECT r{};
    EXPECT_EQ(S_OK, At(index)->GetScreenRect(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(ItemListCtrlCellsTest, ClicksAndTheBandSelectTheSystemsCells) {
  Fill(12);
  ASSERT_EQ(12, CellCount());
  list->SetStyle(7);
  ASSERT_TRUE(sim::uikit::Click(Center(4)));
  EXPECT_EQ(std::vector<int>{4}, Marked());
  EXPECT_EQ(4, FocusIndex());
  AdvanceAndRun(1000);
  ASSERT_TRUE(sim::uikit::DoubleClick(Center(2)));
  EXPECT_EQ(std::vector<int>{0}, logic->commands);
  AdvanceAndRun(1000);
  // A band from the background between the rows over the last four of the
  // second row.
  const POINT from = Background();
  const POINT to{kViewX + 2 * kColumnPitch + 40, kViewY + kRowPitch + 40};
  ASSERT_TRUE(sim::uikit::MouseMove(from));
  ASSERT_TRUE(sim::uikit::LeftDown(from));
  ASSERT_TRUE(sim::uikit::MouseMove(to));
  ASSERT_TRUE(sim::uikit::LeftUp(to));
  EXPECT_EQ((std::vector<int>{8, 9, 10, 11}), Marked());
}

TEST_F(ItemListCtrlCellsTest, PaintingComposesTheIconsOfTheCellsShown) {
  Fill(30);
  AdvanceAndRun(200);  // the icon paths
  Paint();
  for (int i = 0; i < CellCount(); ++i) {
    SCOPED_TRACE(i);
    HTEXTURE texture = nullptr;
    EXPECT_EQ(S_OK, At(i)->GetIconTexture(&texture));
    EXPECT_NE(nullptr, texture);
  }
  ATL::CComBSTR path;
  ASSERT_EQ(S_OK, At(3)->get_IconPath(&path));
  EXPECT_EQ(TestItemMgr::IconOf(kFirstId + 3), Text(path));
}

// A selected focus cell that is purged is destroyed and freed by its
// manager; the selection and the focus let go of it first, so clearing
// afterwards touches nothing freed.
TEST_F(ItemListCtrlCellsTest, APurgedSelectedFocusCellIsForgottenBeforeItIsFreed) {
  Fill(12);
  SelectSet* set = list->GetSelectSet();
  set->Select(At(2));
  set->Select(At(3));
  set->SetFocusItem(At(3));
  const UINT32 id = kFirstId + 3;
  mgr->gone.insert(id);
  ASSERT_TRUE(logic->RemoveItemIds(ItemIdVector{id}, true));
  ATL::CComPtr<IOrvixItem> stillThere;
  mgr->GetItem(id, &stillThere, false);
  EXPECT_FALSE(stillThere);
  EXPECT_EQ(nullptr, set->GetFocusItem());
  set->Clear();
  OrvixItemVector all;
  set->GetItems(&all, true, true);
  EXPECT_TRUE(all.empty());
  EXPECT_TRUE(Marked().empty());
}

// The manager goes first: every cell it destroys leaves the list, its
// selection and its focus.
TEST_F(ItemListCtrlCellsTest, CellsDestroyedWithTheirManagerLeaveTheList) {
  Fill(12);
  SelectSet* set = list->GetSelectSet();
  set->Select(At(1));
  set->SetFocusItem(At(5));
  logic->SetItemMgr(nullptr);
  mgr.reset();
  EXPECT_EQ(0, list->GetItemCount());
  EXPECT_EQ(0, list->GetLayoutItemCount());
  EXPECT_EQ(nullptr, set->GetFocusItem());
  EXPECT_EQ(0, set->GetCount());
  set->Clear();
  (void)scroll->ScrollTo(0, 100);
  Paint();
}

}  // namespace
}  // namespace pandrel::test
