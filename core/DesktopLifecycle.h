// The desktop's start-up and shut-down, in their fixed order. The exports
// ODInitDesktopMgr and ODExitDesktopMgr are these two calls.
//
// Start-up: the desktop metrics, the widget-rectangle store, the
// desktop-change notifier, the settings register, the desktop frame, the
// application positions (with the string-bundle texts of
// "APPPOS_NEWFOLDERNAMEFORMAT" and "APPPOS_ORVIXTOOLBOX"), the item update
// manager, then the two handlers for the shell-aid library. The store reads
// the work area, so the metrics come first; the positions must be open before
// the item update manager registers with them.
//
// Shut-down: the settings stores close, the widget store and the notifier
// stop, the item update manager unregisters, the frame goes, the metrics are
// released, and the application positions close; their answer is the
// shut-down's. Last, the shell-aid library is told to forget the two
// handlers, which point into this library.
//
// Managers reached here through their accessor are created when they do not
// exist yet; they stay in memory until the library unloads.
//
// UI thread only. No step's result is checked; every step runs.
#pragma once

#include "winapi/types.h"

namespace DesktopLifecycle {

bool Startup();
BOOL Shutdown();

// Called with each step's name right before the step runs, in order; for
// tests that watch the order. Null stops the calls.
using StepObserver = void (*)(const char* step, void* context);
void SetStepObserver(StepObserver observer, void* context);

}  // namespace DesktopLifecycle
