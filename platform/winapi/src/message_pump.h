// The pump that GetMessageW, PeekMessageW and the sim run calls share: what a
// thread takes from its queue, in which order, and how it serves it.
//
// Order of one step: a message sent from another thread is served first;
// then the first posted message or task (one FIFO) that the filter takes;
// then the quit flag; then the earliest due timer.
#pragma once

#include <optional>

#include "message_queue.h"
#include "winapi/window.h"

namespace winapi::detail {

enum class PumpStep {
  Nothing,  // nothing ready
  Message,  // a message came out for the caller
  Work,     // a sent message or a task was served; look again
};

struct PumpOptions {
  bool remove = true;
  bool leaveQuit = false;  // for the sim run calls: WM_QUIT stays for GetMessageW
};

PumpStep PumpOnce(MessageQueue& queue, const MessageFilter& filter, PumpOptions options, MSG* out);

// Serves one message sent from another thread; false when none waits.
bool ServeOneSent(MessageQueue& queue);

// The filter of GetMessageW/PeekMessageW; empty when hwnd is not a window.
std::optional<MessageFilter> MakeFilter(HWND hwnd, UINT min, UINT max);

// How long a pump with nothing to do may sleep: until the next timer that
// the filter takes falls due on the real clock; on the virtual clock, which
// another thread may move at any time, a short real interval. Empty: until
// something is posted.
std::optional<SteadyTime> TimerWakeDeadline(const MessageQueue& queue, const MessageFilter* filter);

// Calls the window's procedure on this thread (0 when the window is gone).
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Dispatches everything ready on the calling thread's queue, as
// sim::winapi::RunUntilIdle.
size_t PumpUntilIdle(MessageQueue& queue);

// Depth of messages from other threads being served on this thread.
int& CrossThreadSendDepth();

// The point that posted messages carry (the input layer keeps it current).
POINT CurrentCursorPoint();
void StoreCursorPoint(POINT point);
// input_state.cpp: the point moved into the ClipCursor rectangle, when one is set.
POINT ClipCursorPoint(POINT point);

}  // namespace winapi::detail
