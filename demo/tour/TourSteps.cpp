#include "TourSteps.h"

#include "uikit/uikit_sim.h"
#include "winapi/dispatch_sim.h"

namespace tour {

void Settle() {
  sim::winapi::AdvanceAndRun(500);
  sim::winapi::RunUntilIdle();
}

void CarryTo(POINT from, POINT to, int steps, uint64_t stepMs, uint64_t restMs) {
  (void)sim::uikit::MouseMove(from);
  (void)sim::uikit::LeftDown(from);
  for (int step = 1; step <= steps; ++step) {
    (void)sim::uikit::MouseMove(
        POINT{from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
    sim::winapi::AdvanceAndRun(stepMs);
  }
  if (restMs == 0) return;
  (void)sim::uikit::MouseMove(to);
  sim::winapi::AdvanceAndRun(restMs);
}

}  // namespace tour
