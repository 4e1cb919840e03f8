// The paged app list of the guide: page counts, lazy page fills and the
// batch fetch of only the filled page's ids, dots, wrapping turns, the slide
// on the virtual clock and the hover looks.
#include "guidescreen/GuideAppPager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PagerTestSupport.h"
#include "OXHttp/OXHttp_sim.h"
#include "infohub/infohub_sim.h"
#include "orvixcore/orvixcore_sim.h"
#include "itemgrid/CellTestSupport.h"
#include "sharedkit/sharedkit_sim.h"
#include "BatchTestSupport.h"
#include "support/LoopbackServer.h"

using pandrel::test::LoopbackServer;
using pandrel::test::PagerTree;
using pandrel::test::ScriptedReply;

namespace {

using pandrel::test::kBatchPath;

// Exercises a GuideAppPager attached to a small tree of test elements, with a loopback server
// recording which app ids each batch asks for. SetApps only stores a list and its page count;
// cells and their batch request come when a page is first shown, through ShowCurrentPage or a
// turn. A turn changes the current page at once, while the pages themselves slide on the virtual
// clock, so tests advance that clock before they check final positions. The fixture keeps the tree
// alive longer than the pager that works on it.
std::vector<uint32_t> Ids(uint32_t first, size_t count) {
  std::vector<uint32_t> ids;
  for (size_t i = 0; i < count; ++i) ids.push_back(first + static_cast<uint32_t>(i));
  return ids;
}

class GuideAppPagerTest : public pandrel::test::CellFixture {
 protected:
  void SetUp() override {
    CellFixture::SetUp();
    m_server = std::make_unique<LoopbackServer>();
    m_server->SetDefault(kBatchPath, ScriptedReply::Json(R"({"ec":0,"ls":[]})"));
    // The batch address is redirected before the pager exists, so no request can go to another
    // host.
    pandrel::test::PointStringAt(u"platform:OD_APPINFO_BATCH_HOST", *m_server, "");
    ASSERT_TRUE(m_tree.Build());
    m_pager = std::make_unique<GuideAppPager>(pandrel::test::TestPagerParams());
    ASSERT_TRUE(m_pager->Attach(m_tree.root));
  }
  // The pager is dropped before the tree whose elements it was attached to, and the server stays
  // up until the base fixture has finished.
  void TearDown() override {
    m_pager.reset();
    m_tree.Destroy();
    CellFixture::TearDown();
    m_server.reset();
  }

  std::vector<std::vector<uint32_t>> Batches() { return pandrel::test::BatchIdsOf(*m_server); }
  // Counts cells that exist, hidden or not, so the number shows how many were created rather than
  // how many are in view.
  size_t Cells() {
    size_t count = 0;
    for (size_t i = 0; i < GuideAppPager::kMaxCells; ++i) count += m_pager->CellAt(i) ? 1 : 0;
    return count;
  }
  bool Hidden(LPCWSTR name) {
    BOOL hidden = FALSE;
    m_tree.Child(name)->GetHidden(&hidden);
    return hidden != FALSE;
  }
  // Returns an empty string both when the attribute cannot be read and when it has no text.
  std::u16string Skin(LPCWSTR name) {
    ATL::CComBSTR skin;
    if (FAILED(m_tree.Child(name)->GetAttributeText(u"skinname", &skin)) || !skin.m_str) return u"";
    return skin.m_str;
  }

  std::unique_ptr<LoopbackServer> m_server;
  PagerTree m_tree;
  std::unique_ptr<GuideAppPager> m_pager;
};

TEST(GuideAppPagerArithmetic, PageCountsAndDots) {
  struct Row {
    size_t records;
    int pages;
  };
  // Eight records fill a page, rounded up and kept between 1 and 3: no records still give one
  // page, 17 give three, and 30 give three as well.
  for (const Row& row : std::vector<Row>{{0, 1}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {24, 3}, {30, 3}}) {
    SCOPED_TRACE(row.records);
    EXPECT_EQ(GuideAppPager::PageCount(row.records), row.pages);
  }
  struct Dot {
    int count, index;
    LONG x;
  };
  // The dots are aligned to the right. The last one is at 259 whatever the count, and each one
  // before it is 19 further left, so the first of three is at 259 - 38 = 221.
  for (const Dot& dot : std::vector<Dot>{{1, 0, 259}, {2, 0, 240}, {2, 1, 259}, {3, 0, 221}, {3, 2, 259}}) {
    SCOPED_TRACE(dot.count * 10 + dot.index);
    const POINT at = GuideAppPager::DotPosition(dot.count, dot.index);
    EXPECT_EQ(at.x, dot.x);
    EXPECT_EQ(at.y, 12);
  }
  // A step depends on the distance left, in either direction. It never drops below 1 over a short
  // distance, otherwise the slide would stop short of its target.
  EXPECT_EQ(GuideAppPager::SlideStepSize(-320, 0), 45);
  EXPECT_EQ(GuideAppPager::SlideStepSize(0, -3), 1);
  EXPECT_EQ(GuideAppPager::StaySeconds(999), 0u);
  EXPECT_EQ(GuideAppPager::StaySeconds(70000), 70u);
  // The stay is held at 65535, the most two bytes can carry; 0xFFFFFFFF milliseconds would be over
  // four million seconds.
  EXPECT_EQ(GuideAppPager::StaySeconds(0xFFFFFFFFu), 65535u);
}

TEST_F(GuideAppPagerTest, APageFillsOnItsFirstVisitAndFetchesOnlyItsIds) {
  const std::vector<uint32_t> ids = Ids(300000001, 30);
  sim::infohub::SetAppInfo(300000002, "name", "第二个应用");
  m_pager->SetApps(ids);
  EXPECT_EQ(m_pager->Pages(), 3);
  // Setting a list alone creates no cells. The first eight appear only after ShowCurrentPage.
  EXPECT_EQ(Cells(), 0u);
  m_pager->ShowCurrentPage();
  EXPECT_TRUE(m_pager->IsFilled(0));
  EXPECT_FALSE(m_pager->IsFilled(1));
  EXPECT_EQ(Cells(), 8u);
  EXPECT_EQ(Batches(), (std::vector<std::vector<uint32_t>>{Ids(300000001, 8)}));
  EXPECT_EQ(Caption(m_pager->CellOf(300000002)), u"第二个应用");

  m_pager->OnNextPage();
  m_pager->OnNextPage();
  m_pager->OnNextPage();  // back to page 0: filled already
  EXPECT_EQ(Cells(), 24u);
  // Three turns add two batches, not three, because returning to page 0 finds it filled and
  // fetches nothing.
  EXPECT_EQ(Batches(), (std::vector<std::vector<uint32_t>>{Ids(300000001, 8), Ids(300000009, 8), Ids(300000017, 8)}));
  EXPECT_EQ(m_pager->CellOf(300000025), nullptr) << "records after the 24th are never shown";

  // A new list empties the cells and fills again on the next visit.
  m_pager->SetApps(Ids(300000101, 3));
  EXPECT_EQ(m_pager->Pages(), 1);
  BOOL hidden = FALSE;
  // The cell object from the old list is still there but hidden, and it takes the new id when the
  // page is filled again.
  m_pager->CellAt(0)->GetHidden(&hidden);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(m_pager->CellOf(300000001), nullptr);
  m_pager->ShowCurrentPage();
  UINT32 id = 0;
  m_pager->CellAt(0)->get_Id(&id);
  EXPECT_EQ(id, 300000101u);
  EXPECT_EQ(Batches().back(), Ids(300000101, 3));
}

TEST_F(GuideAppPagerTest, EmptyIdsAndRepeatsLeaveTheirIndexEmpty) {
  // Index 1 has the empty id and index 2 repeats index 0. Both stay without a cell, the record
  // after them keeps index 3, and the batch asks for each id once.
  m_pager->SetApps({300000001, 0xFFFFFFFFu, 300000001, 300000002});
  m_pager->ShowCurrentPage();
  EXPECT_TRUE(m_pager->CellAt(0));
  EXPECT_FALSE(m_pager->CellAt(1));
  EXPECT_FALSE(m_pager->CellAt(2));
  EXPECT_TRUE(m_pager->CellAt(3));
  EXPECT_EQ(Batches(), (std::vector<std::vector<uint32_t>>{{300000001, 300000002}}));

  // A list of nothing but empty ids still counts as one page, and the ids of the list before it
  // can no longer be found.
  m_pager->SetApps(std::vector<uint32_t>(5, 0xFFFFFFFFu));
  EXPECT_EQ(m_pager->Pages(), 1);
  m_pager->ShowCurrentPage();
  EXPECT_EQ(m_pager->CellOf(300000001), nullptr);
}

TEST_F(GuideAppPagerTest, TurnsWrapAround) {
  struct Row {
    size_t records;
    std::vector<char> turns;  // 'n' next, 'p' previous
    std::vector<int> pages;   // the page in view after each
  };
  // With 8 records there is one page, so both turns stay on 0. With 20 there are three, so going
  // back from 0 leads to 2, and going on from 2 leads to 0.
  const std::vector<Row> rows = {
      {8, {'n', 'p'}, {0, 0}},
      {9, {'n', 'n', 'p', 'p'}, {1, 0, 1, 0}},
      {20, {'p', 'p', 'n', 'n', 'n'}, {2, 1, 2, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.records);
    // Ends a slide left running by the row before, so that every row starts with its pages at
    // rest.
    m_pager->FinishSlide();
    m_pager->SetApps(Ids(300000001, row.records));
    for (size_t i = 0; i < row.turns.size(); ++i) {
      row.turns[i] == 'n' ? m_pager->OnNextPage() : m_pager->OnPrevPage();
      EXPECT_EQ(m_pager->CurrentPage(), row.pages[i]) << i;
    }
    // Back to page 0 for the next row.
    while (m_pager->CurrentPage() != 0) m_pager->OnNextPage();
  }
}

TEST_F(GuideAppPagerTest, TheButtonsTurnThePages) {
  m_pager->SetApps(Ids(300000001, 12));
  ATL::CComQIPtr<ILXEventSupporter> next(m_tree.Child(u"NextBtn"));
  ASSERT_TRUE(next);
  // The page buttons answer to event 0x1003, whereas an app cell is opened by event 1.
  ASSERT_EQ(S_OK, next->FireEvent(0x1003, nullptr));
  EXPECT_EQ(m_pager->CurrentPage(), 1);
  ATL::CComQIPtr<ILXEventSupporter> prev(m_tree.Child(u"PreBtn"));
  ASSERT_EQ(S_OK, prev->FireEvent(0x1003, nullptr));
  EXPECT_EQ(m_pager->CurrentPage(), 0);
}

TEST_F(GuideAppPagerTest, ASlideEndsWithEveryPageOnItsTarget) {
  m_pager->SetApps(Ids(300000001, 20));
  m_pager->ShowCurrentPage();
  m_pager->OnNextPage();
  ASSERT_TRUE(m_pager->IsSliding());
  // Pages beside the view, then all moving left by the same steps.
  EXPECT_EQ(m_tree.PageAt(0).x, 0);
  // The pages are laid out side by side, 320 apart, before anything moves.
  EXPECT_EQ(m_tree.PageAt(1).x, 320);
  EXPECT_EQ(m_tree.PageAt(2).x, 640);
  AdvanceAndRun(10);
  const LONG moved = 320 - m_tree.PageAt(1).x;
  // Ten milliseconds make one step: the distance is 320, the step is 45, and page 1 goes from 320
  // to 275 while page 0 moves to -45.
  EXPECT_EQ(moved, 45);
  EXPECT_EQ(m_tree.PageAt(0).x, -moved);
  // Two seconds are more than the slide takes, so the positions below are the final ones.
  AdvanceAndRun(2000);
  EXPECT_FALSE(m_pager->IsSliding());
  EXPECT_EQ(m_tree.PageAt(0).x, -320);
  EXPECT_EQ(m_tree.PageAt(1).x, 0);
  EXPECT_EQ(m_tree.PageAt(2).x, 320);

  // Toward the previous page: from 1 back to 0.
  m_pager->OnPrevPage();
  EXPECT_EQ(m_pager->SlideDirection(), GuideAppPager::kTowardPrevious);
  AdvanceAndRun(2000);
  EXPECT_EQ(m_tree.PageAt(0).x, 0);
  EXPECT_EQ(m_tree.PageAt(1).x, 320);
  // With three pages in a ring, page 2 is the one before page 0, so it ends on the left of the
  // view and not behind page 1.
  EXPECT_EQ(m_tree.PageAt(2).x, -320);
}

TEST_F(GuideAppPagerTest, ATurnDuringASlideSnapsFirst) {
  m_pager->SetApps(Ids(300000001, 20));
  m_pager->ShowCurrentPage();
  m_pager->OnNextPage();
  AdvanceAndRun(30);
  // These two checks make sure the second turn really interrupts a slide; had it already ended,
  // the test would prove nothing about snapping.
  ASSERT_TRUE(m_pager->IsSliding());
  ASSERT_NE(m_tree.PageAt(1).x, 0);
  m_pager->OnNextPage();
  // The first slide's targets were reached at once: page 1 at 0, then page
  // 2 placed beside it.
  EXPECT_EQ(m_pager->CurrentPage(), 2);
  EXPECT_EQ(m_tree.PageAt(1).x, 0);
  EXPECT_EQ(m_tree.PageAt(2).x, 320);
  AdvanceAndRun(2000);
  EXPECT_EQ(m_tree.PageAt(2).x, 0);
  EXPECT_EQ(m_tree.PageAt(1).x, -320);
  EXPECT_FALSE(m_pager->IsSliding());
}

TEST_F(GuideAppPagerTest, DotsFollowThePageInView) {
  m_pager->SetApps(Ids(300000001, 12));
  m_pager->ShowCurrentPage();
  // Gives the path of a dot's picture, or an empty string when no image was ever set on it.
  auto picture = [&](LPCWSTR dot) {
    ATL::CComQIPtr<ILXImageElement> element(m_tree.Child(dot));
    ATL::CComPtr<ILXImage> image;
    ATL::CComBSTR path;
    if (SUCCEEDED(element->GetImage(&image)) && image) image->GetPath(&path);
    return path.m_str ? std::u16string(path.m_str) : std::u16string();
  };
  EXPECT_NE(picture(u"Dot1").find(u"dot_focus.png"), std::u16string::npos);
  EXPECT_NE(picture(u"Dot2").find(u"dot_normal.png"), std::u16string::npos);
  EXPECT_TRUE(picture(u"Dot3").empty()) << "a dot beyond the count is left alone";
  RECT rect{};
  m_tree.Child(u"Dot2")->GetRect(&rect);
  // With two pages the second dot is the last one and so has the rightmost position.
  EXPECT_EQ(rect.left, 259);
  EXPECT_EQ(rect.top, 12);
  m_pager->OnNextPage();
  EXPECT_NE(picture(u"Dot2").find(u"dot_focus.png"), std::u16string::npos);
}

TEST_F(GuideAppPagerTest, HoverLooks) {
  m_pager->SetApps(Ids(300000001, 12));
  // Entering the previous button also changes the look of the next button, to the skin without a
  // separator. Leaving it brings the usual skin back.
  m_pager->OnMouseEnter(m_tree.Child(u"PreBtn"));
  EXPECT_EQ(Skin(u"AppFrame"), u"RecommendAppFrameBkg_Hover");
  EXPECT_EQ(Skin(u"NextBtn"), u"GuideScreen_NoSep_NextPageBtn");
  for (LPCWSTR name : {u"PreBtn", u"NextBtn", u"Dot1", u"Dot2"}) EXPECT_FALSE(Hidden(name));
  m_pager->OnMouseLeave(m_tree.Child(u"PreBtn"));
  EXPECT_EQ(Skin(u"AppFrame"), u"RecommendAppFrameBkg_Normal");
  EXPECT_EQ(Skin(u"NextBtn"), u"GuideScreen_NextPageBtn");
  for (LPCWSTR name : {u"PreBtn", u"NextBtn", u"Dot1", u"Dot2"}) EXPECT_TRUE(Hidden(name));
  // Leaving another element keeps the next button's look.
  m_pager->OnMouseEnter(m_tree.Child(u"AppFrame"));
  EXPECT_EQ(Skin(u"NextBtn"), u"GuideScreen_NextPageBtn");
}

TEST_F(GuideAppPagerTest, AMissingPartRefusesTheAttach) {
  // A second pager is needed because the fixture's own was attached in SetUp, when all parts still
  // had their names. Renaming one page is enough to make Attach return false.
  GuideAppPager pager(pandrel::test::TestPagerParams());
  m_tree.Child(u"Page3")->SetName(u"Elsewhere");
  EXPECT_FALSE(pager.Attach(m_tree.root));
}

TEST_F(GuideAppPagerTest, ACellClickOpensItsApp) {
  sim::infohub::SetQuickAppInfo(300000003, "run_url", "http://apps.example/run");
  // Marked as installed, so the click leads to a start and its run report only, with no install
  // report beside it.
  sim::infohub::SetAppInstalled(300000003, true);
  m_pager->SetApps(Ids(300000001, 4));
  m_pager->ShowCurrentPage();
  ATL::CComQIPtr<ILXEventSupporter> cell(m_pager->CellOf(300000003));
  ASSERT_TRUE(cell);
  ASSERT_EQ(S_OK, cell->FireEvent(1, nullptr));
  ASSERT_EQ(sim::orvixcore::Starts().size(), 1u);
  EXPECT_EQ(sim::orvixcore::Starts()[0].appId, 300000003u);
  EXPECT_EQ(sim::orvixcore::Starts()[0].text, u"startSource=guide_screen_test");
  EXPECT_EQ(sim::infohub::ButtonReports(), std::vector<std::string>{"0x8001e01"});
}

}  // namespace
