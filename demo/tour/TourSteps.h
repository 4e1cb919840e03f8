// Small steps the tour's walks share: a picture of the screen, time for the
// screen's timers, and a press carried across the screen.
#pragma once

#include <filesystem>

#include "winapi/types.h"

namespace tour {

// The screen as a PNG of that name in out, with a line saying so.
bool TakeScreen(const std::filesystem::path& out, const char* file);

// Lets the screens' timers and the mirror worker's quiet time run out.
void Settle();

// The left button pressed at from and carried to to in steps, stepMs apart,
// then held there for restMs; the release is the caller's.
void CarryTo(POINT from, POINT to, int steps = 8, uint64_t stepMs = 30, uint64_t restMs = 100);

}  // namespace tour
