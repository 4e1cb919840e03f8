// Where the overlay's arrows, grey icons and callout cards go, as a table
// against the navigation buttons, and the frame's answers it reads: the
// callout cards follow the toolbar's app-store and wallpaper buttons.
#include "instructor/InstructorPlacement.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../frame/FrameTestSupport.h"
#include "winapi/sysmetrics.h"

namespace pandrel::test {
namespace {

using namespace InstructorPlacement;

// Turns the list of moves into a lookup by element. An element listed twice fails the test, but
// the later position is still kept so the remaining checks can run.
std::map<int, POINT> ByElement(const std::vector<Move>& moves) {
  std::map<int, POINT> out;
  for (const Move& m : moves) {
    EXPECT_EQ(out.count(m.element), 0u) << "placed twice: " << m.element;
    out[m.element] = m.to;
  }
  return out;
}

TEST(InstructorPlacement, AgainstTheNavigationButtons) {
  Inputs in;
  // The overlay begins at x 40, so each screen position loses 40 on its way to an overlay
  // position. The arrow for the first button lands at 300 - 35 - 40 = 225, and the app-market card
  // at 900 - 40 - 103 = 757.
  in.overlay = POINT{40, 0};
  in.workLeft = 40;
  in.navLeft = {300, 344, 388, 432};
  in.appStoreLeft = 900;
  in.wallpaperLeft = 940;
  const auto placed = ByElement(Place(in));
  struct Row {
    int element;
    LONG x;
    LONG y;
  };
  const std::vector<Row> rows = {
      {kMirrorIconGrey, 300 - 40 + 1, 19},     {kMirrorIconGreyPlus, 300 - 40, 20},
      {kAppIconGrey, 344 - 40, 20},            {kAppIconGreyPlus, 344 - 40, 20},
      {kGuideIconGrey, 388 - 40 - 1, 20},      {kGuideIconGreyPlus, 388 - 40, 20},
      {kNavigateIconGrey, 432 - 40, 20},       {kNavigateIconGreyPlus, 432 - 40, 20},
      {kArrowForMirrorPlus, 300 - 35 - 40, 20}, {kArrowForAppPlus, 344 - 37 - 40, 19},
      {kArrowForGuidePlus, 388 - 38 - 40, 20}, {kArrowForNavigatePlus, 432 - 37 - 40, 19},
      {kCardAppMarket, 900 - 40 - 103, 22},    {kCardWallpaperChange, 940 - 40 - 88, 20},
  };
  // The equal count together with the lookup of each row proves that nothing is placed beyond the
  // table.
  ASSERT_EQ(placed.size(), rows.size());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.element);
    ASSERT_EQ(placed.count(row.element), 1u);
    EXPECT_EQ(placed.at(row.element).x, row.x);
    EXPECT_EQ(placed.at(row.element).y, row.y);
  }
}

// The two optional toolbar positions are left unset. Their cards must then be missing from the
// result altogether, not placed at some default, which leaves 12 of the 14 moves.
TEST(InstructorPlacement, CalloutCardsWithoutTheirButtonStay) {
  Inputs in;
  in.navLeft = {10, 20, 30, 40};
  const auto placed = ByElement(Place(in));
  EXPECT_EQ(placed.count(kCardAppMarket), 0u);
  EXPECT_EQ(placed.count(kCardWallpaperChange), 0u);
  EXPECT_EQ(placed.size(), 12u);
}

// A title bar whose navigation button of screen key k stands at 100 * (k &
// 0xFF), whose toolbar knows the app-store and wallpaper buttons under their
// group-1 keys, and which answers the bare keys 3 and 4 with something else.
class PlacementTitleBar : public ITitleBar {
 public:
  void Init() override {}
  void Show() override {}
  void Rebuild() override {}
  HWND GetWindowHandle() override { return nullptr; }
  // Only the low byte of the key decides the position, so the button for screen 3 begins at 300. A
  // null rectangle is accepted.
  int GetNavButtonRect(int key, RECT* rect) override {
    if (rect) *rect = RECT{100 * (key & 0xFF), 10, 100 * (key & 0xFF) + 40, 50};
    return 1;
  }
  int GetOwnerElement(ILXElement**) override { return 1; }
  int AddElement(ILXElement*, int, int) override { return 1; }
  int GetToolbarElementState(int key, RECT* rect, int* hidden) override {
    // The bare keys answer 7. Code that asked without the group would read 7 where the test
    // expects 1500 or 1540, and so be caught. Other keys return without writing to the outputs.
    LONG left = 0;
    if (key == kAppStoreKey) left = 1500;
    else if (key == kWallpaperKey) left = 1540;
    else if (key == 3 || key == 4) left = 7;
    else return 1;
    if (rect) *rect = RECT{left, 0, left + 30, 30};
    if (hidden) *hidden = 0;
    return 1;
  }
};

class InstructorPlacementFrameTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    // Installed before Desk_Init, because the frame makes its title bar from this factory while it
    // starts up.
    m_titleBar = DesktopPartFactories::SetTitleBar([]() -> ITitleBar* { return new PlacementTitleBar(); });
    Desk_Init();
  }
  void TearDown() override {
    // The frame goes first, while the factory it used is still in place, and the saved one is put
    // back afterwards.
    FrameFixture::TearDown();
    DesktopPartFactories::SetTitleBar(m_titleBar);
    m_fakes.reset();
  }
  std::unique_ptr<FakeAddinScope> m_fakes;
  TitleBarFactory m_titleBar = nullptr;
};

TEST_F(InstructorPlacementFrameTest, ReadsTheToolbarUnderItsGroupKeys) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const Inputs in = FromFrame(POINT{work.left, work.top});
  EXPECT_EQ(in.workLeft, work.left);
  ASSERT_TRUE(in.appStoreLeft.has_value());
  ASSERT_TRUE(in.wallpaperLeft.has_value());
  EXPECT_EQ(*in.appStoreLeft, 1500);
  EXPECT_EQ(*in.wallpaperLeft, 1540);
  for (int screen = 1; screen <= 4; ++screen) {
    // Screen numbers run from 1 to 4 and the array from 0 to 3, hence the minus one. The rectangle
    // starts at zero, so a call that wrote nothing would fail the last check.
    SCOPED_TRACE(screen);
    RECT rect{};
    (void)Desk_GetNavButtonRectById(screen, &rect);
    EXPECT_EQ(in.navLeft[static_cast<size_t>(screen - 1)], rect.left);
    EXPECT_GT(rect.left, 0) << "the navigation button of a registered screen";
  }
  const auto placed = ByElement(Place(in));
  // Puts the numbers read from the frame through Place, so that reading and placing are also
  // checked together.
  EXPECT_EQ(placed.at(kCardAppMarket).x, 1500 - work.left - 103);
  EXPECT_EQ(placed.at(kArrowForMirrorPlus).x, in.navLeft[0] - 35 - work.left);
}

}  // namespace
}  // namespace pandrel::test
