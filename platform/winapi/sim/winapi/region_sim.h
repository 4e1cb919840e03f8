// Test read-back of window regions and repaint requests.
#pragma once

#include <cstddef>

#include "winapi/types.h"

namespace sim::winapi {

// Regions made by CreateRectRgn that no window owns and nobody freed yet.
size_t LooseRegionCount();
// UpdateWindow calls made for the window since the last Reset.
size_t UpdateWindowCount(HWND hwnd);

}  // namespace sim::winapi
