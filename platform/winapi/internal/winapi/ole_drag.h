// Platform-internal: how the input layer hands its injected input to a
// running DoDragDrop. The system never includes this.
#pragma once

#include "winapi/ole.h"
#include "winapi/types.h"

namespace winapi::internal {

// True when a drag of the calling thread runs; it then takes the input:
// WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN and the like with the MK_ keys,
// or WM_KEYDOWN with the key in vk.
bool OleDragRunning();
bool TakeDragInput(UINT message, POINT point, DWORD keys, UINT vk);

}  // namespace winapi::internal

namespace winapi::internal {

// The drop target of hwnd or of its nearest ancestor with one, with a
// reference; null when none.
IDropTarget* DropTargetFor(HWND hwnd);

}  // namespace winapi::internal
