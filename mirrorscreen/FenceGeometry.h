// FenceGeometry: the arithmetic of a fence frame on the screen: where a
// dragged fence snaps beside the others, how a dropped fence is kept on the
// screen, and which ninth of the screen holds it. Plain values, no state.
#pragma once

#include <optional>
#include <vector>

#include "winapi/types.h"

namespace FenceGeometry {

inline constexpr LONG kSnapZone = 30;
inline constexpr LONG kFoldedHeight = 42;
inline constexpr LONG kTitleBarHeight = 32;
inline constexpr LONG kMinWidth = 130;
inline constexpr LONG kMinHeight = 150;

// Another fence as the model stores it (its unfolded rectangle).
struct Neighbour {
  RECT rect{};
  bool folded = false;
};

// A 30 by 30 square of the parent's client area and where the dragged fence
// goes while the cursor lies in it.
struct SnapTarget {
  RECT zone{};
  POINT position{};
};

// Four targets per neighbour, in its order: right of it, left of it, below
// it (below a folded one at its top + 42) and above it. grab: the cursor in
// the dragged fence's client coordinates when the drag began; size: the
// dragged fence's.
std::vector<SnapTarget> BuildSnapTargets(POINT grab, SIZE size, const std::vector<Neighbour>& neighbours);
// The position of the first target whose zone holds the cursor (in the
// parent's client coordinates); nullopt when none does.
std::optional<POINT> FindSnap(const std::vector<SnapTarget>& targets, POINT cursor);
// The position that keeps a dropped fence reachable: each axis on its own,
// so a fence past the right and the bottom edge comes back on both. frame:
// its screen rectangle; position: its place in its parent; screen: the
// screen's width and the full-screen client height.
POINT ClampToScreen(RECT frame, POINT position, SIZE screen);
// 1 to 9: the cell of a 3 by 3 division of the screen that holds the
// corner (1 to 3 the top row); 0 when none does.
UINT32 ScreenCell(POINT corner, SIZE screen);

}  // namespace FenceGeometry
