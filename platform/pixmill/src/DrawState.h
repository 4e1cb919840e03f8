// Where logical coordinates land on a surface and what may be drawn on: the
// GDI mapping (device = logical - window origin + viewport origin) and a
// clip rectangle in device coordinates. A canvas and its device context share
// one state, so the canvas calls and the GDI calls see the same origin.
#pragma once

#include <optional>
#include <vector>

#include "winapi/types.h"

namespace pixmill {

struct DrawState {
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  std::optional<RECT> clip;  // device coordinates; none: the whole surface

  struct Saved {
    POINT windowOrg;
    POINT viewportOrg;
    std::optional<RECT> clip;
  };
  std::vector<Saved> saved;  // SaveCanvasState

  LONG OffsetX() const { return viewportOrg.x - windowOrg.x; }
  LONG OffsetY() const { return viewportOrg.y - windowOrg.y; }
  RECT ToDevice(const RECT& logical) const;
  RECT ToLogical(const RECT& device) const;
  // The clip (or the surface) in device coordinates.
  RECT DeviceClip(int surfaceWidth, int surfaceHeight) const;
  void Intersect(const RECT& logical);

  Saved Snapshot() const { return Saved{windowOrg, viewportOrg, clip}; }
  void Restore(const Saved& s) {
    windowOrg = s.windowOrg;
    viewportOrg = s.viewportOrg;
    clip = s.clip;
  }
};

// Coordinates from callers are kept within +-2^21: sums of a coordinate and
// an origin stay inside cairo's fixed-point range (+-2^23), and nothing
// overflows 32 bits.
constexpr LONG kCoordLimit = 1 << 21;
inline LONG Sane(LONG v) { return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v; }
inline RECT Sane(const RECT& r) { return RECT{Sane(r.left), Sane(r.top), Sane(r.right), Sane(r.bottom)}; }

bool IsEmpty(const RECT& r);
RECT Intersection(const RECT& a, const RECT& b);

}  // namespace pixmill
