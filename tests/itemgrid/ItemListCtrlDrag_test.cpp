// Cells dragged within, out of and between item lists with the framework's
// drag engine and injected input: the dimmed cells, the insert mark, the
// target the strategy is given, the end, the drag record that drop targets
// accept only while it is the live record of the current drag, and files
// another program drops, which no strategy hears of.
#include <gtest/gtest.h>

#include <functional>

#include "ListTestSupport.h"
#include "itemgrid/DragDropManager.h"
#include "winapi/input.h"
#include "winapi/ole.h"
#include "winapi/ole_sim.h"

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
    UseStrategy(list, drag.get(), mgr.get(), 10);
  }
  void TearDown() override {
    list->SetLogic(logic.get());
    drag.reset();
    ListFixture::TearDown();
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
  ASSERT_TRUE(sim::uikit::MouseMove(Between(ctrl, 2)));
  EXPECT_EQ(3, ctrl->GetInsertPos());
  EXPECT_EQ(p2.x - 20, Position(2).x);
  EXPECT_EQ(p3.x + 20, Position(3).x);
  ASSERT_TRUE(sim::uikit::MouseMove(Between(ctrl, 4)));
  EXPECT_EQ(p2.x, Position(2).x);
  EXPECT_EQ(p3.x, Position(3).x);
  EXPECT_EQ(p4.x - 20, Position(4).x);
  EXPECT_EQ(p5.x + 20, Position(5).x);
  ASSERT_FALSE(drag->overs.empty());
  EXPECT_EQ(list->GetSelectSet(), drag->overs.back().source);
  EXPECT_EQ(ctrl->Items()[5], drag->overs.back().target);
  ASSERT_TRUE(sim::uikit::LeftUp(Between(ctrl, 4)));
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
    const POINT at = row.behindLast ? POINT{last.x + 100, last.y} : Between(ctrl, 2);
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    (void)sim::uikit::LeftUp(at);
    ASSERT_EQ(1u, drag->drops.size());
    EXPECT_EQ(row.target < 0 ? nullptr : ctrl->Items()[row.target], drag->drops[0].target);
  }
}

TEST_F(ItemListCtrlDragTest, ARefusedDropStillEndsThePicture) {
  drag->allowDrop = false;
  BeginDragOf({0}, 0);
  ASSERT_TRUE(sim::uikit::MouseMove(Between(ctrl, 4)));
  EXPECT_EQ(-1, ctrl->GetInsertPos());
  ASSERT_TRUE(sim::uikit::LeftUp(Between(ctrl, 4)));
  EXPECT_TRUE(drag->drops.empty());
  EXPECT_FALSE(DragDropManager::InstanceIfCreated()->Window());
  EXPECT_FALSE(DragDropManager::HookInstalled());
}

// A cell that keeps its drag end to itself (its handling of 602 ends the
// bubbling, as it does in a list it was dropped into): the source hears the
// end on its focus cell and ends its drag, once.
class DragEndKeeper {
 public:
  DragEndKeeper() { m_listener.SetMethods(&DragEndKeeper::Before); }
  ILXMessageListener* Listener() const { return m_listener; }

 private:
  HRESULT Before(ILXElement*, LXMessage* m, BOOL* handled, LXWORD*, LXWORD, LXWORD) {
    if (m->Id() == LXM_DRAGEND && handled != nullptr) *handled = TRUE;
    return S_OK;
  }
  CLXMessageListenerPtr<DragEndKeeper> m_listener{this};
};

TEST_F(ItemListCtrlDragTest, TheSourceHearsTheDragEndOnItsFocusCell) {
  DragEndKeeper keeper;
  ATL::CComPtr<IOrvixItem> focus(ctrl->Items()[0]);
  ATL::CComPtr<IOrvixItem> other(ctrl->Items()[1]);
  ATL::CComQIPtr<ILXMessageSupporter> supporter(focus);
  ASSERT_TRUE(supporter);
  ASSERT_EQ(S_OK, supporter->AttachMessageListener(keeper.Listener()));
  BeginDragOf({0, 1}, 0);
  ASSERT_TRUE(sim::uikit::LeftUp(Between(ctrl, 3)));
  EXPECT_EQ(1u, drag->ends.size());
  EXPECT_EQ(0u, FakeOrvixItem::Of(focus)->dimmed);
  EXPECT_EQ(0u, FakeOrvixItem::Of(other)->dimmed);
  EXPECT_TRUE(InSet().empty());
  EXPECT_EQ(nullptr, ItemListCtrl::LiveDragData());
  EXPECT_FALSE(DragDropManager::InstanceIfCreated()->m_bDragging);
  // The watch went with the drag: another end on the cell ends nothing more.
  EXPECT_TRUE(sim::uikit::RaiseMessage(focus, LXM_DRAGEND));
  EXPECT_EQ(1u, drag->ends.size());
  (void)supporter->RemoveMessageListener(keeper.Listener());
}

// A cell added twice while a drag runs is logged as added during the drag.
TEST_F(ItemListCtrlDragTest, ACellAddedTwiceDuringADragIsLoggedAsSo) {
  BeginDragOf({0}, 0);
  ASSERT_TRUE(DragDropManager::InstanceIfCreated()->m_bDragging);
  OrvixItemVector again{ctrl->Items()[4]};
  list->AddItem(&again, 0);
  EXPECT_EQ(10, CellCount());
  EXPECT_EQ(1u, LogCount(u"appscreen", u"AddItem: add items which have already been exist! current state is dragdrop"));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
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
      (void)Raise(id, row.data, row.size, Between(ctrl, 3), &effect);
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

// ---------------------------------------------------------------------------
// Two lists of the system's cells, A above B in one window.

inline constexpr LONG kSecondViewY = 300;
inline constexpr UINT32 kSecondFirstId = kFirstId + 100;

// What reaches a list element as drop messages, whoever handles them.
class DropRecorder {
 public:
  struct Heard {
    UINT id;
    LXWORD size;
    LXWORD origin;
    LXWORD kind;
    std::vector<std::u16string> files;
  };
  DropRecorder() { m_listener.SetMethods(&DropRecorder::Before); }
  ILXMessageListener* Listener() const { return m_listener; }
  std::vector<Heard> heard;

 private:
  HRESULT Before(ILXElement*, LXMessage* m, BOOL*, LXWORD*, LXWORD, LXWORD) {
    if (m->Id() < LXM_DRAGENTER || m->Id() > LXM_DROP) return S_OK;
    Heard h{m->Id(), m->words[LXDRAG_WORD_SIZE], m->words[LXDRAG_WORD_ORIGIN], 0, {}};
    const auto* block = m->words[LXDRAG_WORD_ORIGIN] == LXDRAG_ORIGIN_OUTSIDE
                            ? reinterpret_cast<const LXOutsideDropData*>(m->words[LXDRAG_WORD_DATA])
                            : nullptr;
    if (block != nullptr) h.kind = block->kind;
    if (block != nullptr && block->kind == LXDROP_DATAOBJECT && m->Id() == LXM_DROP) {
      auto* data = reinterpret_cast<IDataObject*>(block->dataObjectOrCount);
      FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      if (data != nullptr && data->GetData(&format, &medium) == S_OK) {
        auto drop = static_cast<HDROP>(medium.hGlobal);
        WCHAR name[260];
        for (UINT i = 0; i < DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0); ++i) {
          DragQueryFileW(drop, i, name, 260);
          h.files.emplace_back(name);
        }
        ReleaseStgMedium(&medium);
      }
    }
    heard.push_back(std::move(h));
    return S_OK;
  }
  CLXMessageListenerPtr<DropRecorder> m_listener{this};
};

class TwoListDragTest : public ListFixture {
 protected:
  TwoListDragTest() { m_realCells = true; }

  void SetUp() override {
    ListFixture::SetUp();
    a = std::make_unique<DragLogic>();
    UseStrategy(list, a.get(), mgr.get(), 10);
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&scrollB)));
    ASSERT_EQ(S_OK, scrollB->Create(window, 0));
    ASSERT_EQ(S_OK, scrollB->SetRect(RECT{kViewX, kSecondViewY, kViewX + kViewWidth, kSecondViewY + kViewHeight}));
    listB = NewList(&ctrlB);
    ASSERT_EQ(S_OK, listB->Create(scrollB, 0));
    listB->SetScrollContainer(scrollB);
    mgrB = std::make_unique<TestItemMgr>();
    b = std::make_unique<DragLogic>();
    UseStrategy(listB, b.get(), mgrB.get(), 10, kSecondFirstId);
  }
  void TearDown() override {
    (void)sim::uikit::LeftUp(POINT{5, 590});
    if (listB) (void)listB->Destroy();
    listB.Release();
    ctrlB = nullptr;
    b.reset();
    mgrB.reset();
    scrollB.Release();
    list->SetLogic(logic.get());
    a.reset();
    ListFixture::TearDown();
  }
  static LONG AlphaOf(ItemListCtrl* of, int index) {
    LONG alpha = -1;
    EXPECT_EQ(S_OK, of->Items()[index]->GetAlpha(&alpha));
    return alpha;
  }
  static UINT32 DimmedOf(ItemListCtrl* of, int index) {
    UINT32 dimmed = 9;
    EXPECT_EQ(S_OK, of->Items()[index]->get_Dimmed(&dimmed));
    return dimmed;
  }

  std::unique_ptr<DragLogic> a, b;
  ATL::CComPtr<ILXScrollView> scrollB;
  ATL::CComPtr<IItemListCtrl> listB;
  ItemListCtrl* ctrlB = nullptr;
  std::unique_ptr<TestItemMgr> mgrB;
};

TEST_F(TwoListDragTest, ThreeCellsDraggedFromAIntoBReachBsStrategyAndEndClean) {
  const POINT b2 = PositionOf(ctrlB, 2), b3 = PositionOf(ctrlB, 3), b4 = PositionOf(ctrlB, 4),
              b5 = PositionOf(ctrlB, 5);
  const POINT inA = Between(ctrl, 3), inB2 = Between(ctrlB, 2), inB4 = Between(ctrlB, 4);
  BeginDragOf({0, 1, 2}, 1);
  for (int i : {0, 1, 2}) EXPECT_EQ(155, AlphaOf(ctrl, i)) << i;
  EXPECT_EQ(255, AlphaOf(ctrl, 3));
  SelectSet* source = list->GetSelectSet();

  // A's own gap first; moving on into B takes it away and tells A's strategy.
  ASSERT_TRUE(sim::uikit::MouseMove(inA));
  EXPECT_EQ(4, ctrl->GetInsertPos());
  ASSERT_TRUE(sim::uikit::MouseMove(inB2));
  EXPECT_EQ(-1, ctrl->GetInsertPos());
  EXPECT_GE(a->leaves, 1);
  EXPECT_EQ(ctrlB, ItemListCtrl::CurrentDropList());
  EXPECT_TRUE(a->overs.size() >= 1 && a->drops.empty());

  // Between B's third and fourth cells, then its fifth and sixth: the
  // first two go back before the next two part.
  EXPECT_EQ(3, ctrlB->GetInsertPos());
  EXPECT_EQ(b2.x - 20, PositionOf(ctrlB, 2).x);
  EXPECT_EQ(b3.x + 20, PositionOf(ctrlB, 3).x);
  ASSERT_TRUE(sim::uikit::MouseMove(inB4));
  EXPECT_EQ(5, ctrlB->GetInsertPos());
  EXPECT_EQ(b2.x, PositionOf(ctrlB, 2).x);
  EXPECT_EQ(b3.x, PositionOf(ctrlB, 3).x);
  EXPECT_EQ(b4.x - 20, PositionOf(ctrlB, 4).x);
  EXPECT_EQ(b5.x + 20, PositionOf(ctrlB, 5).x);
  ASSERT_FALSE(b->overs.empty());
  EXPECT_EQ(source, b->overs.back().source);
  EXPECT_EQ(ctrlB->Items()[5], b->overs.back().target);
  EXPECT_EQ(0, b->overs.back().mode);

  ASSERT_TRUE(sim::uikit::LeftUp(inB4));
  ASSERT_EQ(1u, b->drops.size());
  EXPECT_EQ(source, b->drops[0].source);
  EXPECT_EQ(ctrlB->Items()[5], b->drops[0].target);
  EXPECT_EQ(0, b->drops[0].mode);
  EXPECT_TRUE(a->drops.empty());
  // The end is the source's: A's strategy hears it, its cells come back
  // and nothing stays selected or marked.
  ASSERT_EQ(1u, a->ends.size());
  EXPECT_EQ(4, a->ends[0].mode);
  EXPECT_TRUE(b->ends.empty());
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(255, AlphaOf(ctrl, i)) << i;
    EXPECT_EQ(0u, DimmedOf(ctrl, i)) << i;
  }
  EXPECT_EQ(0, source->GetCount());
  EXPECT_EQ(-1, ctrlB->GetInsertPos());
  EXPECT_EQ(b4.x, PositionOf(ctrlB, 4).x);
  EXPECT_EQ(b5.x, PositionOf(ctrlB, 5).x);
  EXPECT_EQ(nullptr, ItemListCtrl::LiveDragData());
  EXPECT_EQ(nullptr, ItemListCtrl::CurrentDropList());
  EXPECT_FALSE(DragDropManager::InstanceIfCreated()->m_bDragging);
  EXPECT_FALSE(DragDropManager::InstanceIfCreated()->Window());
  EXPECT_FALSE(DragDropManager::HookInstalled());
}

// Where a drop lands: past the dragged (dimmed) cells, behind the last cell,
// or refused by the strategy, which still ends the picture.
TEST_F(TwoListDragTest, TheDropsTargetOnTheSystemsCells) {
  struct Row {
    const char* name;
    std::initializer_list<int> selected;
    int press;
    bool intoB;
    std::function<POINT()> at;
    bool allow;
    int target;  // in the list dropped on; -1: null; -2: no drop
  };
  const Row rows[] = {
      {"before A's dragged 3 and 4", {3, 4}, 3, false, [this] { return Between(ctrl, 2); }, true,
       5},
      {"behind B's last cell", {0, 1, 2}, 1, true,
       [this] {
         const POINT last = CenterOf(ctrlB, 9);
         return POINT{last.x + 100, last.y};
       },
       true, -1},
      {"B refuses", {0, 1, 2}, 1, true, [this] { return Between(ctrlB, 4); }, false, -2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    a->drops.clear();
    b->drops.clear();
    b->allowDrop = row.allow;
    ItemListCtrl* onto = row.intoB ? ctrlB : ctrl;
    DragLogic* strategy = row.intoB ? b.get() : a.get();
    const POINT at = row.at();
    BeginDragOf(row.selected, row.press);
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    ASSERT_TRUE(sim::uikit::LeftUp(at));
    if (row.target == -2) {
      EXPECT_TRUE(strategy->drops.empty());
    } else {
      ASSERT_EQ(1u, strategy->drops.size());
      EXPECT_EQ(row.target < 0 ? nullptr : onto->Items()[row.target], strategy->drops[0].target);
    }
    EXPECT_FALSE(DragDropManager::InstanceIfCreated()->Window());
    EXPECT_FALSE(DragDropManager::HookInstalled());
    for (int i : row.selected) EXPECT_EQ(255, AlphaOf(ctrl, i)) << i;
  }
}

// Files another program drags onto B reach it in the outside form only:
// its strategy hears nothing, and the drop is refused.
TEST_F(TwoListDragTest, FilesDroppedByAnotherProgramNeverReachTheStrategy) {
  DropRecorder recorder;
  ATL::CComQIPtr<ILXMessageSupporter> supporter(listB);
  ASSERT_TRUE(supporter);
  ASSERT_EQ(S_OK, supporter->AttachMessageListener(recorder.Listener()));
  const DWORD effect =
      sim::winapi::ForeignDragFiles({u"C:\\Users\\me\\a.txt"}, CenterOf(ctrlB, 1), Between(ctrlB, 3));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
  ASSERT_FALSE(recorder.heard.empty());
  EXPECT_EQ(static_cast<UINT>(LXM_DROP), recorder.heard.back().id);
  for (const DropRecorder::Heard& h : recorder.heard) {
    SCOPED_TRACE(h.id);
    EXPECT_EQ(LXDRAG_ORIGIN_OUTSIDE, h.origin);
    EXPECT_EQ(LXDRAG_KIND_OUTSIDE, h.size);
    EXPECT_EQ(LXDROP_DATAOBJECT, h.kind);
  }
  EXPECT_EQ(std::vector<std::u16string>{u"C:\\Users\\me\\a.txt"}, recorder.heard.back().files);
  EXPECT_TRUE(b->overs.empty());
  EXPECT_TRUE(b->drops.empty());
  EXPECT_EQ(nullptr, b->seen);
  EXPECT_EQ(-1, ctrlB->GetInsertPos());
  (void)supporter->RemoveMessageListener(recorder.Listener());
}

}  // namespace
}  // namespace pandrel::test
