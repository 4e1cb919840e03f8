// Platform-internal: how the other platform modules reach a thread's message
// queue. The system never includes this; it uses ZRTimer and window messages.
#pragma once

#include <cstdint>
#include <functional>

#include "winapi/types.h"

namespace winapi::internal {

using Task = std::function<void()>;

// The thread that the host or the test fixture made the UI thread, 0 before.
DWORD UiThreadId();

// Queues a task on a thread's message queue, in FIFO order with the messages
// posted to that thread and its windows. The task runs inside that thread's
// message pump (GetMessageW/PeekMessageW, which run it and go on looking for
// a message, or the sim run calls); a pump that filters by window or message
// range leaves tasks queued. Safe from any thread. False when the thread has
// no queue (it never read one, it ended, or sim::winapi::Reset forgot it);
// the task is then destroyed unrun. A queued task never runs after Reset.
bool PostTask(DWORD threadId, Task task);
bool PostUiTask(Task task);

// The screen point that posted messages carry in MSG.pt (GetMessagePos);
// the input layer keeps it current.
void SetCursorPoint(POINT point);

// The desktop window's rectangle, the screen (1920 x 1080 until set; Reset
// restores that).
RECT DesktopRect();
void SetDesktopRect(const RECT& rect);

// Called at the end of every sim::winapi::Reset, in the order added, for the
// state that other parts of the platform keep per window or per thread
// (hotkeys, clipboard owner). Add once, e.g. from a static initialiser.
void AddResetHandler(std::function<void()> handler);

// One step of a modal loop: takes the thread's next message and dispatches
// it. A WM_QUIT is posted again for the loop above and answers Quit.
enum class ModalStep { Nothing, Dispatched, Quit };
ModalStep RunOneModalMessage();

// SetTimer without Windows' 10 ms minimum, for the platform's own timer
// services, which promise delays of a millisecond. Posts WM_TIMER to hwnd.
UINT_PTR SetPreciseTimer(HWND hwnd, UINT_PTR idEvent, uint64_t elapseMs);

}  // namespace winapi::internal
