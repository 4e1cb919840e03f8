// Shell icons as framework image objects: the icon is drawn with its alpha
// into a canvas that keeps per-pixel alpha, and a framework image object
// (uikit's image class) takes the canvas's texture. Callable from every
// subsystem.
//
// The builders answer false, with *out null, when there is no icon (no
// shell library, entry or list, an unknown path or special folder), no
// canvas, or no image object from the platform core; on true *out holds an
// image with one reference for the caller. UI thread.
#pragma once

#include "pixmill/pixmill.h"
#include "uikit/LXObjects.h"
#include "winapi/types.h"

// Draws the icon into rect (logical coordinates of the canvas). On a canvas
// whose filter's top byte is 1 the icon's alpha is kept: it is drawn over
// black and over white in textures the size of the canvas's clip box, and
// the alpha recovered from the two is blended onto the canvas. Otherwise
// it is drawn straight onto the canvas's device context. framed adds a
// one-pixel white frame: around the clip box on the first road, around rect
// on the second. Always true.
bool DrawIconOnCanvas(HCANVAS canvas, HICON icon, const RECT& rect, bool framed);

// The native painter's icon. With the image list: 48 x 48 from it, or 40 x
// 40 with a white frame when framed; else 32 x 32 (SHGetFileInfoW's icon).
// A special folder number other than 0 is used in place of the path (null
// path and folder 0: false).
bool CreateShellIconImage(ILXImage** out, LPCWSTR path, int specialFolder, bool useImageList, bool framed);

// The 16-pixel shell icon of a path that exists.
bool CreateShellIconImage16(ILXImage** out, LPCWSTR path);

// sizeKind 0: 16 pixels, 1: 32, 2: 48; any other: false at once. A special
// folder number other than 0 is used in place of the path (other subsystems
// pass 0); null path and folder 0: false.
bool DrawShellIconToTexture(ILXImage** out, LPCWSTR path, int specialFolder, int sizeKind);
