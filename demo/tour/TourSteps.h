// Small steps the tour's walks share: time for the screen's timers, and a
// press carried across the screen.
#pragma once

#include "winapi/types.h"

namespace tour {

// Lets the screens' timers and the mirror worker's quiet time run out.
void Settle();

// The left button pressed at from and carried to to in steps, stepMs apart,
// then held there for restMs; the release is the caller's.
void CarryTo(POINT from, POINT to, int steps = 8, uint64_t stepMs = 30, uint64_t restMs = 100);

}  // namespace tour
