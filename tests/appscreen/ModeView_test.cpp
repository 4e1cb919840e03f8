// The mode views' base: showing and hiding at once, with a fade, or only
// (de)activating; the fade runs its 300 ms on the virtual clock and leaves a
// hidden view opaque.
#include <gtest/gtest.h>

#include "appscreen/ModeView.h"
#include "core/ElementTestSupport.h"
#include "support/PlatformFixture.h"
#include "winapi/clock.h"
#include "winapi/window.h"
#include "winapi/region_sim.h"

namespace pandrel::test {
namespace {

class TestView : public CModeView {
 public:
  explicit TestView(ILXFrame* element) { m_element = element; }
  bool IsBackgroundMenuAllowed() override { return true; }
  void PrepareBackgroundMenu(RightButtonMenu*) override {}
  bool OnBackgroundMenuCommand(int, POINT) override { return true; }
  void SetActive(int active) override { activations.push_back(active); }
  std::vector<int> activations;
};

class ModeViewTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&window)));
    ASSERT_EQ(S_OK, window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, window->SetRect(RECT{0, 0, 200, 100}));
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    element = NewFrame();
    ASSERT_EQ(S_OK, element->Create(window, 0));
  }
  void TearDown() override {
    if (window) (void)window->Destroy();
    element.Release();
    window.Release();
    PlatformFixture::TearDown();
  }
  BOOL Hidden() {
    BOOL hidden = FALSE;
    EXPECT_EQ(S_OK, element->GetHidden(&hidden));
    return hidden;
  }
  LONG Alpha() {
    LONG alpha = 0;
    EXPECT_EQ(S_OK, element->GetAlpha(&alpha));
    return alpha;
  }

  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<ILXFrame> element;
};

TEST_F(ModeViewTest, ShowAndHideByAnimateValue) {
  struct Case {
    int animate;
    BOOL hiddenBefore;
    BOOL hiddenAfterShow;
    BOOL hiddenAfterHide;
    DWORD clockAtLeast;
  };
  // 0 at once, 1 a fade of 300 ms each way, 7 only activates.
  const Case cases[] = {{0, TRUE, FALSE, TRUE, 0}, {1, TRUE, FALSE, TRUE, 600}, {7, TRUE, TRUE, TRUE, 0},
                        {7, FALSE, FALSE, FALSE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.animate) + (c.hiddenBefore ? " hidden" : " shown"));
    TestView view(element);
    ASSERT_EQ(S_OK, element->SetHidden(c.hiddenBefore));
    ASSERT_EQ(S_OK, element->SetAlpha(200));
    const DWORD start = GetTickCount();
    view.Show(c.animate);
    EXPECT_EQ(c.hiddenAfterShow, Hidden());
    // Showing at once leaves the alpha alone; a fade ends opaque.
    EXPECT_EQ(c.animate == 1 ? 255 : 200, Alpha());
    view.Hide(c.animate);
    EXPECT_EQ(c.hiddenAfterHide, Hidden());
    EXPECT_EQ(c.animate == 1 ? 255 : 200, Alpha());
    EXPECT_EQ((std::vector<int>{1, 0}), view.activations);
    EXPECT_GE(GetTickCount() - start, c.clockAtLeast);
  }
}

TEST_F(ModeViewTest, WithoutAnElementNothingHappens) {
  TestView view(nullptr);
  view.Show(1);
  view.Hide(0);
  EXPECT_TRUE(view.activations.empty());
}

// The fade waits between its steps: the virtual clock moves, the window is
// repainted at each step, and the alpha climbs on the way.
TEST_F(ModeViewTest, FadeAlphaEndsOnTheVirtualClockAndRepaintsEachStep) {
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, element->GetWindowHandle(&hwnd));
  const size_t repaints = sim::winapi::UpdateWindowCount(hwnd);
  const DWORD start = GetTickCount();
  CModeView::FadeAlpha(element, 300, 0, 255);
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, 300u);
  EXPECT_LT(elapsed, 300u + 2 * CModeView::kFadeStepMs);
  EXPECT_GE(sim::winapi::UpdateWindowCount(hwnd) - repaints, 300u / CModeView::kFadeStepMs);
  EXPECT_GT(Alpha(), 200);
  EXPECT_LT(Alpha(), 255);  // the caller sets the final value

  const DWORD before = GetTickCount();
  CModeView::FadeAlpha(element, 0, 0, 255);
  EXPECT_EQ(before, GetTickCount());
}

}  // namespace
}  // namespace pandrel::test
