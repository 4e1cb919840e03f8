// Fades and slides seen through CLXAnimationEvent on the virtual clock: they
// finish after the number of steps the cards compute, one step every
// kLXAnimationStepMs; a stopped animation, or one whose owner went, reports
// nothing more.
#include <memory>

#include "LXTestSupport.h"

namespace lxtest {
namespace {

class Owner {
 public:
  Owner() { m_animation.SetMethod(&Owner::OnAnimationEvent); }
  HRESULT OnAnimationEvent(LONG code, LONG value) {
    reports.emplace_back(code, value);
    return S_OK;
  }
  size_t Steps() const {
    size_t n = 0;
    for (const auto& r : reports) n += r.first == LXA_STEP ? 1 : 0;
    return n;
  }
  bool Finished() const { return !reports.empty() && reports.back().first == LXA_FINISHED; }

  std::vector<std::pair<LONG, LONG>> reports;
  CLXAnimationEventPtr<Owner> m_animation{this};
};

// The cards' fade length: (255 - alpha) / 40 + 1 fading in, alpha / 40 + 1 fading out.
LONG FadeInLength(LONG alpha) { return (255 - alpha) / 40 + 1; }
LONG FadeOutLength(LONG alpha) { return alpha / 40 + 1; }

class LXAnimationEventTest : public LXTest {
 protected:
  void SetUp() override {
    LXTest::SetUp();
    window = Load(u"lxbindings.xml|testwin");
    ASSERT_TRUE(window);
    panel = Child(window, u"panel");
  }
  void TearDown() override {
    if (window) (void)window->Destroy();
    LXTest::TearDown();
  }
  static LONG Alpha(ILXElement* element) {
    LONG alpha = -1;
    ATL::CComQIPtr<ILXFrame> frame(element);
    EXPECT_EQ(S_OK, frame->GetAlpha(&alpha));
    return alpha;
  }
  static void AdvanceSteps(LONG steps) { AdvanceAndRun(static_cast<uint64_t>(steps) * kLXAnimationStepMs); }
  ATL::CComPtr<ILXElement> window, panel;
};

TEST_F(LXAnimationEventTest, AFadeFinishesAfterTheStepsTheCardsCompute) {
  struct Row {
    const char* what;
    LONG from, to, length;
  };
  const Row rows[] = {
      {"a full fade in", 0, 255, FadeInLength(0)},          // 7
      {"a fade in from halfway", 120, 255, FadeInLength(120)},  // 4
      {"a fade out from halfway", 120, 0, FadeOutLength(120)},  // 4
      {"a full fade out", 255, 0, FadeOutLength(255)},         // 7
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Owner owner;
    ASSERT_EQ(S_OK, Util::LX::LightInLightOut(window, row.from, row.to, row.length, 0, 0, 0, TRUE, TRUE,
                                              owner.m_animation));
    EXPECT_EQ(row.from, Alpha(window));  // the start value at once
    AdvanceSteps(row.length - 1);
    EXPECT_EQ(static_cast<size_t>(row.length - 1), owner.Steps());
    EXPECT_FALSE(owner.Finished());
    AdvanceSteps(1);
    EXPECT_EQ(static_cast<size_t>(row.length), owner.Steps());
    ASSERT_TRUE(owner.Finished());
    EXPECT_EQ(row.length, owner.reports.back().second);
    EXPECT_EQ(row.to, Alpha(window));
    const size_t reported = owner.reports.size();
    AdvanceSteps(10);
    EXPECT_EQ(reported, owner.reports.size());
  }
  EXPECT_EQ(0u, sim::uikit::RunningAnimationCount());
}

TEST_F(LXAnimationEventTest, ASlideFinishesAfterItsLengthAtTheTargetRectangle) {
  Owner owner;
  const RECT from{0, 0, 400, 300};
  const RECT to{0, 0, 400, 0};  // folded to its top edge, as the cards hide
  ASSERT_EQ(S_OK, Util::LX::SlideFrame(panel, from, to, FadeInLength(0), -100, 0, 0, 0, TRUE, TRUE,
                                       owner.m_animation));
  AdvanceSteps(6);
  EXPECT_EQ(6u, owner.Steps());
  EXPECT_FALSE(owner.Finished());
  AdvanceSteps(1);
  ASSERT_TRUE(owner.Finished());
  EXPECT_EQ((std::pair<LONG, LONG>{LXA_FINISHED, 7}), owner.reports.back());
  RECT rect{};
  ATL::CComQIPtr<ILXFrame> frame(panel);
  ASSERT_EQ(S_OK, frame->GetRect(&rect));
  EXPECT_EQ(to.bottom, rect.bottom);
  EXPECT_EQ(to.right, rect.right);
}

TEST_F(LXAnimationEventTest, AStoppedAnimationReportsNothingMore) {
  Owner fade;
  Owner slide;
  ASSERT_EQ(S_OK, Util::LX::LightInLightOut(window, 0, 255, 7, 0, 0, 0, TRUE, TRUE, fade.m_animation));
  ASSERT_EQ(S_OK, Util::LX::SlideFrame(panel, RECT{0, 0, 400, 300}, RECT{0, 0, 400, 0}, 7, 0, 0, 0, 0, TRUE,
                                       TRUE, slide.m_animation));
  AdvanceSteps(2);
  ASSERT_EQ(2u, fade.Steps());
  ASSERT_EQ(2u, slide.Steps());
  EXPECT_EQ(S_OK, Util::LX::StopLightInLightOut(window));
  EXPECT_EQ(S_OK, Util::LX::StopSlideFrame(panel));
  EXPECT_EQ(S_FALSE, Util::LX::StopLightInLightOut(window));
  AdvanceSteps(20);
  EXPECT_EQ(2u, fade.reports.size());
  EXPECT_EQ(2u, slide.reports.size());
  EXPECT_EQ(0u, sim::uikit::RunningAnimationCount());
}

TEST_F(LXAnimationEventTest, AnAnimationOutlivingItsOwnerReportsToNobody) {
  auto owner = std::make_unique<Owner>();
  ASSERT_EQ(S_OK, Util::LX::LightInLightOut(window, 0, 255, 7, 0, 0, 0, TRUE, TRUE, owner->m_animation));
  AdvanceSteps(3);
  owner.reset();
  AdvanceSteps(10);  // the animation runs out; ASan reports any call into the freed owner
  EXPECT_EQ(255, Alpha(window));
}

}  // namespace
}  // namespace lxtest
