// Control of message queues, timers and the UI thread for tests and the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sim::winapi {

// Makes the calling thread the UI thread and gives it a message queue.
void SetUiThread();

// Dispatches, on the calling thread, every sent message, posted message and
// task that is ready and every timer due at the current time, until none is
// left (work queued by that work included). Returns how many were
// dispatched. WM_QUIT is left queued for the thread's GetMessageW.
size_t RunUntilIdle();

// Virtual clock: steps time forward to each timer of the calling thread that
// falls due within ms, in due order, running the ready work at each step, and
// ends at now + ms. On the real clock it pumps for ms of real time.
void AdvanceAndRun(uint64_t ms);

// Pumps the calling thread's queue until pred() holds or realTimeoutMs of
// real time pass (for results that worker threads post). True when pred held.
// The virtual clock does not move.
bool RunUntil(const std::function<bool()>& pred, uint32_t realTimeoutMs = 5000);

// Forgets every window (no messages are sent), class, queue, timer and task,
// the UI thread, and through the reset handlers the hotkeys and the like.
// Registered window messages and class atoms keep their values, and window
// handles are still never reused. End worker threads' message loops first: a
// thread still waiting in GetMessageW carries on with a new, empty queue.
void Reset();

}  // namespace sim::winapi
