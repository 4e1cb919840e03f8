// The item list's input with injected mouse and keys: clicks that select or
// open by style and modifier, the right click's menu, the rubber band and its
// report, arrow keys, and the scrolling of the container, direct and
// animated.
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "infohub/infohub_sim.h"
#include "winapi/input.h"

namespace pandrel::test {
namespace {

enum class Action { Press, Click, DoubleClick, RightClick };
constexpr int kBackground = -1;

class ItemListCtrlInputTest : public ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    sim::infohub::SetLoginStatus(2, 10001);
  }
  void TearDown() override {
    (void)sim::uikit::KeyUp(VK_SHIFT);
    (void)sim::uikit::KeyUp(VK_CONTROL);
    ListFixture::TearDown();
  }
  POINT At(int target) { return target == kBackground ? Background() : CellCenter(target); }
  void Do(Action action, int target) {
    const POINT at = At(target);
    switch (action) {
      case Action::Press:
        ASSERT_TRUE(sim::uikit::MouseMove(at));
        ASSERT_TRUE(sim::uikit::LeftDown(at));
        break;
      case Action::Click:
        ASSERT_TRUE(sim::uikit::Click(at));
        break;
      case Action::DoubleClick:
        ASSERT_TRUE(sim::uikit::DoubleClick(at));
        break;
      case Action::RightClick:
        ASSERT_TRUE(sim::uikit::RightClick(at));
        break;
    }
  }
  void Keys(bool shift, bool ctrl) {
    if (shift) (void)sim::uikit::KeyDown(VK_SHIFT);
    if (ctrl) (void)sim::uikit::KeyDown(VK_CONTROL);
  }
  void NoKeys() {
    (void)sim::uikit::KeyUp(VK_SHIFT);
    (void)sim::uikit::KeyUp(VK_CONTROL);
  }
  // The band from the list's background to a screen point, released there.
  void Band(POINT to) {
    const POINT from = Background();
    ASSERT_TRUE(sim::uikit::MouseMove(from));
    ASSERT_TRUE(sim::uikit::LeftDown(from));
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}));
    ASSERT_TRUE(sim::uikit::MouseMove(to));
    ASSERT_TRUE(sim::uikit::LeftUp(to));
  }
};

// One table over the style, the modifiers, what is pressed and what was
// selected: the selection after, the focus and what the strategy was asked.
TEST_F(ItemListCtrlInputTest, PressesAndClicksSelectOrOpenByStyleAndModifiers) {
  Fill(12);
  struct Case {
    int line;
    DWORD style;
    bool shift;
    bool ctrl;
    Action action;
    int target;
    std::vector<int> before;
    std::vector<int> after;
    std::vector<int> commands;
    size_t menus;
  };
  const Case cases[] = {
      // The app screen's lists (6): a click opens, a double click no more.
      {__LINE__, 6, false, false, Action::Click, 3, {1}, {}, {0}, 0},
      {__LINE__, 6, false, false, Action::DoubleClick, 3, {}, {}, {0}, 0},
      {__LINE__, 6, true, false, Action::Click, 8, {2, 5, 10}, {2, 3, 4, 5, 6, 7, 8}, {}, 0},
      // The mirror's lists (7): a click selects, a double click opens.
      {__LINE__, 7, false, false, Action::Click, 3, {1, 3, 5}, {3}, {}, 0},
      {__LINE__, 7, false, false, Action::DoubleClick, 4, {}, {4}, {0}, 0},
      {__LINE__, 7, true, false, Action::Click, 8, {}, {8}, {}, 0},
      {__LINE__, 7, true, false, Action::Click, 8, {2, 5, 10}, {2, 3, 4, 5, 6, 7, 8}, {}, 0},
      {__LINE__, 7, true, true, Action::Click, 8, {2, 5, 10}, {2, 3, 4, 5, 6, 7, 8, 10}, {}, 0},
      {__LINE__, 7, true, false, Action::Click, 1, {4, 9}, {1, 2, 3, 4}, {}, 0},
      {__LINE__, 7, false, true, Action::Click, 5, {2, 5}, {2}, {}, 0},
      {__LINE__, 7, false, true, Action::Click, 4, {2, 5}, {2, 4, 5}, {}, 0},
      // Without multi-selection a modifier selects the cell alone.
      {__LINE__, 3, false, true, Action::Click, 4, {2, 5}, {4}, {}, 0},
      {__LINE__, 3, true, false, Action::Click, 4, {2, 5}, {4}, {}, 0},
      // Style 0 selects nothing; a click still opens.
      {__LINE__, 0, false, false, Action::Click, 4, {2}, {2}, {0}, 0},
      // The background clears unless a modifier is held.
      {__LINE__, 7, false, false, Action::Click, kBackground, {2, 5}, {}, {}, 0},
      {__LINE__, 7, true, false, Action::Click, kBackground, {2, 5}, {2, 5}, {}, 0},
      {__LINE__, 7, false, true, Action::Click, kBackground, {2, 5}, {2, 5}, {}, 0},
      // A right click keeps a selection it falls in, else clears it, and asks
      // for the menu.
      {__LINE__, 7, false, false, Action::RightClick, 4, {2, 5}, {}, {}, 1},
      {__LINE__, 7, false, false, Action::RightClick, 5, {2, 5}, {2, 5}, {}, 1},
      {__LINE__, 6, false, false, Action::RightClick, kBackground, {2}, {}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row at line " + std::to_string(c.line));
    list->SetStyle(c.style);
    SelectOnly({});
    list->GetSelectSet()->SetFocusItem(nullptr);
    for (int i : c.before) list->GetSelectSet()->Select(ctrl->Items()[i]);
    logic->commands.clear();
    logic->contextMenus.clear();
    Keys(c.shift, c.ctrl);
    Do(c.action, c.target);
    NoKeys();
    EXPECT_EQ(c.commands, logic->commands);
    for (const POINT& p : logic->commandPoints) {
      EXPECT_EQ(-1, p.x);
      EXPECT_EQ(-1, p.y);
    }
    logic->commandPoints.clear();
    EXPECT_EQ(c.menus, logic->contextMenus.size());
    if (c.menus > 0) {
      EXPECT_EQ(At(c.target).x, logic->contextMenus[0].x);
    }
    EXPECT_EQ(c.target, FocusIndex());
    EXPECT_EQ(c.after, Selected());
    AdvanceAndRun(1000);  // no double click with the next row
  }
}

// The press decides before the release: style 6 only focuses an unselected
// cell, style 7 keeps a selection that is pressed (for a drag) until the
// release makes it a click.
TEST_F(ItemListCtrlInputTest, APressDecidesBeforeTheRelease) {
  Fill(12);
  struct Case {
    DWORD style;
    int target;
    std::vector<int> before;
    std::vector<int> afterPress;
    std::vector<int> afterRelease;
  };
  const Case cases[] = {
      {6, 3, {1}, {}, {}},
      {6, 3, {3, 5}, {3, 5}, {3, 5}},
      {7, 3, {1, 3, 5}, {1, 3, 5}, {3}},
      {7, 4, {1, 3}, {4}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + " on " + std::to_string(c.target));
    list->SetStyle(c.style);
    SelectOnly({});
    for (int i : c.before) list->GetSelectSet()->Select(ctrl->Items()[i]);
    Do(Action::Press, c.target);
    EXPECT_EQ(c.afterPress, Selected());
    ASSERT_TRUE(sim::uikit::LeftUp(At(c.target)));
    EXPECT_EQ(c.afterRelease, Selected());
    logic->commands.clear();
    AdvanceAndRun(1000);
  }
}

TEST_F(ItemListCtrlInputTest, ArrowKeysMoveASingleSelectionBySlot) {
  Fill(36);
  ASSERT_EQ(S_OK, list->SetFocus());
  struct Case {
    const char* what;
    std::vector<int> before;
    UINT key;
    std::vector<int> after;
    LONG offset;
  };
  const Case cases[] = {
      {"right wraps to the next row", {5}, VK_RIGHT, {6}, 0},
      {"left", {6}, VK_LEFT, {5}, 0},
      {"down a row", {3}, VK_DOWN, {9}, 0},
      {"up in the first row selects nothing", {2}, VK_UP, {2}, 0},
      {"left of the first", {0}, VK_LEFT, {0}, 0},
      {"two selected: down scrolls by 10", {1, 2}, VK_DOWN, {1, 2}, 10},
      {"two selected: up scrolls back", {1, 2}, VK_UP, {1, 2}, 0},
      // The slot below the view is scrolled into view (40 + its overflow)
      // and the scroll makes its cell, which takes the selection.
      {"down out of the view", {8}, VK_DOWN, {14}, 40 + 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectOnly({});
    for (int i : c.before) list->GetSelectSet()->Select(ctrl->Items()[i]);
    ASSERT_TRUE(sim::uikit::KeyDown(c.key));
    (void)sim::uikit::KeyUp(c.key);
    EXPECT_EQ(c.after, Selected());
    EXPECT_EQ(c.offset, Offset());
    if (c.after.size() == 1 && c.after != c.before) {
      EXPECT_EQ(c.after[0], FocusIndex());
    }
  }
}

TEST_F(ItemListCtrlInputTest, CutAndPasteKeysGoToTheStrategy) {
  Fill(6);
  ASSERT_EQ(S_OK, list->SetFocus());
  (void)sim::uikit::KeyDown('X');
  EXPECT_EQ(0, logic->cuts);
  (void)sim::uikit::KeyDown(VK_CONTROL);
  (void)sim::uikit::KeyDown('X');
  (void)sim::uikit::KeyDown('V');
  (void)sim::uikit::KeyUp(VK_CONTROL);
  EXPECT_EQ(1, logic->cuts);
  EXPECT_EQ(1, logic->pastes);
}

// The list draws its own band only when it is not joined and its style has
// the multi-selection bit; the band's end reports at login status 2 or 4.
TEST_F(ItemListCtrlInputTest, TheBandSelectsWhatItCoversOnlyUnjoinedAndWithMultiSelection) {
  Fill(12);
  struct Case {
    const char* what;
    DWORD style;
    bool joined;
    DWORD login;
    std::vector<int> after;
    size_t reports;
  };
  const Case cases[] = {
      {"style 6", 6, false, 2, {0, 1, 2, 3, 4, 5}, 1},
      {"style 7 offline", 7, false, 4, {0, 1, 2, 3, 4, 5}, 1},
      {"logging in", 6, false, 1, {0, 1, 2, 3, 4, 5}, 0},
      {"no multi-selection", 3, false, 2, {}, 0},
      {"joined", 6, true, 2, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->SetStyle(c.style);
    SelectOnly({});
    sim::infohub::SetLoginStatus(c.login, 10001);
    const size_t reportsBefore = sim::infohub::ButtonReports().size();
    JointSelector selector;
    if (c.joined) selector.AddItemList(list, -1);
    Band(POINT{kViewX + 30, kViewY + 15});
    EXPECT_EQ(c.after, Selected());
    EXPECT_FALSE(ctrl->IsCapturing());
    const auto reports = sim::infohub::ButtonReports();
    ASSERT_EQ(reportsBefore + c.reports, reports.size());
    if (c.reports > 0) {
      EXPECT_EQ("0x8001ddd", reports.back());
    }
    if (c.joined) selector.RemoveItemList(list);
    AdvanceAndRun(1000);
  }
  // A band that lets go of everything it covered.
  list->SetStyle(6);
  Band(POINT{kViewX + 30, kViewY + 15});
  ASSERT_EQ(6u, Selected().size());
  Band(POINT{kViewX + kViewWidth - 40, kViewY + 110});  // a gap: nothing covered
  EXPECT_TRUE(Selected().empty());
}

// 140 pixels (the edge of 40 and 100 of overflow) go by 10, 20, 30, 20 and
// then 10 a tick: ten ticks; the eleventh stops the timer. A second call
// meanwhile changes nothing.
TEST_F(ItemListCtrlInputTest, ScrollToItemAcceleratesThenSlowsOnTheTimer) {
  Fill(36);
  ASSERT_EQ(S_OK, scroll->ScrollTo(0, 106));  // row 3's bottom 100 below the view
  list->ScrollToItem(8);                      // visible: no animation
  BOOL enabled = FALSE;
  ASSERT_EQ(S_OK, list->GetEnabled(&enabled));
  EXPECT_TRUE(enabled);
  list->ScrollToItem(18);
  ASSERT_EQ(S_OK, list->GetEnabled(&enabled));
  EXPECT_FALSE(enabled);
  const std::vector<LONG> steps{10, 20, 30, 20, 10, 10, 10, 10, 10, 10};
  LONG offset = Offset();
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    if (i == 2) list->ScrollToItem(35);  // ignored while the first runs
    AdvanceAndRun(ItemListCtrl::kScrollTimerMs);
    EXPECT_EQ(steps[i], Offset() - offset);
    offset = Offset();
    ASSERT_EQ(S_OK, list->GetEnabled(&enabled));
    EXPECT_FALSE(enabled);
  }
  EXPECT_EQ(106 + 140, Offset());
  AdvanceAndRun(ItemListCtrl::kScrollTimerMs);
  ASSERT_EQ(S_OK, list->GetEnabled(&enabled));
  EXPECT_TRUE(enabled);
  AdvanceAndRun(200);
  EXPECT_EQ(106 + 140, Offset());

  // Upward the same way.
  ASSERT_EQ(S_OK, scroll->ScrollTo(0, 300));
  list->ScrollToItem(0);
  AdvanceAndRun(1000);
  EXPECT_EQ(0, Offset());
}

TEST_F(ItemListCtrlInputTest, AutoScrollTakesOneStepNearAnEdge) {
  Fill(36);
  const LONG top = kViewY;
  const LONG bottom = kViewY + kViewHeight;
  struct Case {
    LONG y;
    LONG change;
  };
  const Case cases[] = {{bottom + 30, 10}, {bottom + 50, 0}, {bottom - 30, 10}, {bottom - 50, 0},
                        {top + 30, -10},   {top - 30, -10},  {top - 50, 0},     {(top + bottom) / 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("y " + std::to_string(c.y));
    (void)scroll->ScrollTo(0, 100);
    ASSERT_EQ(100, Offset());
    POINT at{kViewX + 100, c.y};
    list->AutoScrollAt(&at);
    EXPECT_EQ(100 + c.change, Offset());
  }
  // Nothing while the bar is hidden.
  logic->Clear(false);
  Fill(6);
  POINT near{kViewX + 100, bottom + 10};
  list->AutoScrollAt(&near);
  EXPECT_EQ(0, Offset());
}

TEST_F(ItemListCtrlInputTest, OtherScrollsBringPointsRectanglesCellsAndRangesIntoView) {
  Fill(60);
  const LONG bottom = kViewY + kViewHeight;
  // A point 20 below the view: 40 + 20.
  POINT below{10, kViewHeight + 20};
  ctrl->ScrollPointIntoView(&below);
  EXPECT_EQ(60, Offset());
  RECT rect{0, bottom + 5, 10, bottom + 15};
  ctrl->ScrollRectIntoView(&rect);
  EXPECT_EQ(60 + 40 + 15, Offset());
  RECT above{0, kViewY - 10, 10, kViewY};
  ctrl->ScrollRectIntoView(&above);
  EXPECT_EQ(60 + 40 + 15 - 50, Offset());
  // A cell sticking out at the top: one cell height.
  ASSERT_EQ(S_OK, scroll->ScrollTo(0, 140));
  list->EnsureItemVisible(ctrl->Items()[6]);
  EXPECT_EQ(140 - 86, Offset());
  // A range past the created cells: to the end.
  list->ScrollToShowRange(-1, 1);
  EXPECT_EQ(10 * kRowPitch - 46 - kViewHeight, Offset());
  // A range above the view comes into view at the top.
  list->ScrollToShowRange(6, 3);
  int first = 0;
  int last = 0;
  ASSERT_TRUE(ctrl->GetVisibleRange(&first, &last));
  EXPECT_LE(first, 6);
  EXPECT_GE(last, 8);
  // A visible range stays.
  const LONG kept = Offset();
  list->ScrollToShowRange(first, 2);
  EXPECT_EQ(kept, Offset());
}

}  // namespace
}  // namespace pandrel::test
