// What the wallpaper asks of the framework and of the painting platform:
// decoding a picture file into a texture, and putting a texture, a GIF or a
// Flash movie into the host element. Kept apart from CWallPaper's logic.
#pragma once

#include "pixmill/pixmill.h"
#include "winapi/types.h"

struct ILXFrame;
struct ITextureContent;

namespace wallpaper_media {

// The decoded picture as a texture, for a host of that size: a JPEG many
// times larger comes reduced, never below the host on either side. Null
// (and a log line) when the file is missing or does not decode.
HTEXTURE DecodePicture(LPCWSTR path, int hostWidth, int hostHeight);

// The host shows the texture as its content; the texture passes to the host
// (null clears the content).
void ShowTexture(ILXFrame* host, HTEXTURE texture);
// The same for a texture holder; the host takes a reference of its own.
void ShowContent(ILXFrame* host, ITextureContent* content);
// The holder of the picture the host shows, with a reference for the
// caller; null when it shows none.
ITextureContent* ShownContent(ILXFrame* host);

// The host shows the GIF's stand-in element as its content.
void ShowGif(ILXFrame* host, LPCWSTR path);

// A new frame under the host at (x, y), width x height, holding the Flash
// stand-in element; the host's own content is cleared. The caller owns the
// frame's reference (null when the framework made none).
ILXFrame* ShowFlash(ILXFrame* host, LPCWSTR path, int x, int y, int width, int height);

// A frame over the host's own content and under its other children, as
// large as the host, showing the picture; invisible (alpha 0) and passing
// the mouse through until its alpha is raised. The caller owns the frame's
// reference (null when the framework made none).
ILXFrame* ShowOverlay(ILXFrame* host, ITextureContent* content);

// Takes the media frame out of the host (out of whatever holds it, for a
// null host) and releases it.
void DropFrame(ILXFrame* host, ILXFrame* frame);

// The host's rectangle (empty when it has none).
RECT HostRect(ILXFrame* host);

// A random number for the random slide order.
uint32_t Random();

}  // namespace wallpaper_media
