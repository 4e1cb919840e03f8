// The drag picture: which cells it shows and where, the count badge, the
// gather animation on the virtual clock and performance counter, the end by
// a release anywhere on the thread, and its teardown.
#include <gtest/gtest.h>

#include <vector>

#include "CellTestSupport.h"
#include "itemgrid/DragDropManager.h"
#include "winapi/clock_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kFirstApp = 300000301;

class DragDropManagerTest : public CellFixture {
 protected:
  void SetUp() override {
    CellFixture::SetUp();
    for (int i = 0; i < 10; ++i) {
      m_cells.push_back(MakeCell(kFirstApp + i, 1, POINT{100 * i, 0}));
      ASSERT_TRUE(m_cells.back());
    }
  }
  void TearDown() override {
    m_cells.clear();
    CellFixture::TearDown();
  }

  std::vector<IOrvixItem*> Items(size_t n) const {
    std::vector<IOrvixItem*> items;
    for (size_t i = 0; i < n; ++i) items.push_back(m_cells[i % m_cells.size()]);
    return items;
  }
  // Dragging the first n cells (or n pointers to them), pressed at cell 0.
  DragDropManager* Drag(size_t n) {
    DragDropManager* m = Singlton<DragDropManager>::Instance();
    m->CreateDragImage(0, Items(n), m_cells[0], kPress);
    return m;
  }
  static POINT At(const DragEntry& e) { return POINT{e.x, e.y}; }
  static void ExpectAt(POINT want, const DragEntry& e) {
    EXPECT_EQ(want.x, e.x);
    EXPECT_EQ(want.y, e.y);
  }

  static constexpr POINT kPress{41, 43};
  std::vector<ATL::CComPtr<IOrvixItem>> m_cells;
};

// The primary last at the press point less (w / 2, 61), before it the
// nearest others (four at most) at their icons' corners, nearest first.
TEST_F(DragDropManagerTest, TheNearestFourOthersThenThePrimary) {
  struct Row {
    size_t dragged;
    size_t entries;
    std::u16string badge;
  };
  const Row rows[] = {{1, 1, u"1"}, {3, 3, u"3"}, {10, 5, u"10"}, {99, 5, u"99"}, {100, 5, u"99+"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dragged);
    DragDropManager* m = Drag(row.dragged);
    ASSERT_EQ(row.entries, m->Entries().size());
    EXPECT_EQ(row.badge, m->CountText());
    EXPECT_EQ(row.dragged, m->Count());
    EXPECT_EQ(m_cells[0].p, m->Entries().back().item.p);
    ExpectAt(POINT{kPress.x - 41, kPress.y - 61}, m->Entries().back());
    for (size_t i = 0; i + 1 < m->Entries().size(); ++i) {
      if (row.dragged <= 10) {
        EXPECT_EQ(m_cells[i + 1].p, m->Entries()[i].item.p);
        ExpectAt(POINT{100 * static_cast<LONG>(i + 1) + 15, 9}, m->Entries()[i]);
      }
      EXPECT_NE(m_cells[0].p, m->Entries()[i].item.p);
    }
    EXPECT_TRUE(m->m_bDragging);
    m->EndDrag();
    m->m_bDragging = false;
  }
}

TEST_F(DragDropManagerTest, TheWindowIsAboveEverythingAndLetsThePointerThrough) {
  DragDropManager* m = Drag(3);
  ASSERT_TRUE(m->Window());
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, m->Window()->GetWindowHandle(&hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  WCHAR title[32]{};
  GetWindowTextW(hwnd, title, 32);
  EXPECT_EQ(std::u16string(u"OrvixDragDrop"), std::u16string(title));
  const DWORD ex = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
  EXPECT_EQ(0xA8u, ex & 0xA8u);
  EXPECT_TRUE(ex & WS_EX_LAYERED);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_NE(hwnd, WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  EXPECT_TRUE(DragDropManager::HookInstalled());
  m->EndDrag();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(DragDropManager::HookInstalled());
  m->EndDrag();  // a second end finds nothing to undo
  EXPECT_TRUE(m->m_bDragging) << "the list clears it";
}

TEST_F(DragDropManagerTest, TheImageFollowsTheMouseThroughTheHookAndAReleaseAnywhereEndsIt) {
  DragDropManager* m = Drag(3);
  const std::vector<DragEntry> before = m->Entries();
  RECT window{};
  ASSERT_EQ(S_OK, m->Window()->GetRect(&window));
  (void)sim::uikit::MouseMove(POINT{kPress.x + 30, kPress.y + 20});
  RECT moved{};
  ASSERT_EQ(S_OK, m->Window()->GetRect(&moved));
  EXPECT_EQ(window.left + 30, moved.left);
  EXPECT_EQ(window.top + 20, moved.top);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].x + 30, m->Entries()[i].x);
    EXPECT_EQ(before[i].y + 20, m->Entries()[i].y);
  }
  // No framework window is there: only the hook hears the release.
  (void)sim::uikit::LeftUp(POINT{1500, 900});
  EXPECT_FALSE(m->Window());
  EXPECT_TRUE(m->Entries().empty());
  EXPECT_FALSE(DragDropManager::HookInstalled());
  EXPECT_TRUE(m->m_bDragging);
}

// About 200 ms after the start the others stand 3 pixels apart up and to
// the left of the anchor (primary + (16, 10)), the nearest farthest away.
TEST_F(DragDropManagerTest, TheOthersGatherBehindThePrimaryIn200Ms) {
  struct Row {
    const char* name;
    std::vector<uint64_t> steps;  // clock moves, each followed by what is due
    bool run;                     // ticks on time (AdvanceAndRun) or late
  };
  const Row rows[] = {
      {"ticks on time", {260}, true},
      {"late ticks", {180, 100, 20}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DragDropManager* m = Drag(10);
    const POINT anchor{m->Entries().back().x + 16, m->Entries().back().y + 10};
    for (uint64_t ms : row.steps) {
      if (row.run) {
        AdvanceAndRun(ms);
      } else {
        sim::clock::Advance(ms);
        RunUntilIdle();
      }
    }
    const LONG n = static_cast<LONG>(m->Entries().size());
    for (LONG k = 1; k < n; ++k) {
      ExpectAt(POINT{anchor.x - 3 * (n - k), anchor.y - 3 * (n - k)}, m->Entries()[k - 1]);
    }
    m->EndDrag();
  }
}

// A late first tick moves the others by the share of the time gone.
TEST_F(DragDropManagerTest, ALateTickMovesByTheShareOfTheTimeGone) {
  DragDropManager* m = Drag(2);
  const POINT from = At(m->Entries()[0]);
  const POINT target{m->Entries().back().x + 16 - 3, m->Entries().back().y + 10 - 3};
  sim::clock::Advance(150);
  RunUntilIdle();
  EXPECT_EQ(from.x + static_cast<LONG>((target.x - from.x) * 0.75), m->Entries()[0].x);
  EXPECT_EQ(from.y + static_cast<LONG>((target.y - from.y) * 0.75), m->Entries()[0].y);
  m->EndDrag();
}

TEST_F(DragDropManagerTest, OtherTimersAndNoWindowAnswerEFail) {
  DragDropManager* m = Drag(3);
  const std::vector<DragEntry> before = m->Entries();
  sim::clock::Advance(100);
  EXPECT_EQ(E_FAIL, m->OnTimer(701));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].x, m->Entries()[i].x);
  m->EndDrag();
  EXPECT_EQ(E_FAIL, m->OnTimer(DragDropManager::kGatherTimer));
}

// An unload in the middle of a drag takes the hook and the timer with it.
TEST_F(DragDropManagerTest, TeardownDuringADragLeavesNoHook) {
  (void)Drag(3);
  ASSERT_TRUE(DragDropManager::HookInstalled());
  SingletonRegistry::Shutdown();
  EXPECT_FALSE(DragDropManager::HookInstalled());
  EXPECT_EQ(nullptr, Singlton<DragDropManager>::InstanceIfCreated());
  (void)sim::uikit::MouseMove(POINT{300, 300});
  AdvanceAndRun(100);
}

TEST_F(DragDropManagerTest, NothingForANullPrimary) {
  DragDropManager* m = Singlton<DragDropManager>::Instance();
  m->CreateDragImage(0, Items(3), nullptr, kPress);
  EXPECT_TRUE(m->Entries().empty());
  EXPECT_FALSE(m->Window());
  EXPECT_FALSE(m->m_bDragging);
}

}  // namespace
}  // namespace pandrel::test
