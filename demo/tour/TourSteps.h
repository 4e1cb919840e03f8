// Small steps the tour's walks share: time for the screen's timers, a press
// carried across the screen, the middle of a rectangle, a fence's settings
// button.
#pragma once

#include "winapi/types.h"

class FencesFrame;

namespace tour {

// Lets the screens' timers and the mirror worker's quiet time run out.
void Settle();

// The left button pressed at from and carried to to in steps, stepMs apart,
// then held there for restMs; the release is the caller's.
void CarryTo(POINT from, POINT to, int steps = 8, uint64_t stepMs = 30, uint64_t restMs = 100);

// The middle of a rectangle of the screen, where a user aims.
POINT CentreOf(const RECT& r);

// A fence's settings button clicked as a user does: the pointer on the
// fence's title shows the button, then presses it.
void ClickFenceSettings(FencesFrame* frame);

}  // namespace tour
