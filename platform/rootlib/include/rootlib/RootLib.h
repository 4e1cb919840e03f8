// rootlib: timers and calls on a later turn of the message loop with a plain
// function and a context, delivered on the UI thread as fn(id, context).
//
// A registration is named by (function, id); the context is not part of the
// name, so setting the same pair again replaces the registration, its delay
// and its context. Unlike ZRTimer, id 0 is an ordinary id here: erasing
// (fn, 0) stops only that timer (callers keep a timer 0 beside others of the
// same function and re-arm it by erasing it first). rootlib holds nothing on
// the context: an owner erases its timers before the context goes. Ordering
// and thread rules are ZRTimer's (sharedkit/ZRTimer.h): due order, then the
// order of setting; an interval reschedules from its due time; a delay of 0 is
// the next turn; calls from other threads take effect on the UI thread.
#pragma once

#include "winapi/types.h"

typedef void (*RootLibCallback)(UINT id, void* context);

// Non-zero when armed (from another thread: when the request was queued).
// A null function arms nothing. An interval of 0 runs every millisecond.
BOOL SetTimeout(UINT ms, RootLibCallback fn, void* context, UINT id);
BOOL SetInterval(UINT ms, RootLibCallback fn, void* context, UINT id);
// Stops the timer (fn, id). A timer erased inside a call is not called again.
void EraseTimerCallback(RootLibCallback fn, UINT id);

// Calls fn(id, context) once on a later turn of the UI thread's message loop,
// in the order of the requests.
BOOL SetAsyncCallback(RootLibCallback fn, void* context, UINT id);
// Cancels the pending call (fn, id).
void EraseAsyncCallback(RootLibCallback fn, UINT id);
