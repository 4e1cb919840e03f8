// The renderer: an element tree painted into a canvas, and the screen
// composed from the visible framework windows.
#pragma once

#include "ElementCore.h"
#include "pixmill/pixmill.h"

namespace uikit {

// A PMF_ALPHA canvas of the window element's size with its tree painted;
// the caller deletes it. Null when the element has no size.
HCANVAS RenderWindowTree(ElementCore* root);

// The desktop colour, then every visible top-level framework window from
// the bottom of the z-order up; the caller deletes it.
HCANVAS ComposeScreenCanvas();
void SetDesktopColor(DWORD argb);
DWORD DesktopColor();

}  // namespace uikit
