// The joint selector: one selection over four lists in a host frame, its
// focus, the band over the whole host with its report and its scrolling,
// the Shift ranges across lists, and the presses it ignores.
#include "itemgrid/JointSelector.h"

#include <gtest/gtest.h>

#include <array>

#include "ListTestSupport.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/SelectBox.h"
#include "winapi/input.h"

namespace pandrel::test {
namespace {

constexpr int kLists = 4;
constexpr int kCellsPerList = 6;
// The scroll view stands at (10, 10) in the host and shows 300 of the
// content's 400; list i stands at y = 100 i in the content, one row high.
constexpr LONG kScrollX = 10;
constexpr LONG kScrollY = 10;
constexpr LONG kScrollHeight = 300;
const POINT kHostBackground{700, 500};
using Marks = std::array<std::vector<int>, kLists>;

class JointSelectorTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::infohub::SetLoginStatus(2, 10001);
    m_cellClass = std::make_unique<FakeOrvixItemClass>();
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&window)));
    ASSERT_EQ(S_OK, window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, window->SetRect(RECT{0, 0, 800, 700}));
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    host = NewFrame(window, RECT{0, 0, 800, 700});
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&scroll)));
    ASSERT_EQ(S_OK, scroll->Create(host, 0));
    ASSERT_EQ(S_OK, scroll->SetRect(RECT{kScrollX, kScrollY, kScrollX + kViewWidth, kScrollY + kScrollHeight}));
    content = NewFrame(scroll, RECT{0, 0, kViewWidth, 400});
    for (int l = 0; l < kLists; ++l) {
      lists[l] = NewList(&ctrls[l]);
      ASSERT_EQ(S_OK, lists[l]->Create(content, 0));
      ASSERT_EQ(S_OK, lists[l]->SetRect(RECT{0, 100 * l, kViewWidth, 100 * l + 80}));
      lists[l]->SetScrollContainer(scroll);
      OrvixItemVector cells;
      for (int i = 0; i < kCellsPerList; ++i) {
        ATL::CComPtr<IOrvixItem> cell;
        mgr.GetItem(kFirstId + 100 * l + i, &cell, true);
        ASSERT_TRUE(cell);
        cells.push_back(cell);
      }
      lists[l]->SetLayoutItemCount(kCellsPerList, false);
      lists[l]->AddItem(&cells, -1);
      ASSERT_EQ(kCellsPerList, lists[l]->GetItemCount());
    }
    selector = std::make_unique<JointSelector>();
    selector->SetHostFrame(host);
    selector->SetScrollContainer(scroll);
    for (int l = 0; l < kLists; ++l) selector->AddItemList(lists[l], -1);
  }

  void TearDown() override {
    (void)sim::uikit::KeyUp(VK_SHIFT);
    (void)sim::uikit::KeyUp(VK_CONTROL);
    selector.reset();
    for (auto& list : lists) {
      if (list) (void)list->Destroy();
      list.Release();
    }
    (void)window->Destroy();
    window.Release();
    host.Release();
    scroll.Release();
    content.Release();
    m_cellClass.reset();
    PlatformFixture::TearDown();
  }

  static ATL::CComPtr<ILXFrame> NewFrame(ILXElement* parent, RECT rect) {
    ATL::CComPtr<ILXFrame> frame;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)));
    EXPECT_EQ(S_OK, frame->Create(parent, 0));
    EXPECT_EQ(S_OK, frame->SetRect(rect));
    return frame;
  }

  IOrvixItem* CellOf(int l, int i) { return ctrls[l]->Items()[i]; }
  SelectSet* Set(int l) { return lists[l]->GetSelectSet(); }
  POINT Center(int l, int i) {
    RECT r{};
    EXPECT_EQ(S_OK, CellOf(l, i)->GetScreenRect(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Which cells of each list are marked selected.
  Marks Marked() {
    Marks marked;
    for (int l = 0; l < kLists; ++l) {
      for (int i = 0; i < kCellsPerList; ++i) {
        if (FakeOrvixItem::Of(CellOf(l, i))->selected != 0) marked[l].push_back(i);
      }
    }
    return marked;
  }
  void Select(int l, std::initializer_list<int> cells) {
    for (int i : cells) Set(l)->Select(CellOf(l, i));
  }
  void ShiftClick(int l, int i, bool ctrl) {
    (void)sim::uikit::KeyDown(VK_SHIFT);
    if (ctrl) (void)sim::uikit::KeyDown(VK_CONTROL);
    ASSERT_TRUE(sim::uikit::Click(Center(l, i)));
    (void)sim::uikit::KeyUp(VK_CONTROL);
    (void)sim::uikit::KeyUp(VK_SHIFT);
  }
  void Drag(POINT from, std::initializer_list<POINT> through) {
    ASSERT_TRUE(sim::uikit::MouseMove(from));
    ASSERT_TRUE(sim::uikit::LeftDown(from));
    POINT last = from;
    for (POINT p : through) {
      ASSERT_TRUE(sim::uikit::MouseMove(p));
      last = p;
    }
    ASSERT_TRUE(sim::uikit::LeftUp(last));
  }
  RECT ScrollBarRect() {
    ATL::CComPtr<ILXScrollBar> bar;
    EXPECT_EQ(S_OK, scroll->GetVScrollBar(&bar));
    RECT r{};
    if (bar) {
      EXPECT_EQ(S_OK, bar->GetScreenRect(&r));
    }
    return r;
  }
  LONG Offset() {
    POINT offset{};
    EXPECT_EQ(S_OK, scroll->GetScrollOffset(&offset));
    return offset.y;
  }

  TestItemMgr mgr;
  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<ILXFrame> host;
  ATL::CComPtr<ILXScrollView> scroll;
  ATL::CComPtr<ILXFrame> content;
  std::array<ATL::CComPtr<IItemListCtrl>, kLists> lists;
  std::array<ItemListCtrl*, kLists> ctrls{};
  std::unique_ptr<JointSelector> selector;

 private:
  std::unique_ptr<FakeOrvixItemClass> m_cellClass;
};

TEST_F(JointSelectorTest, JoinedSetsCountClearAndFocusTogether) {
  Select(0, {1, 2});
  Select(2, {0});
  for (int l = 0; l < kLists; ++l) EXPECT_EQ(3, Set(l)->GetCount()) << l;
  EXPECT_EQ(2, selector->CountListsWithSelection());
  EXPECT_TRUE(selector->IsSelected(CellOf(2, 0)));
  EXPECT_TRUE(Set(1)->HasSelectionElsewhere());
  OrvixItemVector all;
  Set(3)->GetItems(&all, true, true);
  EXPECT_EQ((OrvixItemVector{CellOf(0, 1), CellOf(0, 2), CellOf(2, 0)}), all);

  // A press on a cell makes it the joint focus, kept in its own set only.
  ASSERT_TRUE(sim::uikit::LeftDown(Center(1, 4)));
  ASSERT_TRUE(sim::uikit::LeftUp(Center(1, 4)));
  for (int l = 0; l < kLists; ++l) EXPECT_EQ(CellOf(1, 4), Set(l)->GetFocusItem()) << l;
  EXPECT_EQ(CellOf(1, 4), Set(1)->OwnFocus());
  EXPECT_EQ(nullptr, Set(0)->OwnFocus());
  Set(3)->GetItems(&all, true, true);
  EXPECT_EQ(CellOf(1, 4), all.back());

  // Style 6: the press cleared the others; clearing any set keeps the focus.
  Select(0, {3});
  Select(3, {5});
  Set(2)->Clear();
  EXPECT_EQ((Marks{}), Marked());
  EXPECT_EQ(CellOf(1, 4), selector->GetFocusItem());
}

TEST_F(JointSelectorTest, APressOnTheHostsBackgroundClearsAndStartsABandButNotOnTheBar) {
  Select(0, {1});
  Select(3, {2});
  ASSERT_TRUE(sim::uikit::LeftDown(Center(2, 0)));
  ASSERT_TRUE(sim::uikit::LeftUp(Center(2, 0)));
  ASSERT_EQ(CellOf(2, 0), selector->GetFocusItem());
  Select(0, {1});
  Select(3, {2});

  // The bar: nothing cleared, no band.
  const RECT bar = ScrollBarRect();
  ASSERT_TRUE(sim::uikit::LeftDown(POINT{(bar.left + bar.right) / 2, bar.bottom - 5}));
  EXPECT_FALSE(selector->IsBandActive());
  EXPECT_EQ(2, selector->GetTotalCount());
  EXPECT_EQ(CellOf(2, 0), selector->GetFocusItem());
  ASSERT_TRUE(sim::uikit::LeftUp(POINT{(bar.left + bar.right) / 2, bar.bottom - 5}));
  (void)scroll->ScrollTo(0, 0);

  // The host's background: everything cleared, a band begins.
  ASSERT_TRUE(sim::uikit::LeftDown(kHostBackground));
  EXPECT_TRUE(selector->IsBandActive());
  EXPECT_EQ(0, selector->GetTotalCount());
  EXPECT_EQ(nullptr, selector->GetFocusItem());
  ASSERT_TRUE(sim::uikit::LeftUp(kHostBackground));
  EXPECT_FALSE(selector->IsBandActive());

  // The content's background between the lists: the same.
  Select(1, {1});
  const POINT between{kScrollX + 300, kScrollY + 90};
  ASSERT_TRUE(sim::uikit::LeftDown(between));
  EXPECT_TRUE(selector->IsBandActive());
  EXPECT_EQ(0, selector->GetTotalCount());
  ASSERT_TRUE(sim::uikit::LeftUp(between));
}

// A band that ends with a selection reports once at login status 2 or 4; a
// band that selects nothing, or one at status 1, reports nothing.
TEST_F(JointSelectorTest, TheBandSelectsInEveryListAndReportsOnceWithASelection) {
  struct Case {
    const char* what;
    DWORD login;
    POINT to;
    Marks marked;
    size_t reports;
  };
  const std::vector<int> all{0, 1, 2, 3, 4, 5};
  const Case cases[] = {
      {"logged in", 2, POINT{40, 130}, Marks{{all, all, {}, {}}}, 1},
      {"offline", 4, POINT{40, 130}, Marks{{all, all, {}, {}}}, 1},
      {"logging in", 1, POINT{40, 130}, Marks{{all, all, {}, {}}}, 0},
      {"nothing covered", 2, POINT{690, 480}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::infohub::SetLoginStatus(c.login, 10001);
    const size_t before = sim::infohub::ButtonReports().size();
    Drag(POINT{700, 20}, {POINT{500, 60}, c.to});
    EXPECT_EQ(c.marked, Marked());
    const auto reports = sim::infohub::ButtonReports();
    ASSERT_EQ(before + c.reports, reports.size());
    if (c.reports > 0) {
      EXPECT_EQ("0x8001ddd", reports.back());
    }
    ASSERT_NE(nullptr, selector->GetSelectBox());
    AdvanceAndRun(1000);
  }
}

// With selections in lists 1 and 3, a Shift click in list 2 runs from the
// oldest cell of list 1 to the clicked one; in list 0, from the clicked one
// to the oldest cell of list 3.
TEST_F(JointSelectorTest, AShiftClickRunsARangeAcrossTheJoinedLists) {
  struct Case {
    const char* what;
    int list;
    int cell;
    bool ctrl;
    Marks marked;
  };
  const Case cases[] = {
      {"list 2", 2, 3, false, Marks{{{}, {4, 5}, {0, 1, 2, 3}, {}}}},
      {"list 2 with Ctrl", 2, 3, true, Marks{{{}, {2, 4, 5}, {0, 1, 2, 3}, {1, 3}}}},
      {"list 0", 0, 2, false, Marks{{{2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}}}},
      {"list 0 with Ctrl", 0, 2, true, Marks{{{2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selector->ClearAll();
    Select(1, {4, 2});  // 4 is the oldest
    Select(3, {3, 1});  // 3 is the oldest
    ShiftClick(c.list, c.cell, c.ctrl);
    EXPECT_EQ(c.marked, Marked());
    EXPECT_EQ(CellOf(c.list, c.cell), selector->GetFocusItem());
    AdvanceAndRun(1000);
  }
}

TEST_F(JointSelectorTest, WithOneListSelectedAShiftClickStaysWithinTheClickedList) {
  Select(1, {2});
  ASSERT_TRUE(sim::uikit::LeftDown(Center(1, 2)));
  ASSERT_TRUE(sim::uikit::LeftUp(Center(1, 2)));
  Select(1, {2});
  EXPECT_FALSE(selector->SelectRangeAcross(lists[2], false));
  AdvanceAndRun(1000);
  ShiftClick(2, 3, false);
  // The other list's cell counts as index -1: from the start to the clicked.
  EXPECT_EQ((Marks{{{}, {}, {0, 1, 2, 3}, {}}}), Marked());
}

// Dragged below the container's bottom edge zone the band scrolls 10 pixels
// a move, and its anchor stays on the same content.
TEST_F(JointSelectorTest, ABandNearTheBottomScrollsAndItsAnchorFollowsTheContent) {
  const POINT start{700, 60};
  ASSERT_TRUE(sim::uikit::MouseMove(start));
  ASSERT_TRUE(sim::uikit::LeftDown(start));
  const LONG inZone = kScrollY + kScrollHeight - 20;
  for (int move = 1; move <= 3; ++move) {
    SCOPED_TRACE("move " + std::to_string(move));
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{40, inZone}));
    EXPECT_EQ(10 * move, Offset());
    RECT band{};
    selector->GetSelectBox()->GetRect(&band);
    // The anchor moved up with the content, one step behind the last scroll.
    EXPECT_EQ(start.y - 10 * (move - 1), band.top);
    EXPECT_EQ(inZone, band.bottom);
  }
  // Above the zone nothing scrolls.
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{40, inZone - 40}));
  EXPECT_EQ(30, Offset());
  ASSERT_TRUE(sim::uikit::LeftUp(POINT{40, inZone - 40}));
}

TEST_F(JointSelectorTest, ADisabledSelectorNeitherClearsNorBandsNorReports) {
  Select(0, {1});
  selector->SetEnabled(false);
  const size_t before = sim::infohub::ButtonReports().size();
  Drag(kHostBackground, {POINT{500, 60}, POINT{40, 130}});
  EXPECT_FALSE(selector->IsBandActive());
  EXPECT_EQ(nullptr, selector->GetSelectBox());
  EXPECT_EQ((Marks{{{1}, {}, {}, {}}}), Marked());
  EXPECT_EQ(before, sim::infohub::ButtonReports().size());
  selector->SetEnabled(true);
}

// A press that the host frame loses (908) ends the band as a release does.
TEST_F(JointSelectorTest, ALostPressEndsTheBand) {
  const size_t before = sim::infohub::ButtonReports().size();
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{700, 20}));
  ASSERT_TRUE(sim::uikit::LeftDown(POINT{700, 20}));
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{40, 130}));
  ASSERT_TRUE(selector->IsBandActive());
  ASSERT_EQ(12, selector->GetTotalCount());
  ASSERT_EQ(S_OK, host->SetEnabled(FALSE));
  EXPECT_FALSE(selector->IsBandActive());
  EXPECT_EQ(before + 1, sim::infohub::ButtonReports().size());
  ASSERT_EQ(S_OK, host->SetEnabled(TRUE));
}

TEST_F(JointSelectorTest, ListsJoinInOrderAndLeaveDetached) {
  std::array<ATL::CComPtr<IItemListCtrl>, 3> spare;
  for (auto& list : spare) {
    list = NewList();
    ASSERT_EQ(S_OK, list->Create(content, 0));
  }
  const auto order = [](const JointSelector& joint) {
    std::vector<IItemListCtrl*> lists;
    for (size_t i = 0; i < joint.GetListCount(); ++i) lists.push_back(joint.GetListAt(i));
    return lists;
  };
  {
    JointSelector other;
    other.AddItemList(spare[0], 0);
    other.AddItemList(spare[1], 1);
    other.AddItemList(spare[2], 2);
    EXPECT_EQ((std::vector<IItemListCtrl*>{spare[0], spare[1], spare[2]}), order(other));
    other.AddItemList(spare[1], -1);  // joined already: stays
    other.AddItemList(nullptr, -1);
    EXPECT_EQ(3u, other.GetListCount());
    EXPECT_EQ(&other, spare[1]->GetSelectSet()->GetJointSelector());
    other.RemoveItemList(spare[1]);
    EXPECT_EQ(nullptr, spare[1]->GetSelectSet()->GetJointSelector());
    other.RemoveItemList(spare[1]);
    EXPECT_EQ(2u, other.GetListCount());
  }
  // The selector's end detached them.
  EXPECT_EQ(nullptr, spare[0]->GetSelectSet()->GetJointSelector());
  {
    // An index goes before the first list joined with a greater one.
    JointSelector other;
    other.AddItemList(spare[0], 0);
    other.AddItemList(spare[1], 5);
    other.AddItemList(spare[2], 0);
    EXPECT_EQ((std::vector<IItemListCtrl*>{spare[0], spare[2], spare[1]}), order(other));
  }
  for (auto& list : spare) (void)list->Destroy();

  // The host frame's end detaches every list.
  ASSERT_EQ(S_OK, host->Destroy());
  EXPECT_EQ(0u, selector->GetListCount());
}

}  // namespace
}  // namespace pandrel::test
