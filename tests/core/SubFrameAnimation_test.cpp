// The step animation on the virtual clock: the timeline (start jobs, delay,
// begin, 21 frames of 25 ms, end), the alpha sequence of a fade, chained
// animations, Finish while waiting, the owner helper that deletes ended
// animations, and the builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementTestSupport.h"
#include "core/SubFrameAnimation.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"
#include "winapi/clock.h"

namespace pandrel::test {
namespace {

LONG AlphaOf(ILXFrame* frame) {
  LONG alpha = -1;
  EXPECT_EQ(S_OK, frame->GetAlpha(&alpha));
  return alpha;
}

// An owner that records every event with the tick it came at and never
// deletes anything; a hook may look at the world when an animation ends.
class RecordingOwner : public ISFAnimationEventCallback {
 public:
  struct Event {
    std::string what;
    SubFrameAnimation* animation;
    DWORD tick;
  };
  void OnBegin(SubFrameAnimation* a) override { Record("begin", a); }
  void OnCreated(SubFrameAnimation* a) override { Record("created", a); }
  void OnEnd(SubFrameAnimation* a) override {
    Record("end", a);
    if (onEnd) onEnd(a);
  }
  void StopAll() override { Record("stopall", nullptr); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Event& e : events) names.push_back(e.what);
    return names;
  }
  const Event* Find(const std::string& what, SubFrameAnimation* a) const {
    for (const Event& e : events) {
      if (e.what == what && e.animation == a) return &e;
    }
    return nullptr;
  }

  std::vector<Event> events;
  std::function<void(SubFrameAnimation*)> onEnd;

 private:
  void Record(const char* what, SubFrameAnimation* a) { events.push_back({what, a, GetTickCount()}); }
};

// An alpha step that also writes down the alpha it left on the element.
class RecordingAlphaStep : public SFAlphaChangeStep {
 public:
  RecordingAlphaStep(ILXFrame* element, int from, int to, std::vector<LONG>* seen)
      : SFAlphaChangeStep(element, from, to), m_seen(seen) {}
  void Step(float t) override {
    SFAlphaChangeStep::Step(t);
    m_seen->push_back(AlphaOf(Element()));
  }

 private:
  std::vector<LONG>* m_seen;
};

using SubFrameAnimationTest = PlatformFixture;

TEST_F(SubFrameAnimationTest, AnAlphaStepRunsTheTruncatedClampedSequenceAtTheFrameTimes) {
  ATL::CComPtr<ILXFrame> frame = NewFrame();
  RecordingOwner owner;
  std::vector<LONG> seen;
  SubFrameAnimation animation(&owner, 100);
  animation.AddStep(new RecordingAlphaStep(frame, 0, 255, &seen));
  const DWORD start = GetTickCount();
  animation.Start();
  EXPECT_TRUE(animation.IsRunning());

  // Nothing is stepped during the delay; the begin comes with the delay.
  AdvanceAndRun(99);
  EXPECT_TRUE(seen.empty());
  AdvanceAndRun(1);
  ASSERT_EQ(1u, seen.size());
  // Then one frame every 25 ms: t = 0, 0.05, ..., 1.0.
  for (int frameNo = 0; frameNo <= 20; ++frameNo) {
    SCOPED_TRACE("frame " + std::to_string(frameNo));
    AdvanceAndRun(24);
    EXPECT_EQ(static_cast<size_t>(frameNo) + 1, seen.size());
    AdvanceAndRun(1);
    EXPECT_EQ(static_cast<size_t>(frameNo) + 2, seen.size());
  }
  const std::vector<LONG> expected = {0,   0,   12,  25,  38,  51,  63,  76,  89,  102, 114,
                                      127, 140, 153, 165, 178, 191, 204, 216, 229, 242, 255};
  EXPECT_EQ(expected, seen);
  EXPECT_FALSE(animation.IsRunning());
  AdvanceAndRun(1000);
  EXPECT_EQ(expected.size(), seen.size());

  // Created on a later turn, begun after the delay, ended 525 ms after that.
  EXPECT_EQ((std::vector<std::string>{"created", "begin", "end"}), owner.Names());
  EXPECT_EQ(start + 100, owner.Find("begin", &animation)->tick);
  EXPECT_EQ(start + 100 + 525, owner.Find("end", &animation)->tick);
}

TEST_F(SubFrameAnimationTest, AClampedAlphaAndAFallingValueTruncateTowardsZero) {
  ATL::CComPtr<ILXFrame> frame = NewFrame();
  struct Row {
    int from, to;
    float t;
    LONG alpha;
  };
  const Row rows[] = {
      {0, 510, 1.0f, 255},   // above the range: clamped
      {100, -300, 0.5f, 0}, // below: clamped
      {10, 0, 0.05f, 10},   // -0.5 truncates to 0, not to -1
      {255, 0, 0.05f, 243}, // -12.75 truncates to -12
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
    SFAlphaChangeStep step(frame, row.from, row.to);
    step.Step(row.t);
    EXPECT_EQ(row.alpha, AlphaOf(frame));
  }

  SFAniLocationStep move(frame, POINT{10, 100}, POINT{0, 0});
  move.Step(0.05f);  // x: 10 - 0.5, y: 100 - 5
  RECT rect{};
  ASSERT_EQ(S_OK, frame->GetRect(&rect));
  EXPECT_EQ(10, rect.left);
  EXPECT_EQ(95, rect.top);

  SFSizeChangeStep resize(frame, SIZE{0, 0}, SIZE{100, 50}, RECT{0, 0, 0, 0}, RECT{20, 10, 220, 110});
  resize.Step(0.5f);
  ASSERT_EQ(S_OK, frame->GetRect(&rect));
  EXPECT_EQ(10, rect.left);
  EXPECT_EQ(5, rect.top);
  EXPECT_EQ(110, rect.right);
  EXPECT_EQ(55, rect.bottom);

  // Without an element a step does nothing.
  SFAlphaChangeStep none(nullptr, 0, 255);
  none.Step(1.0f);
}

TEST_F(SubFrameAnimationTest, AFadeInHidesAtStartShowsAfterTheDelayAndEndsOpaque) {
  ATL::CComPtr<ILXFrame> frame = NewFrame();
  ASSERT_EQ(S_OK, frame->SetHidden(FALSE));
  ASSERT_EQ(S_OK, frame->SetAlpha(255));
  RecordingOwner owner;
  SubFrameAnimation* animation = SubFrameAnimation::CreateFadeIn(&owner, frame, 200);
  ASSERT_NE(nullptr, animation);
  EXPECT_EQ(1u, animation->StepCount());
  animation->Start();
  EXPECT_TRUE(HiddenOf(frame));
  EXPECT_EQ(0, AlphaOf(frame));
  AdvanceAndRun(199);
  EXPECT_TRUE(HiddenOf(frame));
  AdvanceAndRun(1);
  EXPECT_FALSE(HiddenOf(frame));
  EXPECT_EQ(0, AlphaOf(frame));
  AdvanceAndRun(525);
  ASSERT_NE(nullptr, owner.Find("end", animation));
  EXPECT_FALSE(HiddenOf(frame));
  EXPECT_EQ(255, AlphaOf(frame));
  delete animation;
}

TEST_F(SubFrameAnimationTest, AZeroDelayStillBeginsThroughTheTimerNeverInsideStart) {
  ATL::CComPtr<ILXFrame> frame = NewFrame();
  RecordingOwner owner;
  SubFrameAnimation* animation = SubFrameAnimation::CreateFadeOut(&owner, frame, 0);
  ASSERT_NE(nullptr, animation);
  animation->Start();
  EXPECT_EQ(nullptr, owner.Find("begin", animation));
  EXPECT_EQ(255, AlphaOf(frame));
  RunUntilIdle();
  EXPECT_NE(nullptr, owner.Find("begin", animation));
  AdvanceAndRun(525);
  ASSERT_NE(nullptr, owner.Find("end", animation));
  // A fade-out leaves its element hidden and opaque for the next showing.
  EXPECT_TRUE(HiddenOf(frame));
  EXPECT_EQ(255, AlphaOf(frame));
  delete animation;
}

TEST_F(SubFrameAnimationTest, FinishDuringTheDelayEndsAtOnceWithoutEverBeginning) {
  ATL::CComPtr<ILXFrame> frame = NewFrame();
  ASSERT_EQ(S_OK, frame->SetHidden(TRUE));
  RecordingOwner owner;
  SubFrameAnimation* animation = SubFrameAnimation::CreateFadeOut(&owner, frame, 300);
  SubFrameAnimation* next = SubFrameAnimation::CreateFadeIn(&owner, NewFrame(), 0);
  animation->SetNext(next);
  animation->Start();
  EXPECT_FALSE(HiddenOf(frame));  // the fade-out's start job shows it
  AdvanceAndRun(100);
  animation->Finish();
  EXPECT_FALSE(animation->IsRunning());
  EXPECT_TRUE(HiddenOf(frame));
  EXPECT_EQ(255, AlphaOf(frame));
  ASSERT_NE(nullptr, owner.Find("end", animation));
  EXPECT_EQ(nullptr, animation->Next());

  // Neither the begin nor its jobs come later, and the dropped chained
  // animation never starts.
  AdvanceAndRun(2000);
  EXPECT_EQ(nullptr, owner.Find("begin", animation));
  EXPECT_TRUE(HiddenOf(frame));
  EXPECT_FALSE(next->IsRunning());
  EXPECT_EQ(nullptr, owner.Find("begin", next));
  delete animation;
  delete next;
}

TEST_F(SubFrameAnimationTest, AChainedAnimationStartsWhenTheFirstEndsBeforeTheFirstsEnd) {
  ATL::CComPtr<ILXFrame> oldContent = NewFrame();
  ATL::CComPtr<ILXFrame> newContent = NewFrame();
  RecordingOwner owner;
  SubFrameAnimation* out = SubFrameAnimation::CreateFadeOut(&owner, oldContent, 0);
  SubFrameAnimation* in = SubFrameAnimation::CreateFadeIn(&owner, newContent, 50);
  out->SetNext(in);
  bool nextStartedBeforeEnd = false;
  owner.onEnd = [&](SubFrameAnimation* a) {
    if (a == out) nextStartedBeforeEnd = in->IsRunning() && HiddenOf(newContent) && AlphaOf(newContent) == 0;
  };
  const DWORD start = GetTickCount();
  out->Start();
  // The second waits untouched until the first ends.
  EXPECT_FALSE(in->IsRunning());
  EXPECT_FALSE(HiddenOf(newContent));
  AdvanceAndRun(525);
  ASSERT_NE(nullptr, owner.Find("end", out));
  EXPECT_TRUE(nextStartedBeforeEnd);
  EXPECT_EQ(nullptr, out->Next());
  AdvanceAndRun(50);
  ASSERT_NE(nullptr, owner.Find("begin", in));
  EXPECT_EQ(start + 525 + 50, owner.Find("begin", in)->tick);
  EXPECT_FALSE(HiddenOf(newContent));
  AdvanceAndRun(525);
  ASSERT_NE(nullptr, owner.Find("end", in));
  EXPECT_EQ(255, AlphaOf(newContent));
  EXPECT_TRUE(HiddenOf(oldContent));
  delete out;
  delete in;
}

class HelperOwner {
 public:
  void OnAnimationEvent(int code) { codes.push_back(code); }
  std::vector<int> codes;
};

TEST_F(SubFrameAnimationTest, TheHelperKeepsLiveAnimationsDeletesEndedOnesAndStopsAll) {
  HelperOwner panel;
  SFAniHelper<HelperOwner> helper(&panel, &HelperOwner::OnAnimationEvent);
  ATL::CComPtr<ILXFrame> a = NewFrame();
  ATL::CComPtr<ILXFrame> b = NewFrame();
  SubFrameAnimation* out = SubFrameAnimation::CreateFadeOut(&helper, a, 0);
  SubFrameAnimation* in = SubFrameAnimation::CreateFadeIn(&helper, b, 0);
  out->SetNext(in);
  EXPECT_TRUE(helper.Animations().empty());  // OnCreated comes on a later turn
  RunUntilIdle();
  EXPECT_EQ(2u, helper.Animations().size());
  EXPECT_EQ((std::vector<int>{1, 1}), panel.codes);

  out->Start();
  RunUntilIdle();
  EXPECT_EQ((std::vector<int>{1, 1, 3}), panel.codes);
  // Finish ends the running one (deleted in its OnEnd); the chained one is
  // dropped, stays in the list and goes with the next StopAll.
  out->Finish();
  EXPECT_EQ((std::vector<int>{1, 1, 3, 2}), panel.codes);
  ASSERT_EQ(1u, helper.Animations().size());
  EXPECT_EQ(in, helper.Animations().front());
  EXPECT_TRUE(HiddenOf(a));
  EXPECT_FALSE(in->IsRunning());
  helper.StopAll();
  EXPECT_EQ((std::vector<int>{1, 1, 3, 2, 2}), panel.codes);
  EXPECT_TRUE(helper.Animations().empty());
  AdvanceAndRun(2000);
  EXPECT_EQ(5u, panel.codes.size());

  // A normal end through the helper deletes the animation as well.
  SubFrameAnimation* fade = SubFrameAnimation::CreateFadeOut(&helper, a, 10);
  RunUntilIdle();
  fade->Start();
  AdvanceAndRun(10 + 525);
  EXPECT_TRUE(helper.Animations().empty());
  EXPECT_EQ((std::vector<int>{1, 1, 3, 2, 2, 1, 3, 2}), panel.codes);

  // StopAll ends every running animation of the owner at once.
  SubFrameAnimation* first = SubFrameAnimation::CreateFadeOut(&helper, a, 0);
  SubFrameAnimation* second = SubFrameAnimation::CreateFadeIn(&helper, b, 100);
  RunUntilIdle();
  first->Start();
  second->Start();
  AdvanceAndRun(50);
  EXPECT_EQ(2u, helper.Animations().size());
  panel.codes.clear();
  helper.StopAll();
  EXPECT_TRUE(helper.Animations().empty());
  EXPECT_EQ((std::vector<int>{2, 2}), panel.codes);
  EXPECT_TRUE(HiddenOf(a));
  EXPECT_FALSE(HiddenOf(b));
  EXPECT_EQ(255, AlphaOf(b));
  AdvanceAndRun(1000);
  EXPECT_EQ(2u, panel.codes.size());

  // Without an owner function the helper still keeps and deletes.
  panel.codes.clear();
  SFAniHelper<HelperOwner> silent(&panel, nullptr);
  SubFrameAnimation* quiet = SubFrameAnimation::CreateFadeIn(&silent, b, 0);
  RunUntilIdle();
  EXPECT_EQ(1u, silent.Animations().size());
  quiet->Start();
  AdvanceAndRun(525);
  EXPECT_TRUE(silent.Animations().empty());
  EXPECT_TRUE(panel.codes.empty());
}

TEST_F(SubFrameAnimationTest, ATrackedAnimationIsStoppedAndDeletedAlsoBeforeItsCreationReport) {
  HelperOwner panel;
  ATL::CComPtr<ILXFrame> a = NewFrame();
  {
    SFAniHelper<HelperOwner> helper(&panel, &HelperOwner::OnAnimationEvent);
    SubFrameAnimation* early = SubFrameAnimation::CreateFadeOut(&helper, a, 0);
    helper.Track(early);
    ASSERT_EQ(1u, helper.Animations().size());
    early->Start();
    // Stopped before its creation report: the report comes first, then the end.
    helper.StopAll();
    EXPECT_TRUE(helper.Animations().empty());
    EXPECT_EQ((std::vector<int>{1, 2}), panel.codes);
    EXPECT_TRUE(HiddenOf(a));
    RunUntilIdle();
    EXPECT_EQ(2u, panel.codes.size());

    // Tracked and then reported as usual: held once, reported once.
    panel.codes.clear();
    SubFrameAnimation* later = SubFrameAnimation::CreateFadeIn(&helper, a, 0);
    helper.Track(later);
    later->Start();
    RunUntilIdle();
    EXPECT_EQ(1u, helper.Animations().size());
    AdvanceAndRun(525);
    EXPECT_TRUE(helper.Animations().empty());
    EXPECT_EQ((std::vector<int>{1, 3, 2}), panel.codes);

    // One still live when its owner goes is deleted with it; its timers
    // reach nothing.
    SubFrameAnimation* left = SubFrameAnimation::CreateFadeOut(&helper, a, 0);
    helper.Track(left);
    left->Start();
  }
  AdvanceAndRun(1000);
}

TEST_F(SubFrameAnimationTest, AnAnimationDeletedBeforeItsCreationNoticeCancelsIt) {
  RecordingOwner owner;
  auto* animation = new SubFrameAnimation(&owner, 0);
  delete animation;
  RunUntilIdle();
  EXPECT_TRUE(owner.events.empty());

  // And one deleted while it runs fires nothing more.
  ATL::CComPtr<ILXFrame> frame = NewFrame();
  SubFrameAnimation* running = SubFrameAnimation::CreateFadeOut(&owner, frame, 0);
  running->Start();
  AdvanceAndRun(100);
  const size_t before = owner.events.size();
  delete running;
  AdvanceAndRun(1000);
  EXPECT_EQ(before, owner.events.size());
}

TEST_F(SubFrameAnimationTest, BuildersRefuseNullAndTheAnimationIgnoresNullSteps) {
  RecordingOwner owner;
  ATL::CComPtr<ILXFrame> frame = NewFrame();
  EXPECT_EQ(nullptr, MakeFadeOutStep(nullptr));
  EXPECT_EQ(nullptr, MakeFadeInStep(nullptr));
  // The jobs handed to a refused builder are freed (the leak check sees it).
  EXPECT_EQ(nullptr, MakeLocationStep(nullptr, SFHide<1>::Make(), SFStoreAlpha<0>::Make(), nullptr, POINT{}, POINT{}));
  EXPECT_EQ(nullptr, SubFrameAnimation::CreateFadeOut(nullptr, frame, 0));
  EXPECT_EQ(nullptr, SubFrameAnimation::CreateFadeIn(&owner, nullptr, 0));

  SubFrameAnimation animation(&owner, 0);
  animation.AddStep(MakeFadeOutStep(nullptr));
  animation.AddStep(nullptr);
  EXPECT_EQ(0u, animation.StepCount());
  EXPECT_EQ(20, animation.FrameCount());
  EXPECT_EQ(500, animation.Duration());

  // A location step with jobs: start hides, begin shows, end sets alpha 0.
  animation.AddStep(MakeLocationStep(frame, SFHide<1>::Make(), SFHide<0>::Make(),
                                     SFDoAndDo<SFHide<1>, SFStoreAlpha<0>>::Make(), POINT{0, 0}, POINT{40, 20}));
  ASSERT_EQ(1u, animation.StepCount());
  animation.Start();
  EXPECT_TRUE(HiddenOf(frame));
  RunUntilIdle();
  EXPECT_FALSE(HiddenOf(frame));
  AdvanceAndRun(525);
  RECT rect{};
  ASSERT_EQ(S_OK, frame->GetRect(&rect));
  EXPECT_EQ(40, rect.left);
  EXPECT_EQ(20, rect.top);
  EXPECT_TRUE(HiddenOf(frame));
  EXPECT_EQ(0, AlphaOf(frame));
}

}  // namespace
}  // namespace pandrel::test
