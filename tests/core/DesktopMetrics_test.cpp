#include "core/DesktopMetrics.h"

#include <gtest/gtest.h>

#include "DesktopTestSupport.h"
#include "core/EventId.h"
#include "winapi/desktop_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

using sim::desktop::Edge;

sim::desktop::Taskbar Bar(Edge edge, int thickness, bool autoHide = false) {
  sim::desktop::Taskbar taskbar;
  taskbar.edge = edge;
  taskbar.thickness = thickness;
  taskbar.autoHide = autoHide;
  return taskbar;
}

class DesktopMetricsTest : public DesktopFixture {
 protected:
  // Creates the record and lets its first recalculation run.
  void CreateAndSettle() {
    DesktopMetrics::Create();
    AdvanceAndRun(DesktopMetrics::kFirstRecalcDelayMs);
  }
};

TEST_F(DesktopMetricsTest, WithoutTheRecordTheGettersAnswerFromTheSystem) {
  EXPECT_EQ(DesktopMetrics::Current(), nullptr);
  EXPECT_EQ(GetScreenRect(), (RECT{0, 0, 1920, 1080}));
  EXPECT_EQ(GetWorkAreaRect(), GetScreenRect());
  EXPECT_EQ(GetWorkAreaWidth(), 1920);
  EXPECT_EQ(GetWorkAreaHeight(), 1080);

  // The desktop window may be taller than the screen the system reports.
  ASSERT_TRUE(MoveWindow(sim::desktop::ProgmanWindow(), 0, 0, 1920, 1200, FALSE));
  EXPECT_EQ(GetScreenHeight(), 1200);
  EXPECT_EQ(GetWorkAreaRect(), (RECT{0, 0, 1920, 1200}));
  sim::desktop::DestroyShellWindows();
  EXPECT_EQ(GetScreenHeight(), 1080);
}

TEST_F(DesktopMetricsTest, CreatedTheRecordLeavesTheTitleBarStripAndRecalculatesTwoSecondsLater) {
  TwoIntEvents workArea(EventId::kWorkAreaChanged);
  DesktopMetrics::Create();
  DesktopMetrics* record = DesktopMetrics::Current();
  ASSERT_NE(record, nullptr);
  HWND window = FindWindowW(u"display_changing", u"display_changing");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, record->Window());
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetScreenRect(), (RECT{0, 0, 1920, 1080}));
  EXPECT_EQ(GetWorkAreaRect(), (RECT{0, 52, 1920, 1080}));

  DesktopMetrics::Create();  // once only
  EXPECT_EQ(DesktopMetrics::Current(), record);

  AdvanceAndRun(DesktopMetrics::kFirstRecalcDelayMs - 1);
  EXPECT_TRUE(workArea.Seen().empty());
  AdvanceAndRun(1);
  // The default taskbar: 40 pixels at the bottom of 1920 x 1080.
  EXPECT_EQ(workArea.Seen(), (std::vector<std::pair<int, int>>{{1920, 987}}));
  EXPECT_EQ(GetWorkAreaRect(), (RECT{0, 52, 1920, 1039}));
  EXPECT_EQ(GetScreenHeight(), 1079);
  EXPECT_EQ(GetScreenWidth(), 1920);
  AdvanceAndRun(10000);
  EXPECT_EQ(workArea.Seen().size(), 1u);
}

TEST_F(DesktopMetricsTest, TheTaskbarShapesTheWorkAreaAndTheScreen) {
  struct Row {
    const char* name;
    sim::desktop::Taskbar taskbar;
    RECT work;
    RECT screen;
  };
  sim::desktop::Taskbar tied;
  tied.edge = Edge::Bottom;
  tied.rect = RECT{500, 500, 1920, 1080};  // as far from the top as from the left
  const Row rows[] = {
      {"auto-hide", Bar(Edge::Bottom, 40, true), {0, 52, 1920, 1080}, {0, 0, 1920, 1080}},
      {"bottom", Bar(Edge::Bottom, 40), {0, 52, 1920, 1039}, {0, 0, 1920, 1079}},
      {"top", Bar(Edge::Top, 40), {0, 93, 1920, 1080}, {0, 1, 1920, 1080}},
      {"left", Bar(Edge::Left, 60), {61, 52, 1920, 1080}, {1, 0, 1920, 1080}},
      {"right", Bar(Edge::Right, 50), {0, 52, 1869, 1080}, {0, 0, 1919, 1080}},
      // Ties go to the bottom: 580 pixels high, so the work area ends at 499.
      {"tie of top and left", tied, {0, 52, 1920, 499}, {0, 0, 1920, 1079}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::desktop::SetTaskbar(row.taskbar);
    TwoIntEvents workArea(EventId::kWorkAreaChanged);
    CreateAndSettle();
    EXPECT_EQ(GetWorkAreaRect(), row.work);
    EXPECT_EQ(GetScreenRect(), row.screen);
    EXPECT_EQ(GetWorkAreaWidth(), row.work.right - row.work.left);
    EXPECT_EQ(GetWorkAreaHeight(), row.work.bottom - row.work.top);
    EXPECT_EQ(workArea.Seen(), (std::vector<std::pair<int, int>>{
                                   {row.work.right - row.work.left, row.work.bottom - row.work.top}}));
    DesktopMetrics::Release();
  }
}

TEST_F(DesktopMetricsTest, WithoutATaskbarOnlyTheScreenIsRecomputed) {
  sim::desktop::Taskbar none;
  none.present = false;
  sim::desktop::SetTaskbar(none);
  ASSERT_TRUE(MoveWindow(sim::desktop::ProgmanWindow(), 0, 0, 1920, 1100, FALSE));
  TwoIntEvents workArea(EventId::kWorkAreaChanged);
  CreateAndSettle();
  EXPECT_TRUE(workArea.Seen().empty());
  EXPECT_EQ(GetScreenRect(), (RECT{0, 0, 1920, 1100}));
  EXPECT_EQ(GetWorkAreaRect(), (RECT{0, 52, 1920, 1100}));
}

TEST_F(DesktopMetricsTest, AChangeOfDisplayOrSettingsRecalculatesOneSecondAfterTheLastMessage) {
  CreateAndSettle();
  TwoIntEvents workArea(EventId::kWorkAreaChanged);

  sim::desktop::SetScreenSize(1280, 720);  // WM_DISPLAYCHANGE
  RunUntilIdle();
  EXPECT_TRUE(workArea.Seen().empty());
  EXPECT_EQ(GetWorkAreaRect(), (RECT{0, 52, 1920, 1039}));
  AdvanceAndRun(DesktopMetrics::kChangeRecalcDelayMs - 1);
  EXPECT_TRUE(workArea.Seen().empty());
  AdvanceAndRun(1);
  EXPECT_EQ(workArea.Seen(), (std::vector<std::pair<int, int>>{{1280, 627}}));
  EXPECT_EQ(GetWorkAreaRect(), (RECT{0, 52, 1280, 679}));

  // A burst of setting changes waits for its last message.
  workArea.Clear();
  sim::desktop::SetTaskbar(Bar(Edge::Bottom, 40, true));  // WM_SETTINGCHANGE
  AdvanceAndRun(600);
  sim::desktop::SetTaskbar(Bar(Edge::Right, 40));
  AdvanceAndRun(999);
  EXPECT_TRUE(workArea.Seen().empty());
  AdvanceAndRun(1);
  EXPECT_EQ(workArea.Seen(), (std::vector<std::pair<int, int>>{{1239, 668}}));
}

TEST_F(DesktopMetricsTest, ReleasedTheRecordStopsFollowingAndTheGettersAnswerFromTheSystemAgain) {
  TwoIntEvents workArea(EventId::kWorkAreaChanged);
  DesktopMetrics::Create();
  DesktopMetrics::Release();
  EXPECT_EQ(DesktopMetrics::Current(), nullptr);
  EXPECT_EQ(FindWindowW(u"display_changing", nullptr), nullptr);
  EXPECT_EQ(GetWorkAreaRect(), GetScreenRect());
  AdvanceAndRun(DesktopMetrics::kFirstRecalcDelayMs * 2);
  EXPECT_TRUE(workArea.Seen().empty());

  // A change recalculation pending at the release never runs.
  CreateAndSettle();
  workArea.Clear();
  sim::desktop::SetScreenSize(1024, 768);
  DesktopMetrics::Release();
  AdvanceAndRun(DesktopMetrics::kChangeRecalcDelayMs * 2);
  EXPECT_TRUE(workArea.Seen().empty());

  // And a record made again works as the first one did.
  CreateAndSettle();
  EXPECT_EQ(GetWorkAreaRect(), (RECT{0, 52, 1024, 727}));
  EXPECT_EQ(workArea.Seen().size(), 1u);
}

}  // namespace
}  // namespace pandrel::test
