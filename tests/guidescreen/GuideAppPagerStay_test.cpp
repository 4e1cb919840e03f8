// How long pages 1 and 2 of a paged list were looked at, on the virtual
// clock: the stay is reported when the page is turned, when the desktop
// leaves the guide screen and on Refresh, in whole seconds.
#include "guidescreen/GuideAppPager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "PagerTestSupport.h"
#include "core/EventPacket.h"
#include "frame/DesktopFacade.h"
#include "frame/FrameTestSupport.h"
#include "infohub/infohub_sim.h"

using pandrel::test::FakeAddinScope;
using pandrel::test::PagerTree;

namespace {

// The screen keys the fake addins register (group 1, order as id).
constexpr int kMirrorKey = (1 << 16) | 1;
constexpr int kAppKey = (1 << 16) | 2;
constexpr int kGuideKey = (1 << 16) | 3;

class GuideAppPagerStayTest : public pandrel::test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    Desk_Init();
    RunUntilIdle();
    ASSERT_EQ(Desk_GetScreenId(kGuideKey), 3);
    ASSERT_TRUE(m_tree.Build());
    m_pager = std::make_unique<GuideAppPager>(pandrel::test::TestPagerParams());
    ASSERT_TRUE(m_pager->Attach(m_tree.root));
    // Ids of -1 only: pages without cells, nothing to fetch.
    m_pager->SetApps(std::vector<uint32_t>(20, 0xFFFFFFFFu));
  }
  void TearDown() override {
    m_pager.reset();
    m_tree.Destroy();
    FrameFixture::TearDown();
    m_fakes.reset();
  }
  static void Switched(int from, int to) {
    EventPacket packet;
    ASSERT_TRUE(packet.PackTwoInts(from, to));
    EventBus::Instance()->Fire(2, packet.Data(), packet.Size());
  }
  // The counter of a page (1 or 2), none when nothing was reported.
  static std::optional<int> Counter(int page) {
    auto bytes =
        sim::infohub::ReportBuf(page == 1 ? 0x1e10 : 0x1e11, 0x1000000, 1);
    if (!bytes || bytes->size() != 2) return std::nullopt;
    return ((*bytes)[0] << 8) | (*bytes)[1];
  }

  std::unique_ptr<FakeAddinScope> m_fakes;
  PagerTree m_tree;
  std::unique_ptr<GuideAppPager> m_pager;
};

TEST_F(GuideAppPagerStayTest, AStayIsReportedInWholeSecondsWhenThePageIsTurned) {
  struct Row {
    uint64_t stayMs;
    std::optional<int> counter;  // after the stay
  };
  // Each row stays on page 1 and turns on (to 2, then back round to 1).
  const std::vector<Row> rows = {{999, std::nullopt}, {1500, 1}, {70000, 71}, {2999, 73}};
  m_pager->OnNextPage();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stayMs);
    ASSERT_EQ(m_pager->CurrentPage(), 1);
    AdvanceAndRun(row.stayMs);
    m_pager->OnNextPage();  // to 2: the stay on 1 is reported
    EXPECT_EQ(Counter(1), row.counter);
    m_pager->OnNextPage();  // to 0, after no time on 2
    m_pager->OnNextPage();  // to 1
  }
  EXPECT_EQ(Counter(2), std::nullopt);
}

TEST_F(GuideAppPagerStayTest, LeavingTheGuideScreenReports) {
  m_pager->OnNextPage();
  AdvanceAndRun(2500);
  struct Row {
    const char* name;
    int from, to;
    std::optional<int> counter;
  };
  const std::vector<Row> rows = {
      {"between two other screens", kMirrorKey, kAppKey, std::nullopt},
      {"away from the guide", kGuideKey, kMirrorKey, 2},
      // Back on the guide the enter tick starts again.
      {"back to the guide", kMirrorKey, kGuideKey, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Switched(row.from, row.to);
    EXPECT_EQ(Counter(1), row.counter);
  }
  AdvanceAndRun(1200);
  m_pager->Refresh();
  EXPECT_EQ(Counter(1), 3);
}

TEST_F(GuideAppPagerStayTest, PageZeroIsNeverTimed) {
  AdvanceAndRun(5000);
  Switched(kGuideKey, kMirrorKey);
  m_pager->Refresh();
  m_pager->OnNextPage();
  EXPECT_EQ(Counter(1), std::nullopt);
  EXPECT_EQ(Counter(2), std::nullopt);
}

TEST_F(GuideAppPagerStayTest, TheHandlerGoesWithThePager) {
  const size_t before = EventBus::Instance()->HandlerCount(2);
  m_pager.reset();
  EXPECT_EQ(EventBus::Instance()->HandlerCount(2), before - 1);
}

}  // namespace
