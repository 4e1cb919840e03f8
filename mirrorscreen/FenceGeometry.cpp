/*
 * Works out fence positions from rectangles and points alone. BuildSnapTargets prepares the zones
 * from the grab point and the neighbours, and FindSnap is then asked with a cursor position;
 * ClampToScreen and ScreenCell are independent of them.
 */
#include "mirrorscreen/FenceGeometry.h"

namespace FenceGeometry {

namespace {

RECT Zone(LONG left, LONG top) { return RECT{left, top, left + kSnapZone, top + kSnapZone}; }

bool Holds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

std::vector<SnapTarget> BuildSnapTargets(POINT grab, SIZE size, const std::vector<Neighbour>& neighbours) {
  std::vector<SnapTarget> targets;
  targets.reserve(neighbours.size() * 4);
  const LONG gx = grab.x;
  const LONG gy = grab.y;
  const LONG w = size.cx;
  const LONG h = size.cy;
  for (const Neighbour& n : neighbours) {
    const RECT& r = n.rect;
    // The zone surrounds the point where the cursor would be with the fence already in place. With
    // right 500, top 100 and a grab at (40, 10) the place is (505, 100), and the zone runs from
    // (530, 95) to (560, 125).
    targets.push_back({Zone(r.right - 10 + gx, r.top - 15 + gy), POINT{r.right + 5, r.top}});
    targets.push_back({Zone(r.left - w - 20 + gx, r.top - 15 + gy), POINT{r.left - w - 5, r.top}});
    if (n.folded) {
      // The stored rectangle is the unfolded one, so the place is measured from the top instead of
      // the bottom.
      targets.push_back({Zone(r.left - 15 + gx, r.top + 22 + gy), POINT{r.left, r.top + kFoldedHeight}});
    } else {
      targets.push_back({Zone(r.left - 15 + gx, r.bottom - 10 + gy), POINT{r.left, r.bottom + 5}});
    }
    targets.push_back({Zone(r.left - 15 + gx, r.top - h - 20 + gy), POINT{r.left, r.top - h - 5}});
  }
  return targets;
}

std::optional<POINT> FindSnap(const std::vector<SnapTarget>& targets, POINT cursor) {
  for (const SnapTarget& target : targets) {
    // Where zones overlap, the earlier neighbour wins.
    if (Holds(target.zone, cursor)) return target.position;
  }
  return std::nullopt;
}

POINT ClampToScreen(RECT frame, POINT position, SIZE screen) {
  POINT out = position;
  if (frame.left > screen.cx - 20) {
    // Position is shifted by a difference, so it may use other coordinates than frame. On a width
    // of 1920, a left edge at 1950 moves it back by 50.
    out.x -= frame.left - (screen.cx - 20);
  } else if (frame.right < 20) {
    out.x += 20 - frame.right;
  }
  if (frame.top > screen.cy) {
    out.y -= frame.top - screen.cy;
  } else if (frame.bottom < 10) {
    out.y += 10 - frame.bottom;
  }
  return out;
}

UINT32 ScreenCell(POINT corner, SIZE screen) {
  for (LONG c = 0; c < 3; ++c) {
    for (LONG r = 0; r < 3; ++r) {
      const LONG left = c * screen.cx / 3;
      const LONG top = r * screen.cy / 3;
      const RECT cell{left, top, left + screen.cx / 3, top + screen.cy / 3};
      // On 1920 by 1080 the corner (700, 400) lies in column 1, row 1, which gives 3 + 1 + 1 = 5.
      if (Holds(cell, corner)) return static_cast<UINT32>(3 * r + c + 1);
    }
  }
  return 0;
}

}  // namespace FenceGeometry
