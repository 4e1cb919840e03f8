#include "Animator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Log.h"

namespace uikit {

Animator& Animator::Instance() {
  // Never destroyed: the timer service may hold it until the process ends.
  static Animator* instance = new Animator();
  return *instance;
}

STDMETHODIMP Animator::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == __uuidof(IZRTimerCallback)) {
    *out = static_cast<IZRTimerCallback*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT Animator::Start(ElementCore* core, Channel channel, Params params) {
  if (core == nullptr) return E_INVALIDARG;
  if (core->IsDestroyed()) return E_FAIL;
  if (channel == Channel::Effect) {
    for (UINT id : IdsOf(core)) {
      const auto it = m_running.find(id);
      if (it != m_running.end() && it->second.channel == Channel::Effect &&
          it->second.params.effect == params.effect) {
        Erase(id);
        break;
      }
    }
  } else {
    Stop(core, channel);
  }
  params.length = std::max<LONG>(params.length, 1);
  params.delay = std::max<LONG>(params.delay, 0);
  params.repeat = std::max<LONG>(params.repeat, 0);
  params.easing = std::clamp<LONG>(params.easing, -100, 100);
  UINT id = m_nextId++;
  if (id == 0) id = m_nextId++;
  Running running{core, ComPtr<ILXElement>(core->PublicFace()), channel, params, 0, params.delay,
                  params.repeat};
  Index(id, running);
  m_running.emplace(id, std::move(running));
  if (!ZRTimer::SetInterval(kLXAnimationStepMs, this, id)) {
    UIKIT_LOG(1, u"the timer of an animation was refused");
    const auto it = m_running.find(id);
    if (it != m_running.end()) {
      Unindex(id, it->second);
      m_running.erase(it);
    }
    return E_FAIL;
  }
  if (params.applyStart) Apply(core, params, 0.0);
  return S_OK;
}

void Animator::Erase(UINT id) {
  ZRTimer::EraseTimerCallback(this, id);
  auto it = m_running.find(id);
  if (it == m_running.end()) return;
  // The element reference goes after the entry: letting it go may destroy
  // the element, whose destructor asks the animator again.
  Unindex(id, it->second);
  Running gone = std::move(it->second);
  m_running.erase(it);
}

std::vector<UINT> Animator::IdsOf(ElementCore* core) const {
  std::vector<UINT> ids;
  const auto range = m_byCore.equal_range(core);
  for (auto it = range.first; it != range.second; ++it) ids.push_back(it->second);
  // In the order they were started, as the walk of every animation had them.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void Animator::Index(UINT id, const Running& running) {
  m_byCore.emplace(running.core, id);
  if (running.channel == Channel::Effect) m_byEffect.emplace(running.params.effect, id);
}

void Animator::Unindex(UINT id, const Running& running) {
  auto drop = [id](auto& index, const auto* key) {
    const auto range = index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == id) {
        index.erase(it);
        return;
      }
    }
  };
  drop(m_byCore, running.core);
  if (running.channel == Channel::Effect) drop(m_byEffect, running.params.effect);
}

bool Animator::Stop(ElementCore* core, Channel channel) {
  std::vector<UINT> ids;
  for (UINT id : IdsOf(core)) {
    const auto it = m_running.find(id);
    if (it != m_running.end() && it->second.channel == channel) ids.push_back(id);
  }
  for (UINT id : ids) Erase(id);
  return !ids.empty();
}

void Animator::StopAllOf(ElementCore* core) {
  for (UINT id : IdsOf(core)) Erase(id);
}

void Animator::StopEffect(const void* effect) {
  std::vector<UINT> ids;
  const auto range = m_byEffect.equal_range(effect);
  for (auto it = range.first; it != range.second; ++it) ids.push_back(it->second);
  std::sort(ids.begin(), ids.end());
  for (UINT id : ids) Erase(id);
}

void Animator::StopEffectsOf(ElementCore* core) { Stop(core, Channel::Effect); }

void Animator::Reset() {
  std::vector<UINT> ids;
  for (const auto& [id, running] : m_running) ids.push_back(id);
  for (UINT id : ids) Erase(id);
  m_running.clear();
  m_byCore.clear();
  m_byEffect.clear();
}

void Animator::Apply(ElementCore* core, const Params& params, double t) {
  // Easing bends t: -100 is 2t - t^2 (fast, then slow), 100 is t^2.
  const double e = params.easing / 100.0;
  const double eased = t - e * t * (1.0 - t);
  auto lerp = [eased](LONG from, LONG to) {
    return static_cast<LONG>(std::lround(from + (to - from) * eased));
  };
  switch (params.property) {
    case Property::Alpha:
      core->SetAlpha(lerp(params.fromAlpha, params.toAlpha));
      break;
    case Property::Rect:
      core->SetRect(RECT{lerp(params.fromRect.left, params.toRect.left),
                         lerp(params.fromRect.top, params.toRect.top),
                         lerp(params.fromRect.right, params.toRect.right),
                         lerp(params.fromRect.bottom, params.toRect.bottom)});
      break;
    case Property::Position: {
      const RECT current = core->Rect();
      const LONG x = lerp(params.fromRect.left, params.toRect.left);
      const LONG y = lerp(params.fromRect.top, params.toRect.top);
      core->SetRect(RECT{x, y, x + (current.right - current.left),
                         y + (current.bottom - current.top)});
      break;
    }
  }
}

STDMETHODIMP Animator::OnTimer(UINT timerId) {
  auto it = m_running.find(timerId);
  if (it == m_running.end()) {
    ZRTimer::EraseTimerCallback(this, timerId);
    return S_OK;
  }
  Running& running = it->second;
  if (running.delayLeft > 0) {
    --running.delayLeft;
    return S_OK;
  }
  const LONG step = ++running.step;
  const Params params = running.params;
  ElementCore* core = running.core;
  ComPtr<ILXElement> keep(running.keep);
  Apply(core, params, static_cast<double>(step) / params.length);
  // Whatever the change set off may have stopped the animation.
  it = m_running.find(timerId);
  if (it == m_running.end()) return S_OK;
  if (step < params.length) {
    if (params.listener) params.listener->OnAnimationEvent(LXA_STEP, step);
    return S_OK;
  }
  if (it->second.runsLeft > 0) {
    --it->second.runsLeft;
    it->second.step = 0;
    it->second.delayLeft = params.delay;
    if (params.listener) params.listener->OnAnimationEvent(LXA_STEP, step);
    return S_OK;
  }
  // Finished: gone before the report, so that the listener may start the
  // next animation of the element.
  Erase(timerId);
  if (!params.keepEnd) Apply(core, params, 0.0);
  if (params.listener) {
    params.listener->OnAnimationEvent(LXA_STEP, step);
    params.listener->OnAnimationEvent(LXA_FINISHED, params.length);
  }
  return S_OK;
}

}  // namespace uikit
