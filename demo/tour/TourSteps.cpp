/*
 * Drives simulated pointer input and advances simulated time, so each step's timers run before the
 * next one depends on them.
 */
#include "TourSteps.h"

#include "atl/atlbase.h"
#include "mirrorscreen/FencesFrame.h"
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
  // Multiplying before dividing keeps integer steps even: from x 100 to 180 in 8 steps visits 110,
  // 120 and so on, and the last step lands exactly on the target.
  for (int step = 1; step <= steps; ++step) {
    (void)sim::uikit::MouseMove(
        POINT{from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
    sim::winapi::AdvanceAndRun(stepMs);
  }
  if (restMs == 0) return;
  (void)sim::uikit::MouseMove(to);
  sim::winapi::AdvanceAndRun(restMs);
}

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void ClickFenceSettings(FencesFrame* frame) {
  if (frame == nullptr) return;
  RECT r{};
  (void)frame->GetScreenRect(&r);
  (void)sim::uikit::MouseMove(POINT{(r.left + r.right) / 2, r.top + 15});
  // The hover's timers must run first, since the button's rectangle is read next.
  Settle();
  ATL::CComQIPtr<ILXFrame> tool(frame->ToolButton());
  RECT button{};
  if (tool) (void)tool->GetScreenRect(&button);
  (void)sim::uikit::Click(CentreOf(button));
  sim::winapi::RunUntilIdle();
}

}  // namespace tour
