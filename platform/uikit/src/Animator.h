// Runs the framework's animations: each one a repeating ZRTimer of its own
// id on the UI thread, one step per kLXAnimationStepMs. A running animation
// keeps its element alive; the element's teardown stops it.
#pragma once

#include <map>
#include <unordered_map>
#include <vector>

#include "ComUtil.h"
#include "ElementCore.h"
#include "sharedkit/ZRTimer.h"
#include "uikit/LXAnimation.h"

namespace uikit {

class Animator final : public IZRTimerCallback {
 public:
  static Animator& Instance();

  // A fade and a slide of an element replace the element's running fade or
  // slide; an effect replaces the running play of the same effect object.
  enum class Channel { Fade, Slide, Effect };
  enum class Property { Alpha, Rect, Position };
  struct Params {
    Property property = Property::Alpha;
    LONG fromAlpha = 0;
    LONG toAlpha = 0;
    RECT fromRect{};
    RECT toRect{};
    LONG length = 1;
    LONG delay = 0;
    LONG repeat = 0;
    LONG easing = 0;
    bool applyStart = true;
    bool keepEnd = true;
    ComPtr<ILXAnimationEvent> listener;
    const void* effect = nullptr;  // the effect object a play comes from
  };

  HRESULT Start(ElementCore* core, Channel channel, Params params);
  // True when one was running. Nothing is reported.
  bool Stop(ElementCore* core, Channel channel);
  void StopAllOf(ElementCore* core);
  void StopEffect(const void* effect);
  void StopEffectsOf(ElementCore* core);
  // Every animation stops and lets its element go (sim::uikit::Reset).
  void Reset();
  size_t RunningCount() const { return m_running.size(); }

  // IZRTimerCallback
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP OnTimer(UINT timerId) override;

 private:
  Animator() = default;
  struct Running {
    ElementCore* core;
    ComPtr<ILXElement> keep;
    Channel channel;
    Params params;
    LONG step = 0;
    LONG delayLeft = 0;
    LONG runsLeft = 0;
  };
  void Erase(UINT id);
  static void Apply(ElementCore* core, const Params& params, double t);

  // The ids of each element's animations and of each effect's plays, so
  // that starting or stopping one never walks every running animation.
  std::vector<UINT> IdsOf(ElementCore* core) const;
  void Index(UINT id, const Running& running);
  void Unindex(UINT id, const Running& running);

  std::map<UINT, Running> m_running;
  std::unordered_multimap<const ElementCore*, UINT> m_byCore;
  std::unordered_multimap<const void*, UINT> m_byEffect;
  UINT m_nextId = 1;
};

}  // namespace uikit
