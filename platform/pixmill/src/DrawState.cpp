#include "DrawState.h"

#include <algorithm>

namespace pixmill {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

RECT DrawState::ToDevice(const RECT& logical) const {
  return RECT{logical.left + OffsetX(), logical.top + OffsetY(), logical.right + OffsetX(), logical.bottom + OffsetY()};
}

RECT DrawState::ToLogical(const RECT& device) const {
  return RECT{device.left - OffsetX(), device.top - OffsetY(), device.right - OffsetX(), device.bottom - OffsetY()};
}

RECT DrawState::DeviceClip(int surfaceWidth, int surfaceHeight) const {
  RECT whole{0, 0, surfaceWidth, surfaceHeight};
  return clip ? Intersection(*clip, whole) : whole;
}

void DrawState::Intersect(const RECT& logical) {
  RECT device = ToDevice(logical);
  clip = clip ? Intersection(*clip, device) : device;
  if (IsEmpty(*clip)) clip = RECT{0, 0, 0, 0};
}

}  // namespace pixmill
