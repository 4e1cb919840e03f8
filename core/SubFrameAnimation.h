// SubFrameAnimation: a small timed animation of framework frames. After a
// start delay it runs 20 frames over 500 ms and hands each of its steps a
// progress t from 0.0 to 1.0; a step moves, fades or resizes one element.
// Each step carries up to three jobs run on its element: when the animation
// starts, when it begins after the delay, and when it ends.
//
//   SFAniHelper<CPanel> m_animations{this, &CPanel::OnAnimationEvent};
//   SubFrameAnimation* out = SubFrameAnimation::CreateFadeOut(&m_animations, oldContent, 0);
//   SubFrameAnimation* in = SubFrameAnimation::CreateFadeIn(&m_animations, newContent, 0);
//   out->SetNext(in);   // in starts when out ends normally
//   out->Start();
//
// Timeline (frame period P = 500 / 20 = 25 ms): Start runs the start jobs
// and arms the delay; when it has passed the owner hears OnBegin, the begin
// jobs run and every step sees t = 0; then one frame every P with t = 0,
// 0.05, ..., 1.0; after the last, the end jobs run, a chained animation is
// started, and the owner hears OnEnd. The end comes 21 periods (525 ms)
// after the delay. Finish ends at once (t = 1.0, end jobs, OnEnd) and drops
// the chained animation without starting it.
//
// An owner that deletes the animation in OnEnd (SFAniHelper does) must not
// be followed by any use of it: the animation touches nothing of itself
// after OnEnd. UI thread only.
#pragma once

#include <list>

#include "atl/atlbase.h"
#include "core/LXPlatformCallbacks.h"
#include "uikit/uikit.h"

class SubFrameAnimation;

// ---- jobs: small actions on an element, without state

class SFJob {
 public:
  virtual void Do(ILXFrame* element) = 0;
  virtual ~SFJob() = default;
};

// Adds a static Make to a job class, so that a job of each kind can be made
// without naming its constructor.
template <class T>
class SFMaker {
 public:
  static T* Make() { return new T(); }
};

// Sets the element's hidden state: SFHide<1> hides, SFHide<0> shows.
template <int Hidden>
class SFHide : public SFJob, public SFMaker<SFHide<Hidden>> {
 public:
  void Do(ILXFrame* element) override {
    if (element != nullptr) (void)element->SetHidden(Hidden != 0 ? TRUE : FALSE);
  }
};

// Sets the element's alpha to a fixed value.
template <int Alpha>
class SFStoreAlpha : public SFJob, public SFMaker<SFStoreAlpha<Alpha>> {
 public:
  void Do(ILXFrame* element) override {
    if (element != nullptr) (void)element->SetAlpha(Alpha);
  }
};

// Runs its own A, then its own B.
template <class A, class B>
class SFDoAndDo : public SFJob, public SFMaker<SFDoAndDo<A, B>> {
 public:
  void Do(ILXFrame* element) override {
    m_first.Do(element);
    m_second.Do(element);
  }

 private:
  A m_first;
  B m_second;
};

// ---- steps: one element moved, faded or resized by t

class SFAnimationStep {
 public:
  // Takes a reference on the element and owns the jobs (any may be null).
  SFAnimationStep(ILXFrame* element, SFJob* startJob, SFJob* beginJob, SFJob* endJob);
  virtual ~SFAnimationStep();
  SFAnimationStep(const SFAnimationStep&) = delete;
  SFAnimationStep& operator=(const SFAnimationStep&) = delete;

  // t from 0.0 to 1.0. Does nothing without an element.
  virtual void Step(float t) = 0;

  ILXFrame* Element() const { return m_element; }
  SFJob* StartJob() const { return m_startJob; }
  SFJob* BeginJob() const { return m_beginJob; }
  SFJob* EndJob() const { return m_endJob; }

 protected:
  // from + (to - from) * t, the product in extended precision truncated
  // towards zero.
  static int Interpolate(int from, int to, float t);

 private:
  ATL::CComPtr<ILXFrame> m_element;
  SFJob* m_startJob = nullptr;
  SFJob* m_beginJob = nullptr;
  SFJob* m_endJob = nullptr;
};

// The element's alpha from one value to another, clamped to 0..255.
class SFAlphaChangeStep : public SFAnimationStep {
 public:
  SFAlphaChangeStep(ILXFrame* element, int fromAlpha, int toAlpha, SFJob* startJob = nullptr,
                    SFJob* beginJob = nullptr, SFJob* endJob = nullptr);
  void Step(float t) override;

 private:
  int m_from;
  int m_to;
};

// The element's position within its parent from one point to another.
class SFAniLocationStep : public SFAnimationStep {
 public:
  SFAniLocationStep(ILXFrame* element, POINT from, POINT to, SFJob* startJob = nullptr, SFJob* beginJob = nullptr,
                    SFJob* endJob = nullptr);
  void Step(float t) override;

 private:
  POINT m_from;
  POINT m_to;
};

// The element's size, then its rectangle, each from one value to another.
class SFSizeChangeStep : public SFAnimationStep {
 public:
  SFSizeChangeStep(ILXFrame* element, SIZE fromSize, SIZE toSize, RECT fromRect, RECT toRect,
                   SFJob* startJob = nullptr, SFJob* beginJob = nullptr, SFJob* endJob = nullptr);
  void Step(float t) override;

 private:
  SIZE m_fromSize;
  SIZE m_toSize;
  RECT m_fromRect;
  RECT m_toRect;
};

// Step builders; null (the jobs deleted) for a null element.
//
// Fade-out: 255 to 0; the element is opaque and shown while it fades, hidden
// at the end and left with alpha 255 for its next showing.
SFAnimationStep* MakeFadeOutStep(ILXFrame* element);
// Fade-in: 0 to 255; the element stays hidden and transparent during the
// delay, shows when the animation begins, ends opaque and shown.
SFAnimationStep* MakeFadeInStep(ILXFrame* element);
SFAnimationStep* MakeLocationStep(ILXFrame* element, SFJob* startJob, SFJob* beginJob, SFJob* endJob, POINT from,
                                  POINT to);

// ---- the owner's view of its animations

class ISFAnimationEventCallback {
 public:
  // After the start delay.
  virtual void OnBegin(SubFrameAnimation* animation) = 0;
  // On a later turn of the message loop after the animation was made.
  virtual void OnCreated(SubFrameAnimation* animation) = 0;
  // After the last frame or Finish; the owner may delete the animation here.
  virtual void OnEnd(SubFrameAnimation* animation) = 0;
  // Finishes every live animation of this owner.
  virtual void StopAll() = 0;

 protected:
  ~ISFAnimationEventCallback() = default;
};

// ---- the animation

class SubFrameAnimation {
 public:
  // Timer and asynchronous callback ids.
  static constexpr UINT kCreatedCallbackId = 1536;
  static constexpr UINT kDelayTimerId = 2047;
  static constexpr UINT kFrameTimerId = 2048;

  // Posts the owner's OnCreated for a later turn of the message loop (a
  // deletion before then cancels it). owner may be null: nobody is told.
  SubFrameAnimation(ISFAnimationEventCallback* owner, UINT startDelayMs);
  ~SubFrameAnimation();
  SubFrameAnimation(const SubFrameAnimation&) = delete;
  SubFrameAnimation& operator=(const SubFrameAnimation&) = delete;

  // Takes ownership of the step; null is ignored. Steps run in the order added.
  void AddStep(SFAnimationStep* step);
  // The animation started when this one ends normally (not owned).
  void SetNext(SubFrameAnimation* next);
  // Start jobs, then the start delay (a delay of 0 still waits for the next
  // turn of the message loop).
  void Start();
  // Ends at once: t = 1.0, end jobs, OnEnd; the chained animation is dropped.
  void Finish();

  void SetFrameCount(int frames);
  void SetDuration(int durationMs);

  // A fade-out or fade-in of one element; null for a null owner or element.
  static SubFrameAnimation* CreateFadeOut(ISFAnimationEventCallback* owner, ILXFrame* element, UINT startDelayMs);
  static SubFrameAnimation* CreateFadeIn(ISFAnimationEventCallback* owner, ILXFrame* element, UINT startDelayMs);

  bool IsRunning() const { return m_running; }
  int CurrentFrame() const { return m_currentFrame; }
  int FrameCount() const { return m_frameCount; }
  int Duration() const { return m_duration; }
  UINT StartDelay() const { return m_startDelay; }
  SubFrameAnimation* Next() const { return m_next; }
  size_t StepCount() const { return m_steps.size(); }

 private:
  HRESULT OnTimer(UINT id);
  void OnDelayElapsed();
  void OnFrame();
  void End();
  void StepAll(float t);
  void RunStartJobs();
  void RunBeginJobs();
  void RunEndJobs();
  void ClearSteps();
  UINT FramePeriod() const;

  ISFAnimationEventCallback* m_owner;
  int m_frameCount = 20;
  int m_currentFrame = 0;
  int m_duration = 500;
  bool m_running = false;
  UINT m_startDelay;
  CZRTimerCallbackPtr<SubFrameAnimation> m_timer{this};
  CZRAsyncCallbackPtr<SubFrameAnimation> m_async{this};
  std::list<SFAnimationStep*> m_steps;
  SubFrameAnimation* m_next = nullptr;
};

// ---- ISFAnimationEventCallback for any owner class: keeps the owner's live
// animations, deletes each when it ends, and tells the owner the event code
// (1 created, 2 ended, 3 begun; not which animation).

template <class T>
class SFAniHelper : public ISFAnimationEventCallback {
 public:
  typedef void (T::*Method)(int code);
  static constexpr int kCreated = 1;
  static constexpr int kEnded = 2;
  static constexpr int kBegun = 3;

  SFAniHelper(T* owner, Method method) : m_owner(owner), m_method(method) {}
  // Animations still alive go with their owner, without events.
  ~SFAniHelper() {
    std::list<SubFrameAnimation*> live;
    live.swap(m_animations);
    for (SubFrameAnimation* animation : live) delete animation;
  }
  SFAniHelper(const SFAniHelper&) = delete;
  SFAniHelper& operator=(const SFAniHelper&) = delete;

  // Holds an animation from its making on, not only from its creation
  // report: StopAll finishes it and the helper's end deletes it also before
  // that report, which then comes first, just before its end.
  void Track(SubFrameAnimation* animation) {
    if (animation == nullptr || Contains(animation)) return;
    m_animations.push_back(animation);
    m_unreported.push_back(animation);
  }

  void OnCreated(SubFrameAnimation* animation) override {
    if (!Unreported(animation)) {
      if (Contains(animation)) return;
      m_animations.push_back(animation);
    }
    Notify(kCreated);
  }
  void OnBegin(SubFrameAnimation*) override { Notify(kBegun); }
  void OnEnd(SubFrameAnimation* animation) override {
    const bool unreported = Unreported(animation);
    m_animations.remove(animation);
    delete animation;
    if (unreported) Notify(kCreated);
    Notify(kEnded);
  }
  void StopAll() override {
    // Each Finish ends in OnEnd, which changes the list.
    const std::list<SubFrameAnimation*> copy = m_animations;
    for (SubFrameAnimation* animation : copy) {
      if (Contains(animation)) animation->Finish();
    }
  }

  const std::list<SubFrameAnimation*>& Animations() const { return m_animations; }

 private:
  bool Contains(SubFrameAnimation* animation) const {
    for (SubFrameAnimation* a : m_animations) {
      if (a == animation) return true;
    }
    return false;
  }
  // True once per tracked animation whose creation was not reported yet.
  bool Unreported(SubFrameAnimation* animation) {
    for (auto it = m_unreported.begin(); it != m_unreported.end(); ++it) {
      if (*it == animation) {
        m_unreported.erase(it);
        return true;
      }
    }
    return false;
  }
  void Notify(int code) {
    if (m_owner != nullptr && m_method != nullptr) (m_owner->*m_method)(code);
  }

  std::list<SubFrameAnimation*> m_animations;
  std::list<SubFrameAnimation*> m_unreported;
  T* m_owner;
  Method m_method;
};
