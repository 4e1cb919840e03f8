// Tooltips shown by the pointer resting on an element, on the virtual clock:
// the wait, the owner found up the tree, what hides a tip and when it comes
// back, and the plate composed above the windows.
#include "UikitTestSupport.h"

#include "uikit/uikit_render_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/input.h"

namespace uikit_test {
namespace {

constexpr uint32_t kPlateColor = 0xFFFFFFE1;

class TooltipTest : public MainWindowTest {
 protected:
  static std::u16string Shown() {
    const auto tip = sim::uikit::ShownTooltip();
    return tip ? tip->text : u"";
  }
};

TEST_F(TooltipTest, ShowsBelowTheCursorOnceThePointerRestsAndStandsAboveTheWindows) {
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  AdvanceAndRun(300);
  // A move over the same element starts the wait again.
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 2, at.y}));
  AdvanceAndRun(300);
  EXPECT_EQ(u"", Shown());
  AdvanceAndRun(250);
  const auto tip = sim::uikit::ShownTooltip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(u"Press me", tip->text);
  EXPECT_EQ(at.x + 2, tip->plate.left);
  EXPECT_EQ(at.y + 20, tip->plate.top);
  EXPECT_GT(tip->plate.right - tip->plate.left, 20);
  HCANVAS screen = sim::uikit::ComposeScreen();
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ(kPlateColor, sim::pixmill::CanvasPixel(screen, tip->plate.left + 2, tip->plate.bottom - 2));
  (void)DeleteCanvas(screen);
  // A changed text shows at once; the tip goes by itself after five seconds.
  ASSERT_EQ(S_OK, As<ILXFrame>(button)->SetTooltip(u"Line one\r\nLine two"));
  const auto twoLines = sim::uikit::ShownTooltip();
  ASSERT_TRUE(twoLines);
  EXPECT_GT(twoLines->plate.bottom - twoLines->plate.top, tip->plate.bottom - tip->plate.top);
  AdvanceAndRun(4900);
  EXPECT_EQ(u"Line one\r\nLine two", Shown());
  AdvanceAndRun(200);
  EXPECT_EQ(u"", Shown());
  AdvanceAndRun(1000);
  EXPECT_EQ(u"", Shown()) << "it stays away while the pointer stays";
}

TEST_F(TooltipTest, TheNearestAncestorWithATooltipOwnsItAndLeavingItHidesIt) {
  CComPtr<ILXElement> deep = Child(window, u"deep");
  ASSERT_EQ(S_OK, As<ILXFrame>(deep)->SetTooltip(u"Deep"));
  ASSERT_TRUE(sim::uikit::MouseMove(Center(Child(window, u"deepest"))));
  AdvanceAndRun(600);
  EXPECT_EQ(u"Deep", Shown());
  // Within the same owner it stays.
  ASSERT_TRUE(sim::uikit::MouseMove(Center(Child(window, u"deeper"))));
  EXPECT_EQ(u"Deep", Shown());
  // Onto another owner: that one's tip, after its own wait.
  ASSERT_TRUE(sim::uikit::MouseMove(Center(button)));
  EXPECT_EQ(u"", Shown());
  AdvanceAndRun(600);
  EXPECT_EQ(u"Press me", Shown());
  // Off every window: gone.
  ASSERT_FALSE(sim::uikit::MouseMove(POINT{5, 5}));
  EXPECT_EQ(u"", Shown());
  AdvanceAndRun(600);
  EXPECT_EQ(u"", Shown());
}

TEST_F(TooltipTest, PressWheelKeyAndHidingEndTheTipUntilThePointerComesBack) {
  struct Case {
    const char* what;
    std::function<void(POINT)> act;
  };
  const Case cases[] = {
      {"press", [](POINT at) { (void)sim::uikit::LeftDown(at); (void)sim::uikit::LeftUp(at); }},
      {"wheel", [](POINT at) { (void)sim::uikit::Wheel(at, -120); }},
      {"key", [](POINT) { (void)sim::uikit::KeyDown(VK_SHIFT); (void)sim::uikit::KeyUp(VK_SHIFT); }},
      {"hidden", [this](POINT) { (void)As<ILXFrame>(button)->SetHidden(TRUE); }},
  };
  const POINT at = Center(button);
  const POINT away = Center(Child(window, u"label"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(S_OK, As<ILXFrame>(button)->SetHidden(FALSE));
    ASSERT_TRUE(sim::uikit::MouseMove(away));
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    AdvanceAndRun(600);
    ASSERT_EQ(u"Press me", Shown());
    c.act(at);
    RunUntilIdle();
    EXPECT_EQ(u"", Shown());
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 1, at.y}));
    AdvanceAndRun(600);
    EXPECT_EQ(u"", Shown()) << "not again over the same owner";
  }
  ASSERT_EQ(S_OK, As<ILXFrame>(button)->SetHidden(FALSE));
  ASSERT_TRUE(sim::uikit::MouseMove(away));
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  AdvanceAndRun(600);
  EXPECT_EQ(u"Press me", Shown()) << "back after the pointer left";
  ASSERT_EQ(S_OK, As<ILXElement>(button)->Destroy());
  EXPECT_EQ(u"", Shown());
}

}  // namespace
}  // namespace uikit_test
