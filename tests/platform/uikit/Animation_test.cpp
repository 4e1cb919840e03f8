// Animations on the virtual clock: a fade and a slide end after the number
// of steps they were given, report each step and their end once, and a
// stopped animation reports nothing more.
#include "UikitTestSupport.h"

#include "winapi/window.h"

namespace uikit_test {
namespace {

using AnimationTest = UikitTest;

// The fade length of the cards: (255 - alpha) / 40 + 1 fading in,
// alpha / 40 + 1 fading out.
LONG FadeInLength(LONG alpha) { return (255 - alpha) / 40 + 1; }
LONG FadeOutLength(LONG alpha) { return alpha / 40 + 1; }

CComPtr<ILXFrame> NewFrame(RECT rect) {
  CComPtr<ILXFrame> frame;
  EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame),
                                         reinterpret_cast<void**>(&frame)));
  frame->Create(nullptr, 0);
  frame->SetRect(rect);
  return frame;
}

LONG AlphaOf(ILXFrame* frame) {
  LONG alpha = -1;
  frame->GetAlpha(&alpha);
  return alpha;
}

RECT RectOf(ILXFrame* frame) {
  RECT r{};
  frame->GetRect(&r);
  return r;
}

TEST_F(AnimationTest, FadeEndsAfterItsLengthInSteps) {
  struct Row {
    LONG from;
    LONG to;
    LONG length;
  };
  const Row rows[] = {
      {0, 255, FadeInLength(0)},      // 7, the full fade of a card
      {120, 255, FadeInLength(120)},  // 4
      {120, 0, FadeOutLength(120)},   // 4, a card hidden halfway in
      {255, 0, FadeOutLength(255)},   // 7
  };
  EXPECT_EQ(7, FadeInLength(0));
  EXPECT_EQ(4, FadeOutLength(120));
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
    CComPtr<ILXFrame> frame = NewFrame(RECT{0, 0, 10, 10});
    auto recorder = Make<AnimationRecorder>();
    ASSERT_EQ(S_OK, Util::LX::LightInLightOut(frame, row.from, row.to, row.length, 0, 0, 0, TRUE,
                                              TRUE, recorder));
    EXPECT_EQ(row.from, AlphaOf(frame));  // the start value at once
    AdvanceAndRun(static_cast<uint64_t>(row.length - 1) * kLXAnimationStepMs);
    EXPECT_EQ(0u, recorder->Finished());
    EXPECT_EQ(static_cast<size_t>(row.length - 1), recorder->reports.size());
    EXPECT_NE(row.to, AlphaOf(frame));
    AdvanceAndRun(kLXAnimationStepMs);
    EXPECT_EQ(row.to, AlphaOf(frame));
    ASSERT_EQ(1u, recorder->Finished());
    EXPECT_EQ(std::make_pair(LXA_FINISHED, row.length), recorder->reports.back());
    // Steps 1 .. length, then the end.
    for (LONG i = 0; i < row.length; ++i) {
      EXPECT_EQ(std::make_pair(LXA_STEP, i + 1), recorder->reports[i]);
    }
    AdvanceAndRun(10 * kLXAnimationStepMs);
    EXPECT_EQ(static_cast<size_t>(row.length + 1), recorder->reports.size());
    EXPECT_EQ(0u, sim::uikit::RunningAnimationCount());
  }
}

TEST_F(AnimationTest, SlideMovesAWindowAndEndsAfterItsLength) {
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  CComQIPtr<ILXFrame> frame(window);
  // A card unfolding downwards from its top edge, as the popup card opens.
  const RECT card{100, 240, 400, 390};
  const RECT folded{100, 240, 400, 240};
  const LONG length = FadeInLength(0);
  auto recorder = Make<AnimationRecorder>();
  ASSERT_EQ(S_OK, Util::LX::SlideFrame(window, folded, card, length, -100, 0, 0, 0, TRUE, TRUE,
                                       recorder));
  EXPECT_EQ(0, RectOf(frame).bottom - RectOf(frame).top);
  AdvanceAndRun(kLXAnimationStepMs);
  // Fast first with easing -100: more than a linear seventh.
  const LONG firstHeight = RectOf(frame).bottom - RectOf(frame).top;
  EXPECT_GT(firstHeight, 150 / 7);
  AdvanceAndRun(static_cast<uint64_t>(length - 2) * kLXAnimationStepMs);
  EXPECT_EQ(0u, recorder->Finished());
  AdvanceAndRun(kLXAnimationStepMs);
  EXPECT_EQ(1u, recorder->Finished());
  const RECT end = RectOf(frame);
  EXPECT_EQ(card.top, end.top);
  EXPECT_EQ(card.bottom, end.bottom);
  HWND hwnd = nullptr;
  frame->GetWindowHandle(&hwnd);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(390, r.bottom);
}

TEST_F(AnimationTest, StoppedAnimationReportsNothingMore) {
  CComPtr<ILXFrame> frame = NewFrame(RECT{0, 0, 100, 100});
  auto fade = Make<AnimationRecorder>();
  auto slide = Make<AnimationRecorder>();
  ASSERT_EQ(S_OK, Util::LX::LightInLightOut(frame, 255, 0, 7, 0, 0, 0, TRUE, TRUE, fade));
  ASSERT_EQ(S_OK, Util::LX::SlideFrame(frame, RECT{0, 0, 100, 100}, RECT{0, 0, 100, 0}, 7, 0, 0, 0,
                                       0, TRUE, TRUE, slide));
  AdvanceAndRun(3 * kLXAnimationStepMs);
  const LONG alpha = AlphaOf(frame);
  EXPECT_EQ(S_OK, Util::LX::StopLightInLightOut(frame));
  EXPECT_EQ(S_OK, Util::LX::StopSlideFrame(frame));
  EXPECT_EQ(S_FALSE, Util::LX::StopSlideFrame(frame));
  const size_t fadeReports = fade->reports.size();
  const size_t slideReports = slide->reports.size();
  AdvanceAndRun(20 * kLXAnimationStepMs);
  EXPECT_EQ(fadeReports, fade->reports.size());
  EXPECT_EQ(slideReports, slide->reports.size());
  EXPECT_EQ(0u, fade->Finished());
  EXPECT_EQ(alpha, AlphaOf(frame));  // it stays where it stopped

  // A new fade replaces a running one, which ends without a report.
  auto first = Make<AnimationRecorder>();
  auto second = Make<AnimationRecorder>();
  Util::LX::LightInLightOut(frame, 0, 255, 7, 0, 0, 0, TRUE, TRUE, first);
  AdvanceAndRun(2 * kLXAnimationStepMs);
  Util::LX::LightInLightOut(frame, AlphaOf(frame), 0, 3, 0, 0, 0, TRUE, TRUE, second);
  AdvanceAndRun(20 * kLXAnimationStepMs);
  EXPECT_EQ(0u, first->Finished());
  EXPECT_EQ(1u, second->Finished());
  EXPECT_EQ(0, AlphaOf(frame));
}

TEST_F(AnimationTest, DestroyedElementStopsItsAnimationsAndTheListenerMayChain) {
  CComPtr<ILXFrame> frame = NewFrame(RECT{0, 0, 10, 10});
  auto recorder = Make<AnimationRecorder>();
  Util::LX::LightInLightOut(frame, 0, 255, 5, 0, 0, 0, TRUE, TRUE, recorder);
  AdvanceAndRun(kLXAnimationStepMs);
  frame->Destroy();
  AdvanceAndRun(10 * kLXAnimationStepMs);
  EXPECT_EQ(1u, recorder->reports.size());
  EXPECT_EQ(0u, sim::uikit::RunningAnimationCount());

  // The end report may start the next animation of the same element.
  CComPtr<ILXFrame> other = NewFrame(RECT{0, 0, 10, 10});
  auto chained = Make<AnimationRecorder>();
  int ends = 0;
  chained->onEvent = [&](LONG code, LONG) {
    if (code == LXA_FINISHED && ++ends == 1) {
      Util::LX::LightInLightOut(other, 255, 0, 2, 0, 0, 0, TRUE, TRUE, chained);
    }
  };
  Util::LX::LightInLightOut(other, 0, 255, 2, 0, 0, 0, TRUE, TRUE, chained);
  AdvanceAndRun(10 * kLXAnimationStepMs);
  EXPECT_EQ(2, ends);
  EXPECT_EQ(0, AlphaOf(other));
}

TEST_F(AnimationTest, DelayRepeatAndRestoreAtTheEnd) {
  CComPtr<ILXFrame> frame = NewFrame(RECT{0, 0, 10, 10});
  auto recorder = Make<AnimationRecorder>();
  // Two steps of delay, two runs of three steps, back to the start after.
  Util::LX::LightInLightOut(frame, 0, 90, 3, 2, 1, 0, TRUE, FALSE, recorder);
  AdvanceAndRun(2 * kLXAnimationStepMs);
  EXPECT_TRUE(recorder->reports.empty());
  EXPECT_EQ(0, AlphaOf(frame));
  AdvanceAndRun(3 * kLXAnimationStepMs);
  EXPECT_EQ(90, AlphaOf(frame));
  EXPECT_EQ(0u, recorder->Finished());
  AdvanceAndRun(5 * kLXAnimationStepMs);
  EXPECT_EQ(1u, recorder->Finished());
  EXPECT_EQ(0, AlphaOf(frame));
}

TEST_F(AnimationTest, EffectObjectsPlayOnManyElements) {
  CComPtr<ILXAlphaEffect> alpha;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::AlphaEffect, __uuidof(ILXAlphaEffect),
                                         reinterpret_cast<void**>(&alpha)));
  alpha->SetAlphaRange(0, 255);
  alpha->SetLength(4);
  CComPtr<ILXRectEffect> rect;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::RectEffect, __uuidof(ILXRectEffect),
                                         reinterpret_cast<void**>(&rect)));
  rect->SetRectRange(RECT{10, 10, 10, 10}, RECT{0, 0, 40, 40});
  rect->SetLength(6);
  rect->SetDelay(3);
  auto recorder = Make<AnimationRecorder>();
  rect->SetListener(recorder);
  CComPtr<ILXFrame> a = NewFrame(RECT{0, 0, 5, 5});
  CComPtr<ILXFrame> b = NewFrame(RECT{0, 0, 5, 5});
  ASSERT_EQ(S_OK, a->PlayEffect(alpha));
  ASSERT_EQ(S_OK, b->PlayEffect(alpha));
  ASSERT_EQ(S_OK, b->PlayEffect(rect));
  AdvanceAndRun(3 * kLXAnimationStepMs);
  EXPECT_EQ(10, RectOf(b).left);  // still waiting out its delay
  AdvanceAndRun(kLXAnimationStepMs);
  EXPECT_EQ(255, AlphaOf(a));
  EXPECT_EQ(255, AlphaOf(b));
  AdvanceAndRun(5 * kLXAnimationStepMs);
  EXPECT_EQ(1u, recorder->Finished());
  EXPECT_EQ(40, RectOf(b).right);
  // Not an effect object.
  EXPECT_EQ(E_INVALIDARG, a->PlayEffect(b));
  // StopAll stops every play of the effect.
  a->PlayEffect(rect);
  b->PlayEffect(rect);
  EXPECT_EQ(2u, sim::uikit::RunningAnimationCount());
  rect->StopAll();
  EXPECT_EQ(0u, sim::uikit::RunningAnimationCount());
}

}  // namespace
}  // namespace uikit_test
