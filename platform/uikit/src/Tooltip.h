// Tooltips: an element's tooltip text (layout "tooltip", ILXFrame::
// SetTooltip) shows when the pointer rests on it, as Windows' tooltip
// controls do. The owner is the nearest element with a tooltip from the one
// under the pointer up to its window. The tip shows kInitialMs after the
// pointer's last move over its owner, below the cursor, and goes after
// kAutoPopMs, when the pointer moves onto another owner or off every window,
// or on a press, the wheel or a key; once gone it comes back only after the
// pointer has left its owner. The text is read while the tip shows, so a
// changed tooltip shows at once. It has no window: the screen composition
// draws it above everything, on the UI thread's timers.
#pragma once

#include <optional>
#include <string>

#include "ElementCore.h"

namespace uikit::tooltip {

// The defaults of a Windows tooltip control (GetDoubleClickTime and ten
// times it).
inline constexpr UINT kInitialMs = 500;
inline constexpr UINT kAutoPopMs = 5000;
// The plate stands this far below the cursor's hot spot.
inline constexpr LONG kBelowCursor = 20;

// The input layer's calls: the element now under the pointer (null: none)
// after a move, and a press, wheel or key.
void OnPointer(ElementCore* hit);
void Dismiss();
// The subtree leaves the input state: a tip of an owner in it goes.
void OnSubtreeGone(ElementCore* core);
void Reset();

struct Shown {
  std::u16string text;
  RECT plate{};  // screen coordinates
};
std::optional<Shown> Current();

}  // namespace uikit::tooltip
