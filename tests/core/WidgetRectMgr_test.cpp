#include "core/WidgetRectMgr.h"

#include <gtest/gtest.h>

#include <climits>

#include "DesktopTestSupport.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "winapi/desktop_sim.h"

namespace pandrel::test {
namespace {

using sim::desktop::Edge;

sim::desktop::Taskbar Bar(Edge edge, int thickness) {
  sim::desktop::Taskbar taskbar;
  taskbar.edge = edge;
  taskbar.thickness = thickness;
  return taskbar;
}

// The store on the desktop metrics, as start-up leaves it: 1920 x 1080 with
// the 40-pixel taskbar at the bottom, so the work area is {0, 52, 1920, 1039}.
class WidgetRectMgrTest : public DesktopFixture {
 protected:
  void SetUp() override {
    DesktopFixture::SetUp();
    DesktopMetrics::Create();
    AdvanceAndRun(DesktopMetrics::kFirstRecalcDelayMs);
    Store()->Start();
  }

  static WidgetRectMgr* Store() { return Singlton<WidgetRectMgr>::Instance(); }

  static RECT Get(int id, int height, int width = 200) {
    RECT rect{-1, -1, -1, -1};
    EXPECT_TRUE(Store()->GetWidgetRect(id, width, height, &rect));
    return rect;
  }

  // Moves the taskbar and lets the work-area change reach the store.
  void MoveTaskbar(const sim::desktop::Taskbar& taskbar) {
    sim::desktop::SetTaskbar(taskbar);
    AdvanceAndRun(DesktopMetrics::kChangeRecalcDelayMs);
  }
};

TEST_F(WidgetRectMgrTest, NewWidgetsFillAColumnAlongTheRightEdgeThenOpenOneToItsLeft) {
  EXPECT_EQ(Store()->WorkArea(), (RECT{0, 52, 1920, 1039}));
  struct Row {
    int height;
    RECT expected;
    int column;
  };
  const Row rows[] = {
      {100, {1630, 52, 1904, 152}, 0},   // no gap above the first widget
      {100, {1630, 162, 1904, 262}, 0},  // 10 below the one before
      {800, {1308, 52, 1598, 852}, 1},   // 262 + 800 + 10 passes the work area's height 987
      {100, {1308, 862, 1598, 962}, 1},
      {30, {1002, 52, 1292, 82}, 2},     // 962 + 30 + 10 = 1002 > 987, though the area ends at 1039
  };
  int id = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Get(id++, row.height), row.expected);
    EXPECT_EQ(Store()->Column(), row.column);
  }
}

TEST_F(WidgetRectMgrTest, ANullOutPointerStoresNothing) {
  EXPECT_FALSE(Store()->GetWidgetRect(7, 100, 100, nullptr));
  EXPECT_EQ(Store()->StoredCount(), 0u);
  EXPECT_EQ(Get(7, 100), (RECT{1630, 52, 1904, 152}));
}

TEST_F(WidgetRectMgrTest, AStoredWidgetKeepsItsPlaceAndASetOneIsClampedIntoTheWorkArea) {
  const RECT first = Get(1, 100);
  EXPECT_EQ(Get(1, 300), first);  // the height of a known widget is not used
  EXPECT_EQ(Store()->StoredCount(), 1u);

  Store()->SetWidgetRect(2, RECT{1800, 1000, 1950, 1100});
  EXPECT_EQ(Get(2, 0), (RECT{1754, 939, 1904, 1039}));
  Store()->SetWidgetRect(2, RECT{100, 200, 300, 400});
  EXPECT_EQ(Get(2, 0), (RECT{100, 200, 300, 400}));
}

TEST_F(WidgetRectMgrTest, AdjustKeepsThePointInTheWorkArea) {
  struct Row {
    int x, y, width, height;
    POINT expected;
  };
  const Row rows[] = {
      {1900, 10, 100, 50, {1804, 10}},
      {-5, 1000, 100, 50, {0, 989}},
      {100, 100, 100, 50, {100, 100}},
      {100, -20, 100, 50, {100, 0}},
      {100, 10, 3000, 50, {0, 10}},      // wider than the work area: the left edge stays on the screen
      {100, 10, 100, 2000, {100, -961}}, // taller: the bottom wins
      // Sums that pass the 32-bit range are tested as they are, not wrapped.
      {1, 0, INT_MAX, 0, {0, 0}},
      {INT_MAX, 0, 100, 0, {1804, 0}},
      {0, INT_MAX, 0, 100, {0, 939}},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {0, 1039 - INT_MAX}},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0}},
      {0, 0, INT_MIN, INT_MIN, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y << ", " << row.width << ", " << row.height);
    EXPECT_EQ(Store()->AdjustRectInScreen(row.x, row.y, row.width, row.height), row.expected);
  }
}

TEST_F(WidgetRectMgrTest, RectanglesNearThe32BitLimitsNeitherWrapNorTurnInsideOut) {
  struct Row {
    RECT stored;
    RECT expected;
  };
  const Row rows[] = {
      // Wider and taller than the range: the left edge on the screen, the
      // bottom on the work area's, the far edges clamped.
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, INT_MIN, INT_MAX, 1039}},
      {{-1, -1, INT_MAX, INT_MAX}, {0, 1039 - INT_MAX - 1, INT_MAX, 1039}},
      {{INT_MIN, 100, INT_MAX, 200}, {0, 100, INT_MAX, 200}},
      // Small ones far off are brought into the work area.
      {{INT_MAX - 100, INT_MAX - 100, INT_MAX, INT_MAX}, {1804, 939, 1904, 1039}},
      {{INT_MIN, INT_MIN, INT_MIN + 100, INT_MIN + 100}, {0, 0, 100, 100}},
  };
  int id = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(id);
    Store()->SetWidgetRect(id, row.stored);
    EXPECT_EQ(Get(id++, 0), row.expected);
  }

  // A new widget taller than the range opens a column and ends at the limit;
  // the next one opens another.
  EXPECT_EQ(Get(id++, INT_MAX), (RECT{1308, 52, 1598, INT_MAX}));
  EXPECT_EQ(Get(id++, 100), (RECT{1002, 52, 1292, 152}));
  EXPECT_EQ(Store()->Column(), 2);

  // A work-area change shifts a stored rectangle at the limits without
  // wrapping it round.
  struct Shift {
    sim::desktop::Taskbar before;
    sim::desktop::Taskbar after;
    RECT stored;
    RECT expected;
  };
  const Shift shifts[] = {
      {Bar(Edge::Left, 60), Bar(Edge::Right, 60), {INT_MIN, 500, INT_MIN + 100, 600}, {0, 500, 100, 600}},
      {Bar(Edge::Right, 60), Bar(Edge::Left, 60), {INT_MAX - 100, 500, INT_MAX, 600}, {1804, 500, 1904, 600}},
  };
  for (const Shift& shift : shifts) {
    SCOPED_TRACE(id);
    MoveTaskbar(shift.before);
    Store()->SetWidgetRect(++id, shift.stored);
    MoveTaskbar(shift.after);
    EXPECT_EQ(Get(id, 0), shift.expected);
  }
}

TEST_F(WidgetRectMgrTest, StoredWidgetsFollowAWorkAreaChangeOnceAndByNoMoreThanItsEdgesMoved) {
  struct Row {
    const char* name;
    sim::desktop::Taskbar before;
    sim::desktop::Taskbar after;
    RECT stored;
    RECT expected;
  };
  const RECT mid{1630, 500, 1904, 600};
  const Row rows[] = {
      // The bottom moving by a taskbar's height does not move widgets.
      {"bottom up by 40", Bar(Edge::Bottom, 40), Bar(Edge::Bottom, 80), mid, mid},
      {"bottom up by 100", Bar(Edge::Bottom, 40), Bar(Edge::Bottom, 140), mid, {1630, 440, 1904, 540}},
      {"bottom down by 100", Bar(Edge::Bottom, 140), Bar(Edge::Bottom, 40), mid, {1630, 560, 1904, 660}},
      // A small move never pushes a widget the other way.
      {"bottom up by 10", Bar(Edge::Bottom, 40), Bar(Edge::Bottom, 50), mid, mid},
      {"bottom down by 10", Bar(Edge::Bottom, 50), Bar(Edge::Bottom, 40), mid, mid},
      {"clamped into a smaller area", Bar(Edge::Bottom, 40), Bar(Edge::Bottom, 80), {1630, 900, 1904, 1000},
       {1630, 899, 1904, 999}},
      {"a right taskbar", Bar(Edge::Bottom, 40), Bar(Edge::Right, 60), mid, {1569, 501, 1843, 601}},
      // Both side edges move 61 to the left: the widget moves 61, not 122.
      {"taskbar from left to right", Bar(Edge::Left, 60), Bar(Edge::Right, 60), mid, {1569, 500, 1843, 600}},
      // Top and bottom both move 41 down: the widget moves 41.
      {"taskbar from bottom to top", Bar(Edge::Bottom, 40), Bar(Edge::Top, 40), mid, {1630, 541, 1904, 641}},
  };
  int id = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MoveTaskbar(row.before);
    Store()->SetWidgetRect(++id, row.stored);
    MoveTaskbar(row.after);
    EXPECT_EQ(Get(id, 0), row.expected);
    // Asked again, with no change in between, it stays where it is.
    EXPECT_EQ(Get(id, 0), row.expected);
  }
}

TEST_F(WidgetRectMgrTest, AWorkAreaChangeStartsTheColumnAgainAndTellsTheHost) {
  RecordingChannel channel;
  ODStartupService(&channel);
  Get(1, 900);
  Get(2, 900);
  ASSERT_EQ(Store()->Column(), 1);

  MoveTaskbar(Bar(Edge::Bottom, 80));
  EXPECT_EQ(Store()->WorkArea(), (RECT{0, 52, 1920, 999}));
  EXPECT_EQ(Store()->LastSlot(), (RECT{1630, 52, 1904, 52}));
  ASSERT_EQ(channel.m_sent.size(), 1u);
  EXPECT_EQ(channel.m_sent[0].target, RpcChannel::kDefaultTarget);
  EXPECT_EQ(channel.m_sent[0].name, u"ResolutionChange");
  EXPECT_EQ(channel.m_sent[0].fields, (std::vector<uint32_t>{1920, 947}));
  // The column count is kept: the next full column opens left of column 1.
  EXPECT_EQ(Get(3, 100), (RECT{1630, 52, 1904, 152}));
  EXPECT_EQ(Get(4, 900), (RECT{1002, 52, 1292, 952}));
  EXPECT_EQ(Store()->Column(), 2);
}

TEST_F(WidgetRectMgrTest, WithoutTheHostTheChangeIsStillRecorded) {
  EXPECT_FALSE(Store()->OnWorkAreaChanged(1, 2));
  RecordingChannel channel;
  channel.m_refuseEvents = true;
  ODStartupService(&channel);
  MoveTaskbar(Bar(Edge::Bottom, 80));
  EXPECT_EQ(Store()->WorkArea(), (RECT{0, 52, 1920, 999}));
  EXPECT_FALSE(Store()->OnWorkAreaChanged(1920, 947));
  channel.m_refuseEvents = false;
  EXPECT_TRUE(Store()->OnWorkAreaChanged(1920, 947));
}

TEST_F(WidgetRectMgrTest, ExitForgetsTheRectanglesAndStopsFollowing) {
  Get(1, 100);
  Get(2, 100);
  Store()->Exit();
  EXPECT_FALSE(Store()->IsFollowingWorkArea());
  EXPECT_EQ(Store()->StoredCount(), 0u);
  // Asked for again, widget 1 is a new one: it goes below the last slot.
  EXPECT_EQ(Get(1, 100), (RECT{1630, 272, 1904, 372}));
  MoveTaskbar(Bar(Edge::Bottom, 80));
  EXPECT_EQ(Store()->WorkArea(), (RECT{0, 52, 1920, 1039}));
}

class WidgetRectMgrEarlyTest : public DesktopFixture {};

TEST_F(WidgetRectMgrEarlyTest, AStoreAskedBeforeStartUpPlacesAgainstTheScreenUntilStartUp) {
  WidgetRectMgr* store = Singlton<WidgetRectMgr>::Instance();
  EXPECT_FALSE(store->IsFollowingWorkArea());
  RECT rect{};
  ASSERT_TRUE(store->GetWidgetRect(1, 100, 100, &rect));
  EXPECT_EQ(rect, (RECT{1630, 0, 1904, 100}));

  DesktopMetrics::Create();
  store->Start();
  EXPECT_TRUE(store->IsFollowingWorkArea());
  ASSERT_TRUE(store->GetWidgetRect(2, 100, 100, &rect));
  EXPECT_EQ(rect, (RECT{1630, 52, 1904, 152}));
  store->Start();  // a second start-up keeps one subscription
  EXPECT_EQ(EventBus::Instance()->HandlerCount(EventId::kWorkAreaChanged), 1u);
}

}  // namespace
}  // namespace pandrel::test
