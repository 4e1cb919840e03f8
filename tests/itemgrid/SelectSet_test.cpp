// The selection set of one list: cells oldest first, told when their state
// changes, the focus and its copies.
#include "itemgrid/SelectSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeOrvixItem.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

class SelectSetTest : public PlatformFixture {
 protected:
  void SetUp() override {
    // The platform is set up before the first cell is made, and TearDown goes the other way round,
    // so the cells are released while the platform is still there.
    PlatformFixture::SetUp();
    for (int i = 0; i < 4; ++i) {
      ATL::CComObject<FakeOrvixItem>* cell = nullptr;
      // CreateInstance returns an object with a reference count of zero. The smart pointer stored
      // in the vector takes the first reference and so owns the cell.
      ASSERT_EQ(S_OK, ATL::CComObject<FakeOrvixItem>::CreateInstance(&cell));
      cells.emplace_back(cell);
    }
  }
  void TearDown() override {
    cells.clear();
    PlatformFixture::TearDown();
  }
  IOrvixItem* C(int i) { return cells[i]; }
  FakeOrvixItem* F(int i) { return FakeOrvixItem::Of(cells[i]); }
  std::vector<IOrvixItem*> Items(const SelectSet& set, bool includeFocus) {
    // The list starts with an unrelated cell, so each comparison also proves that GetItems empties
    // it before filling.
    OrvixItemVector out{C(3)};  // emptied first
    set.GetItems(&out, includeFocus, true);
    return out;
  }

  std::vector<ATL::CComPtr<IOrvixItem>> cells;
};

TEST_F(SelectSetTest, ACellIsSelectedOnceAndToldOnce) {
  SelectSet set;
  set.Select(C(0));
  set.Select(C(0));
  set.Select(nullptr);
  EXPECT_EQ(1, set.GetCount());
  EXPECT_EQ(1, F(0)->selectedCalls);
  EXPECT_EQ(1u, F(0)->selected);
  EXPECT_TRUE(set.Contains(C(0)));
  EXPECT_FALSE(set.Contains(nullptr));
  // Removing tells the cell even when it was not in.
  set.Remove(C(1));
  EXPECT_EQ(1, F(1)->selectedCalls);
  EXPECT_EQ(0u, F(1)->selected);
  set.Remove(C(0));
  EXPECT_EQ(0, set.GetCount());
  EXPECT_EQ(0u, F(0)->selected);
  set.Remove(nullptr);
}

TEST_F(SelectSetTest, ANewFocusTellsAnOldOneOutsideTheSetThatItIsNotSelected) {
  SelectSet set;
  set.SetFocusItem(C(0));
  EXPECT_EQ(C(0), set.GetFocusItem());
  EXPECT_EQ(0, F(0)->selectedCalls);  // focusing selects nothing
  // Moving the focus tells the old cell it isn't selected even though it never was: its call count
  // goes from 0 to 1 with the state 0.
  set.SetFocusItem(C(1));
  EXPECT_EQ(1, F(0)->selectedCalls);
  EXPECT_EQ(0u, F(0)->selected);
  set.Select(C(1));
  set.SetFocusItem(C(2));
  EXPECT_EQ(1u, F(1)->selected);  // in the set: stays selected
  EXPECT_EQ(1, F(1)->selectedCalls);
  // Setting the same focus again tells the cell nothing.
  set.SetFocusItem(C(2));
  EXPECT_EQ(0, F(2)->selectedCalls);
  EXPECT_FALSE(set.HasSelectionElsewhere());
}

TEST_F(SelectSetTest, CopiesListTheFocusLastAndOnlyWhenItIsNotSelected) {
  SelectSet set;
  set.Select(C(2));
  set.Select(C(0));
  // The order is that of selection, not of the cells' indices: 2 was selected before 0.
  EXPECT_EQ((std::vector<IOrvixItem*>{C(2), C(0)}), Items(set, true));
  set.SetFocusItem(C(1));
  EXPECT_EQ((std::vector<IOrvixItem*>{C(2), C(0), C(1)}), Items(set, true));
  EXPECT_EQ((std::vector<IOrvixItem*>{C(2), C(0)}), Items(set, false));
  // The focus is now a selected cell, so it appears once, in its own place, and isn't added at the
  // end.
  set.SetFocusItem(C(0));
  EXPECT_EQ((std::vector<IOrvixItem*>{C(2), C(0)}), Items(set, true));
  set.GetItems(nullptr, true, true);
}

TEST_F(SelectSetTest, ClearingKeepsTheFocusAndACellThatLeavesIsForgotten) {
  SelectSet set;
  set.Select(C(0));
  set.Select(C(1));
  set.SetFocusItem(C(1));
  set.Clear();
  EXPECT_EQ(0, set.GetCount());
  EXPECT_EQ(0u, F(0)->selected);
  EXPECT_EQ(C(1), set.GetFocusItem());
  set.Select(C(2));
  // Cell 1 was unselected by Clear and is only the focus here, so forgetting it must drop the
  // focus pointer.
  set.Forget(C(1));
  EXPECT_EQ(nullptr, set.GetFocusItem());
  set.Forget(C(2));
  EXPECT_EQ(0, set.GetCount());
  EXPECT_EQ(0u, F(2)->selected);
  // A cell not in the set is not told anything.
  const int calls = F(3)->selectedCalls;
  set.Forget(C(3));
  EXPECT_EQ(calls, F(3)->selectedCalls);
}

TEST_F(SelectSetTest, ASetThatGoesUnselectsItsCells) {
  {
    // The inner block ends the set's life while the fixture still holds the cells, so the effect
    // of its destructor can be read.
    SelectSet set;
    set.Select(C(0));
    set.SetFocusItem(C(1));
  }
  EXPECT_EQ(0u, F(0)->selected);
}

}  // namespace
}  // namespace pandrel::test
