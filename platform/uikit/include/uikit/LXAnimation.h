// Animations: fades and slides of an element, and effect objects that are
// played on elements. They step on the UI thread's timers, one step every
// kLXAnimationStepMs; a length is a number of steps. Values are linear in the
// step, bent by the easing (-100 .. 100: negative starts fast and ends slow,
// positive the other way). After each step LXA_STEP is reported, after the
// last LXA_FINISHED; a stopped animation (or one on an element that is
// destroyed) reports nothing more. A new fade (slide) of an element stops its
// running fade (slide) first.
#pragma once

#include "uikit/LXElement.h"

inline constexpr UINT kLXAnimationStepMs = 30;

namespace Util::LX {

// Fades the element's alpha from fromAlpha to toAlpha over length steps
// (at least 1). delay: steps to wait before the first; repeat: further runs
// (0: once); reserved: 0. applyStart: the start value is set at once;
// keepEnd: the end value stays at the end (else the start value comes back).
// listener may be null.
HRESULT LightInLightOut(ILXElement* element, LONG fromAlpha, LONG toAlpha, LONG length, LONG delay,
                        LONG repeat, LONG reserved, BOOL applyStart, BOOL keepEnd,
                        ILXAnimationEvent* listener);

// Moves the element's rectangle from one to the other, with the same
// arguments and the easing.
HRESULT SlideFrame(ILXElement* element, RECT from, RECT to, LONG length, signed char easing,
                   LONG delay, LONG repeat, LONG reserved, BOOL applyStart, BOOL keepEnd,
                   ILXAnimationEvent* listener);

// Stop the element's running fade or slide where it stands; S_FALSE when none runs.
HRESULT StopLightInLightOut(ILXElement* element);
HRESULT StopSlideFrame(ILXElement* element);

}  // namespace Util::LX

// Effect objects, made by class id (Util::LX::CreateObject) and played on an
// element with ILXFrame::PlayEffect. An effect holds settings only; every
// play runs its own copy, so one effect object may be played on many elements.
struct ILXAnimationEffect : ILXElement {
  STDMETHOD(SetLength)(LONG steps) PURE;
  STDMETHOD(GetLength)(LONG* steps) PURE;
  STDMETHOD(SetDelay)(LONG steps) PURE;
  STDMETHOD(GetDelay)(LONG* steps) PURE;
  STDMETHOD(SetEasing)(LONG easing) PURE;
  STDMETHOD(GetEasing)(LONG* easing) PURE;
  // Reports of every play of this effect.
  STDMETHOD(SetListener)(ILXAnimationEvent* listener) PURE;
  // Stops every play of this effect.
  STDMETHOD(StopAll)() PURE;
};
PANDREL_INTERFACE_ID(ILXAnimationEffect, "AA51592B-D0D6-4FDC-933E-AB5220456437")

struct ILXAlphaEffect : ILXAnimationEffect {
  STDMETHOD(SetAlphaRange)(LONG fromAlpha, LONG toAlpha) PURE;
  STDMETHOD(GetAlphaRange)(LONG* fromAlpha, LONG* toAlpha) PURE;
};
PANDREL_INTERFACE_ID(ILXAlphaEffect, "C1F3F914-6A39-46AF-9CAE-C3C8D7B9BCEE")

struct ILXRectEffect : ILXAnimationEffect {
  STDMETHOD(SetRectRange)(RECT from, RECT to) PURE;
  STDMETHOD(GetRectRange)(RECT* from, RECT* to) PURE;
};
PANDREL_INTERFACE_ID(ILXRectEffect, "94AEFEFC-8664-47A1-88F2-E3DE03BB3B39")

// Moves the element's top-left corner, keeping its size.
struct ILXMoveEffect : ILXAnimationEffect {
  STDMETHOD(SetPoints)(POINT from, POINT to) PURE;
  STDMETHOD(GetPoints)(POINT* from, POINT* to) PURE;
};
PANDREL_INTERFACE_ID(ILXMoveEffect, "87257417-7F10-4FDC-A940-F83A8AE00CB5")
