// Where the title bar goes: centred on the navigation container, kept 60
// pixels clear of the right container, 40 pixels high right above the work
// area; first as arithmetic, then on the simulated screen for taskbars at
// every edge.
#include "frame/TitleBarLayout.h"

#include "TitleBarTestSupport.h"
#include "uikit/LXEdit.h"
#include "uikit/LXWindow.h"

namespace pandrel::test {
namespace {

TEST(TitleBarPlacement, CentresTheNavigationContainerAndKeepsTheGapToTheRightContainer) {
  struct Row {
    int line;
    RECT work;
    LONG navigate;
    LONG right;
    LONG offset;
    RECT bar;
  };
  const Row rows[] = {
      // Centred: (1920 - 400) / 2.
      {__LINE__, {0, 52, 1920, 1039}, 400, 500, 760, {760, 12, 1920, 52}},
      // 312 + 400 + 60 + 500 > 1024: the bar moves left to keep the gap.
      {__LINE__, {0, 52, 1024, 728}, 400, 500, 64, {64, 12, 1024, 52}},
      // Exactly the gap: no move.
      {__LINE__, {0, 52, 1024, 728}, 400, 252, 312, {312, 12, 1024, 52}},
      // One pixel less than the gap: one pixel to the left.
      {__LINE__, {0, 52, 1024, 728}, 400, 253, 311, {311, 12, 1024, 52}},
      // An odd difference rounds toward zero.
      {__LINE__, {0, 52, 1025, 728}, 400, 100, 312, {312, 12, 1025, 52}},
      // A taskbar at the left: the same offset as for a work area 62 pixels
      // narrower from 0, the bar's left edge 62 further.
      {__LINE__, {62, 52, 1920, 1080}, 400, 500, 729, {791, 12, 1920, 52}},
      {__LINE__, {62, 52, 1086, 1080}, 400, 500, 64, {126, 12, 1086, 52}},
      // Wider together than W - 60: the bar begins left of the work area.
      {__LINE__, {0, 52, 1024, 728}, 600, 500, -136, {-136, 12, 1024, 52}},
      // A taskbar at the top 40 high: the work area begins at 93.
      {__LINE__, {0, 93, 1920, 1080}, 400, 500, 760, {760, 53, 1920, 93}},
      // Empty containers.
      {__LINE__, {0, 52, 1920, 1039}, 0, 0, 960, {960, 12, 1920, 52}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line));
    const LONG width = row.work.right - row.work.left;
    const TitleBarPlacement placement = ComputeTitleBarPlacement(row.work, width, row.navigate, row.right);
    EXPECT_EQ(placement.offset, row.offset);
    EXPECT_EQ(RectText(placement.bar), RectText(row.bar));
    EXPECT_EQ(RectText(placement.container), RectText(RECT{0, 0, width - row.offset, 40}));
  }
}

// The same rules applied by the real bar: the window, its four containers
// and the right container at the bar's right edge.
class TitleBarLayoutTest : public TitleBarFixture {};

TEST_F(TitleBarLayoutTest, TheBarFollowsScreenWidthAndTaskbarEdge) {
  using sim::desktop::Edge;
  struct Row {
    int line;
    int screenWidth;
    Edge edge;
    int thickness;
    LONG navigate;
    LONG right;
    RECT bar;
  };
  const Row rows[] = {
      {__LINE__, 1920, Edge::Bottom, 40, 400, 500, {760, 12, 1920, 52}},
      {__LINE__, 1024, Edge::Bottom, 40, 400, 500, {64, 12, 1024, 52}},
      {__LINE__, 1025, Edge::Bottom, 40, 400, 100, {312, 12, 1025, 52}},
      // The taskbar 61 wide at the left leaves the work area from 62.
      {__LINE__, 1920, Edge::Left, 61, 400, 500, {791, 12, 1920, 52}},
      {__LINE__, 1086, Edge::Left, 61, 400, 500, {126, 12, 1086, 52}},
      {__LINE__, 1024, Edge::Bottom, 40, 600, 500, {-136, 12, 1024, 52}},
      {__LINE__, 1920, Edge::Top, 40, 400, 500, {760, 53, 1920, 93}},
      // At the right, 50 wide: the work area ends at 1869.
      {__LINE__, 1920, Edge::Right, 50, 400, 500, {734, 12, 1869, 52}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("line " + std::to_string(row.line));
    sim::desktop::SetScreenSize(row.screenWidth, 1080);
    sim::desktop::Taskbar taskbar;
    taskbar.edge = row.edge;
    taskbar.thickness = row.thickness;
    sim::desktop::SetTaskbar(taskbar);
    SettleMetrics();
    MakeBar();
    ASSERT_TRUE(Win());
    SetNavigateWidth(row.navigate);
    SetRightWidth(row.right);
    m_bar->Show();

    EXPECT_EQ(RectText(WindowRect()), RectText(row.bar));
    const LONG barWidth = row.bar.right - row.bar.left;
    for (LPCWSTR name : {u"OrvixContainer", u"OrvixContainerBK", u"WinContainer", u"WinContainerBK"}) {
      SCOPED_TRACE(Utf8(name));
      RECT rect{};
      ASSERT_EQ(S_OK, Part(name)->GetRect(&rect));
      EXPECT_EQ(RectText(rect), RectText(RECT{0, 0, barWidth, 40}));
    }
    RECT left{};
    RECT right{};
    (void)Part(u"NavigatePanelContainer")->GetRect(&left);
    (void)Part(u"RightPanelContainer")->GetRect(&right);
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(right.right, barWidth);
    EXPECT_GE(right.left - left.right, 60);

    m_bar.reset();
    m_rightElement.Release();
    DesktopMetrics::Release();
  }
}

TEST_F(TitleBarLayoutTest, EveryRelayoutHidesTheOrvixBackgroundAndShowsTheWindowsOne) {
  SettleMetrics();
  MakeBar();
  ASSERT_TRUE(Win());
  (void)Part(u"OrvixContainerBK")->SetHidden(FALSE);
  (void)Part(u"WinContainerBK")->SetHidden(TRUE);
  (void)Part(u"WinContainer")->SetHidden(TRUE);
  (void)Part(u"OrvixContainer")->SetHidden(TRUE);
  ASSERT_EQ(S_OK, Win()->Relayout());
  BOOL hidden = FALSE;
  (void)Part(u"OrvixContainerBK")->GetHidden(&hidden);
  EXPECT_TRUE(hidden);
  (void)Part(u"WinContainerBK")->GetHidden(&hidden);
  EXPECT_FALSE(hidden);
  (void)Part(u"WinContainer")->GetHidden(&hidden);
  EXPECT_FALSE(hidden);
  // Its visibility is not the relayout's.
  (void)Part(u"OrvixContainer")->GetHidden(&hidden);
  EXPECT_TRUE(hidden);
}

TEST_F(TitleBarLayoutTest, ARelayoutKeepsTheFocusInTheBoxBeingTypedInto) {
  SettleMetrics();
  MakeBar();
  ASSERT_TRUE(Win());
  ATL::CComPtr<ILXEdit> edit;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Edit, __uuidof(ILXEdit), reinterpret_cast<void**>(&edit)));
  ATL::CComQIPtr<ILXFrame> frame(edit);
  (void)frame->SetName(u"box");
  (void)frame->SetRect(RECT{0, 0, 120, 24});
  ASSERT_EQ(S_OK, m_bar->AddElement(frame, 1, 2));
  ATL::CComQIPtr<ILXControl> control(edit);
  ASSERT_EQ(S_OK, control->SetFocus());
  ATL::CComQIPtr<ILXFocusMgr> focusMgr(Win()->ThisElement());
  ASSERT_TRUE(focusMgr);
  auto focused = [&] {
    ATL::CComPtr<ILXElement> focus;
    (void)focusMgr->GetFocusElement(&focus);
    return NameOf(focus);
  };
  ASSERT_EQ(focused(), "box");
  // The relayout hides its containers and shows them again.
  ASSERT_EQ(S_OK, Win()->Relayout());
  EXPECT_EQ(focused(), "box");
  BOOL has = FALSE;
  EXPECT_EQ(S_OK, control->HasFocus(&has));
  EXPECT_TRUE(has);
}

TEST_F(TitleBarLayoutTest, TheNavigationPanelChangingSizeCentresTheBarAgain) {
  SettleMetrics();
  MakeBar();
  ASSERT_TRUE(Win());
  m_bar->Show();
  // A wider navigation panel reports its new size (1101), and the bar
  // follows without being asked.
  SetNavigateWidth(400);
  EXPECT_EQ(RectText(WindowRect()), RectText(RECT{760, 12, 1920, 52}));
  SetNavigateWidth(600);
  EXPECT_EQ(RectText(WindowRect()), RectText(RECT{660, 12, 1920, 52}));
}

}  // namespace
}  // namespace pandrel::test
