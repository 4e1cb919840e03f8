// Cells dragged within and out of an item list with the framework's drag
// engine and injected input: the dimmed cells, the insert mark, the target
// the strategy is given, the end, and the drag record that drop targets
// accept only while it is the live record of the current drag.
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "itemgrid/DragDropManager.h"
#include "winapi/ole.h"

namespace pandrel::test {
namespace {

class DragLogic : public TestLogic {
 public:
  bool OnDragOver(SelectSet* source, IOrvixItem* target, int intoCell) override {
    overs.push_back(Call{source, target, intoCell});
    return true;
  }
  bool OnDrop(SelectSet* source, IOrvixItem* target, int intoCell) override {
    drops.push_back(Call{source, target, intoCell});
    return true;
  }
  bool OnDragLeave() override {
    ++leaves;
    return true;
  }
  bool OnDragEnd(SelectSet* source, int, int mode) override {
    ends.push_back(Call{source, nullptr, mode});
    return true;
  }
  bool CanDropAt(ItemDragData* data) override {
    seen = data;
    return allowDrop;
  }
  struct Call {
    SelectSet* source;
    IOrvixItem* target;
    int mode;
  };
  std::vector<Call> overs, drops, ends;
  int leaves = 0;
  bool allowDrop = true;
  ItemDragData* seen = nullptr;
};

class ItemListCtrlDragTest : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    drag = std::make_unique<DragLogic>();
    list->SetLogic(drag.get());
    drag->SetItemList(list);
    drag->SetItemMgr(mgr.get());
    ASSERT_TRUE(drag->InsertItemIds(Ids(10), 0, false));
    ASSERT_EQ(10, CellCount());
    list->SetStyle(7);
  }
  void TearDown() override {
    list->SetLogic(logic.get());
    drag.reset();
    ListFixture::TearDown();
  }
  // Presses cell `from` with cells selected, and moves past the drag distance.
  void BeginDragOf(std::initializer_list<int> selected, int from) {
    SelectOnly(selected);
    const POINT at = CellCenter(from);
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    ASSERT_TRUE(sim::uikit::LeftDown(at, MK_CONTROL));
    SelectOnly(selected);
    list->GetSelectSet()->SetFocusItem(ctrl->Items()[from]);
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 10, at.y + 10}));
  }
  // Between cells i and i + 1 of the first row.
  POINT Between(int i) {
    const POINT a = CellCenter(i);
    const POINT b = CellCenter(i + 1);
    return POINT{(a.x + b.x) / 2, a.y};
  }
  LXWORD Raise(UINT id, LXWORD data, LXWORD size, POINT at, DWORD* effect) {
    LXMessage m{};
    m.words[0] = id;
    m.words[4] = m.words[6] = at.x;
    m.words[5] = m.words[7] = at.y;
    m.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(effect);
    m.words[LXDRAG_WORD_SIZE] = size;
    m.words[LXDRAG_WORD_DATA] = data;
    BOOL handled = FALSE;
    LXWORD result = 0;
    return ctrl->HandleMessage(ctrl->ThisElement(), &m, &handled, &result, 0);
  }

  std::unique_ptr<DragLogic> drag;
};

TEST_F(ItemListCtrlDragTest, ThreeCellsDimMarkTheGapAndEndUndimmedAndUnselected) {
  const POINT p2 = Position(2), p3 = Position(3), p4 = Position(4), p5 = Position(5);
  BeginDragOf({0, 1, 2}, 1);
  for (int i : {0, 1, 2}) EXPECT_EQ(1u, Cell(i)->dimmed) << i;
  EXPECT_EQ(0u, Cell(3)->dimmed);
  ASSERT_NE(nullptr, ItemListCtrl::LiveDragData());
  EXPECT_EQ(list->GetSelectSet(), ItemListCtrl::LiveDragData()->source);
  EXPECT_EQ(drag.get(), ItemListCtrl::LiveDragData()->sourceLogic);
  DragDropManager* picture = DragDropManager::InstanceIfCreated();
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(3u, picture->Count());
  // Between cells 2 and 3, then 4 and 5: 2 and 3 go back first.
  ASSERT_TRUE(sim::uikit::MouseMove(Between(2)));
  EXPECT_EQ(3, ctrl->GetInsertPos());
  EXPECT_EQ(p2.x - 20, Position(2).x);
  EXPECT_EQ(p3.x + 20, Position(3).x);
  ASSERT_TRUE(sim::uikit::MouseMove(Between(4)));
  EXPECT_EQ(p2.x, Position(2).x);
  EXPECT_EQ(p3.x, Position(3).x);
  EXPECT_EQ(p4.x - 20, Position(4).x);
  EXPECT_EQ(p5.x + 20, Position(5).x);
  ASSERT_FALSE(drag->overs.empty());
  EXPECT_EQ(list->GetSelectSet(), drag->overs.back().source);
  EXPECT_EQ(ctrl->Items()[5], drag->overs.back().target);
  ASSERT_TRUE(sim::uikit::LeftUp(Between(4)));
  ASSERT_EQ(1u, drag->drops.size());
  EXPECT_EQ(ctrl->Items()[5], drag->drops[0].target);
  EXPECT_EQ(0, drag->drops[0].mode);
  ASSERT_EQ(1u, drag->ends.size());
  EXPECT_EQ(4, drag->ends[0].mode);
  for (int i : {0, 1, 2}) EXPECT_EQ(0u, Cell(i)->dimmed) << i;
  EXPECT_TRUE(InSet().empty());
  EXPECT_EQ(-1, ctrl->GetInsertPos());
  EXPECT_EQ(p5.x, Position(5).x);
  EXPECT_EQ(p4.x, Position(4).x);
  EXPECT_EQ(nullptr, ItemListCtrl::LiveDragData());
  EXPECT_FALSE(picture->m_bDragging);
  EXPECT_FALSE(DragDropManager::HookInstalled());
}

// A drop into the gap before the dragged cells passes the first cell after
// them that is not dimmed; behind the last cell there is none.
TEST_F(ItemListCtrlDragTest, TheDraggedCellsAreNoTargetAndBehindTheLastThereIsNone) {
  struct Row {
    const char* name;
    std::initializer_list<int> selected;
    int press;
    bool behindLast;  // else between cells 2 and 3
    int target;       // -1: null
  };
  const Row rows[] = {
      {"before the dragged 3 and 4", {3, 4}, 3, false, 5},
      {"behind the last cell", {0}, 0, true, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    drag->drops.clear();
    BeginDragOf(row.selected, row.press);
    const POINT last = CellCenter(9);
    const POINT at = row.behindLast ? POINT{last.x + 100, last.y} : Between(2);
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    (void)sim::uikit::LeftUp(at);
    ASSERT_EQ(1u, drag->drops.size());
    EXPECT_EQ(row.target < 0 ? nullptr : ctrl->Items()[row.target], drag->drops[0].target);
  }
}

TEST_F(ItemListCtrlDragTest, ARefusedDropStillEndsThePicture) {
  drag->allowDrop = false;
  BeginDragOf({0}, 0);
  ASSERT_TRUE(sim::uikit::MouseMove(Between(4)));
  EXPECT_EQ(-1, ctrl->GetInsertPos());
  ASSERT_TRUE(sim::uikit::LeftUp(Between(4)));
  EXPECT_TRUE(drag->drops.empty());
  EXPECT_FALSE(DragDropManager::InstanceIfCreated()->Window());
  EXPECT_FALSE(DragDropManager::HookInstalled());
}

// Blocks of the record's size that are not the live record, and outside
// drops, never reach the strategy.
TEST_F(ItemListCtrlDragTest, AForgedBlockOfTheRightSizeIsRefused) {
  ItemDragData forged;
  forged.source = list->GetSelectSet();
  forged.sourceLogic = drag.get();
  LXOutsideDropData outside{LXDROP_DATAOBJECT, 0, nullptr};
  struct Row {
    const char* name;
    LXWORD data;
    LXWORD size;
  };
  const Row rows[] = {
      {"forged record", reinterpret_cast<LXWORD>(&forged), static_cast<LXWORD>(sizeof(ItemDragData))},
      {"24 bytes", reinterpret_cast<LXWORD>(&forged), 24},
      {"outside drop form", reinterpret_cast<LXWORD>(&outside), LXDRAG_KIND_OUTSIDE},
      {"nothing", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (UINT id : {LXM_DRAGENTER, LXM_DRAGOVER, LXM_DROP}) {
      DWORD effect = 0xFF;
      (void)Raise(id, row.data, row.size, Between(3), &effect);
      EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect) << id;
    }
  }
  EXPECT_TRUE(drag->overs.empty());
  EXPECT_TRUE(drag->drops.empty());
  EXPECT_EQ(nullptr, drag->seen);
}

// The source list goes while its drag runs: its record is withdrawn, the
// picture ends, and a later drop with the old record is refused.
TEST_F(ItemListCtrlDragTest, ASourceDestroyedDuringADragWithdrawsItsRecord) {
  BeginDragOf({0, 1}, 0);
  ItemDragData* record = ItemListCtrl::LiveDragData();
  ASSERT_NE(nullptr, record);
  const LXWORD old = reinterpret_cast<LXWORD>(record);
  ATL::CComPtr<IItemListCtrl> other = NewList();
  ASSERT_EQ(S_OK, other->Create(window, 0));
  (void)list->Destroy();
  EXPECT_EQ(nullptr, ItemListCtrl::LiveDragData());
  EXPECT_EQ(nullptr, ItemListCtrl::CurrentDropList());
  EXPECT_FALSE(DragDropManager::HookInstalled());
  DWORD effect = 0xFF;
  auto* otherCtrl = static_cast<ItemListCtrl*>(other.p);
  LXMessage m{};
  m.words[0] = LXM_DROP;
  m.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
  m.words[LXDRAG_WORD_SIZE] = sizeof(ItemDragData);
  m.words[LXDRAG_WORD_DATA] = old;
  BOOL handled = FALSE;
  LXWORD result = 0;
  (void)otherCtrl->HandleMessage(otherCtrl->ThisElement(), &m, &handled, &result, 0);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
  (void)sim::uikit::LeftUp(POINT{300, 300});
  (void)other->Destroy();
}

}  // namespace
}  // namespace pandrel::test
