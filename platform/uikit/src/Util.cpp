// Util::LX: creation by class id, point conversions and the animation calls.
#include "Animator.h"
#include "ClassRegistry.h"
#include "ElementCore.h"
#include "Log.h"
#include "Window.h"
#include "uikit/LXAnimation.h"
#include "uikit/LXUtil.h"

namespace Util::LX {

// Framework classes are tried first, so a class id known to both the framework and the system
// yields the framework's object.
HRESULT CreateObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (uikit::ElementCore* core = uikit::NewFrameworkObject(clsid)) {
    // QueryFace gives the caller its own reference; ReleaseCore then drops the one from creation.
    // If the face is not supported, that release lets the new object go, and the error is returned
    // without trying COM. hr is saved first because the object may be gone afterwards.
    const HRESULT hr = core->QueryFace(iid, out);
    core->ReleaseCore();
    return hr;
  }
  // Not a framework class: the system's registered COM classes.
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

void CloseAllWindowsForExit() { uikit::WindowState::CloseAllForExit(); }

// Changes the point in place, and leaves it untouched on failure. With the client origin at (100,
// 50) on the screen, (130, 70) becomes (30, 20); ClientPoint2ScreenPoint is the exact reverse.
HRESULT ScreenPoint2ClientPoint(ILXElement* element, POINT* point) {
  if (point == nullptr) return E_POINTER;
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr) return E_INVALIDARG;
  const POINT origin = core->ClientOrigin();
  point->x -= origin.x;
  point->y -= origin.y;
  return S_OK;
}

HRESULT ClientPoint2ScreenPoint(ILXElement* element, POINT* point) {
  if (point == nullptr) return E_POINTER;
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr) return E_INVALIDARG;
  const POINT origin = core->ClientOrigin();
  point->x += origin.x;
  point->y += origin.y;
  return S_OK;
}

HRESULT FramePoint2WindowPoint(ILXElement* frame, POINT* point) {
  return ClientPoint2ScreenPoint(frame, point);
}

// Only frame-level elements are accepted. The unnamed LONG is ignored, and easing keeps the
// default of Params, since this call has no argument for it.
HRESULT LightInLightOut(ILXElement* element, LONG fromAlpha, LONG toAlpha, LONG length, LONG delay,
                        LONG repeat, LONG, BOOL applyStart, BOOL keepEnd,
                        ILXAnimationEvent* listener) {
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr || !core->IsFrameLevel()) return E_INVALIDARG;
  uikit::Animator::Params p;
  p.property = uikit::Animator::Property::Alpha;
  p.fromAlpha = fromAlpha;
  p.toAlpha = toAlpha;
  p.length = length;
  p.delay = delay;
  p.repeat = repeat;
  // Any nonzero BOOL counts as true, not just TRUE.
  p.applyStart = applyStart != FALSE;
  p.keepEnd = keepEnd != FALSE;
  p.listener = listener;
  // Fades and slides use separate channels, so stopping one by its channel leaves the other to its
  // own stop call.
  return uikit::Animator::Instance().Start(core, uikit::Animator::Channel::Fade, std::move(p));
}

// Works as LightInLightOut does, but animates the rectangle and passes an easing on.
HRESULT SlideFrame(ILXElement* element, RECT from, RECT to, LONG length, signed char easing,
                   LONG delay, LONG repeat, LONG, BOOL applyStart, BOOL keepEnd,
                   ILXAnimationEvent* listener) {
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr || !core->IsFrameLevel()) return E_INVALIDARG;
  uikit::Animator::Params p;
  p.property = uikit::Animator::Property::Rect;
  p.fromRect = from;
  p.toRect = to;
  p.length = length;
  p.easing = easing;
  p.delay = delay;
  p.repeat = repeat;
  p.applyStart = applyStart != FALSE;
  p.keepEnd = keepEnd != FALSE;
  p.listener = listener;
  return uikit::Animator::Instance().Start(core, uikit::Animator::Channel::Slide, std::move(p));
}

HRESULT StopLightInLightOut(ILXElement* element) {
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr) return E_INVALIDARG;
  // S_FALSE reports that Stop returned false. It is still a success code, so SUCCEEDED cannot tell
  // the two results apart.
  return uikit::Animator::Instance().Stop(core, uikit::Animator::Channel::Fade) ? S_OK : S_FALSE;
}

HRESULT StopSlideFrame(ILXElement* element) {
  uikit::ElementCore* core = uikit::ElementCore::FromElement(element);
  if (core == nullptr) return E_INVALIDARG;
  return uikit::Animator::Instance().Stop(core, uikit::Animator::Channel::Slide) ? S_OK : S_FALSE;
}

}  // namespace Util::LX
