#include "core/SubFrameAnimation.h"

#include <algorithm>

// ---- steps

SFAnimationStep::SFAnimationStep(ILXFrame* element, SFJob* startJob, SFJob* beginJob, SFJob* endJob)
    : m_element(element), m_startJob(startJob), m_beginJob(beginJob), m_endJob(endJob) {}

SFAnimationStep::~SFAnimationStep() {
  delete m_startJob;
  delete m_beginJob;
  delete m_endJob;
  m_element.Release();
}

int SFAnimationStep::Interpolate(int from, int to, float t) {
  const long double delta = static_cast<long double>(to - from) * static_cast<long double>(t);
  return from + static_cast<int>(delta);  // the cast truncates towards zero
}

SFAlphaChangeStep::SFAlphaChangeStep(ILXFrame* element, int fromAlpha, int toAlpha, SFJob* startJob,
                                     SFJob* beginJob, SFJob* endJob)
    : SFAnimationStep(element, startJob, beginJob, endJob), m_from(fromAlpha), m_to(toAlpha) {}

void SFAlphaChangeStep::Step(float t) {
  if (Element() == nullptr) return;
  (void)Element()->SetAlpha(std::clamp(Interpolate(m_from, m_to, t), 0, 255));
}

SFAniLocationStep::SFAniLocationStep(ILXFrame* element, POINT from, POINT to, SFJob* startJob, SFJob* beginJob,
                                     SFJob* endJob)
    : SFAnimationStep(element, startJob, beginJob, endJob), m_from(from), m_to(to) {}

void SFAniLocationStep::Step(float t) {
  if (Element() == nullptr) return;
  (void)Element()->SetPosition(Interpolate(m_from.x, m_to.x, t), Interpolate(m_from.y, m_to.y, t));
}

SFSizeChangeStep::SFSizeChangeStep(ILXFrame* element, SIZE fromSize, SIZE toSize, RECT fromRect, RECT toRect,
                                   SFJob* startJob, SFJob* beginJob, SFJob* endJob)
    : SFAnimationStep(element, startJob, beginJob, endJob),
      m_fromSize(fromSize),
      m_toSize(toSize),
      m_fromRect(fromRect),
      m_toRect(toRect) {}

void SFSizeChangeStep::Step(float t) {
  if (Element() == nullptr) return;
  (void)Element()->SetSize(Interpolate(m_fromSize.cx, m_toSize.cx, t), Interpolate(m_fromSize.cy, m_toSize.cy, t));
  (void)Element()->SetRectValues(
      Interpolate(m_fromRect.left, m_toRect.left, t), Interpolate(m_fromRect.top, m_toRect.top, t),
      Interpolate(m_fromRect.right, m_toRect.right, t), Interpolate(m_fromRect.bottom, m_toRect.bottom, t));
}

SFAnimationStep* MakeFadeOutStep(ILXFrame* element) {
  if (element == nullptr) return nullptr;
  return new SFAlphaChangeStep(element, 255, 0, SFDoAndDo<SFStoreAlpha<255>, SFHide<0>>::Make(),
                               SFHide<0>::Make(), SFDoAndDo<SFHide<1>, SFStoreAlpha<255>>::Make());
}

SFAnimationStep* MakeFadeInStep(ILXFrame* element) {
  if (element == nullptr) return nullptr;
  return new SFAlphaChangeStep(element, 0, 255, SFDoAndDo<SFHide<1>, SFStoreAlpha<0>>::Make(), SFHide<0>::Make(),
                               SFDoAndDo<SFStoreAlpha<255>, SFHide<0>>::Make());
}

SFAnimationStep* MakeLocationStep(ILXFrame* element, SFJob* startJob, SFJob* beginJob, SFJob* endJob, POINT from,
                                  POINT to) {
  if (element == nullptr) {
    // The jobs were handed over; without a step nobody else frees them.
    delete startJob;
    delete beginJob;
    delete endJob;
    return nullptr;
  }
  return new SFAniLocationStep(element, from, to, startJob, beginJob, endJob);
}

// ---- the animation

SubFrameAnimation::SubFrameAnimation(ISFAnimationEventCallback* owner, UINT startDelayMs)
    : m_owner(owner), m_startDelay(startDelayMs) {
  m_timer.SetMethod(&SubFrameAnimation::OnTimer);
  m_async.SetMethod(&SubFrameAnimation::OnTimer);
  (void)m_async.Post(kCreatedCallbackId);
}

SubFrameAnimation::~SubFrameAnimation() {
  ClearSteps();
  // Cancels the OnCreated still pending and every timer; the holders then
  // unbind their objects, so a call already queued reaches nobody.
  m_async.Cancel(0);
  m_timer.Erase(0);
}

void SubFrameAnimation::AddStep(SFAnimationStep* step) {
  if (step != nullptr) m_steps.push_back(step);
}

void SubFrameAnimation::SetNext(SubFrameAnimation* next) { m_next = next; }

void SubFrameAnimation::SetFrameCount(int frames) { m_frameCount = frames; }

void SubFrameAnimation::SetDuration(int durationMs) { m_duration = durationMs; }

void SubFrameAnimation::Start() {
  RunStartJobs();
  m_currentFrame = 0;
  m_running = true;
  (void)m_timer.SetTimeout(m_startDelay, kDelayTimerId);
}

void SubFrameAnimation::Finish() {
  StepAll(1.0f);
  m_timer.Erase(0);
  m_running = false;
  RunEndJobs();
  m_next = nullptr;
  // The owner may delete this animation: nothing of it is touched after.
  if (m_owner != nullptr) m_owner->OnEnd(this);
}

SubFrameAnimation* SubFrameAnimation::CreateFadeOut(ISFAnimationEventCallback* owner, ILXFrame* element,
                                                    UINT startDelayMs) {
  if (owner == nullptr || element == nullptr) return nullptr;
  auto* animation = new SubFrameAnimation(owner, startDelayMs);
  animation->AddStep(MakeFadeOutStep(element));
  return animation;
}

SubFrameAnimation* SubFrameAnimation::CreateFadeIn(ISFAnimationEventCallback* owner, ILXFrame* element,
                                                   UINT startDelayMs) {
  if (owner == nullptr || element == nullptr) return nullptr;
  auto* animation = new SubFrameAnimation(owner, startDelayMs);
  animation->AddStep(MakeFadeInStep(element));
  return animation;
}

HRESULT SubFrameAnimation::OnTimer(UINT id) {
  switch (id) {
    case kCreatedCallbackId:
      if (m_owner != nullptr) m_owner->OnCreated(this);
      break;
    case kDelayTimerId:
      OnDelayElapsed();
      break;
    case kFrameTimerId:
      OnFrame();
      break;
    default:
      break;
  }
  return 0;
}

UINT SubFrameAnimation::FramePeriod() const {
  if (m_frameCount <= 0 || m_duration <= 0) return 0;
  return static_cast<UINT>(m_duration / m_frameCount);
}

void SubFrameAnimation::OnDelayElapsed() {
  if (m_owner != nullptr) m_owner->OnBegin(this);
  RunBeginJobs();
  StepAll(0.0f);
  (void)m_timer.SetTimeout(FramePeriod(), kFrameTimerId);
}

void SubFrameAnimation::OnFrame() {
  const float t = m_frameCount > 0 ? static_cast<float>(m_currentFrame) / static_cast<float>(m_frameCount) : 1.0f;
  StepAll(t);
  ++m_currentFrame;
  if (m_currentFrame < m_frameCount + 1) {
    (void)m_timer.SetTimeout(FramePeriod(), kFrameTimerId);
    return;
  }
  End();
}

void SubFrameAnimation::End() {
  m_running = false;
  RunEndJobs();
  if (m_next != nullptr) {
    SubFrameAnimation* next = m_next;
    m_next = nullptr;
    next->Start();
  }
  // The owner may delete this animation: nothing of it is touched after.
  if (m_owner != nullptr) m_owner->OnEnd(this);
}

void SubFrameAnimation::StepAll(float t) {
  for (SFAnimationStep* step : m_steps) step->Step(t);
}

void SubFrameAnimation::RunStartJobs() {
  for (SFAnimationStep* step : m_steps) {
    if (step->StartJob() != nullptr) step->StartJob()->Do(step->Element());
  }
}

void SubFrameAnimation::RunBeginJobs() {
  for (SFAnimationStep* step : m_steps) {
    if (step->BeginJob() != nullptr) step->BeginJob()->Do(step->Element());
  }
}

void SubFrameAnimation::RunEndJobs() {
  for (SFAnimationStep* step : m_steps) {
    if (step->EndJob() != nullptr) step->EndJob()->Do(step->Element());
  }
}

void SubFrameAnimation::ClearSteps() {
  for (SFAnimationStep* step : m_steps) delete step;
  m_steps.clear();
}
