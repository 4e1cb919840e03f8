// Platform-internal: how the input layer (uikit's injection, the host) tells
// winapi which keys are down, so that GetKeyState and GetAsyncKeyState answer
// what the injected input pressed. The system never includes this.
#pragma once

#include "winapi/types.h"

namespace winapi::internal {

// Records a key (or mouse button, VK_LBUTTON ...) going down or up. A press
// of a key that is up flips its toggle bit. Codes outside 0..255 are ignored.
// Safe from any thread; sim::winapi::Reset lifts every key.
void SetKeyState(UINT virtualKey, bool down);

}  // namespace winapi::internal

namespace winapi::internal {

// Runs the WH_MOUSE hooks of the calling thread for one mouse message at a
// screen point over hwnd; true when a hook kept the message from the windows.
bool RunMouseHooks(UINT message, POINT point, HWND hwnd);

}  // namespace winapi::internal
