// The tip of an element under a resting pointer, as a Win32 tooltip control
// shows its tools' texts: the pointer that stays still over an element with
// a tooltip text (its own or its nearest ancestor's within the window) for
// kInitialMs shows the text below the pointer; it goes after kAutoPopMs, when
// the pointer moves onto another element, on a press, a wheel turn or a key,
// and when its element is hidden or destroyed. After a press it comes back
// only once the pointer has been on another element, after its element was
// hidden only after another rest. The screen composer
// draws it above every window. UI thread only.
#pragma once

#include <optional>
#include <string>

#include "ElementCore.h"
#include "uikit/uikit_sim.h"

namespace uikit::tooltip {

inline constexpr UINT kInitialMs = sim::uikit::kTooltipRestMs;
inline constexpr UINT kAutoPopMs = sim::uikit::kTooltipShownMs;

// The pointer moved to point over hit (null over no element).
void OnPointerMoved(ElementCore* hit, POINT point);
// A press, wheel or key: the tip goes and stays away on this element.
void Dismiss();

struct Shown {
  std::u16string text;
  POINT at{};  // the plate's top left, screen coordinates
};
// The tip on the screen now.
std::optional<Shown> Current();
void Reset();

}  // namespace uikit::tooltip
