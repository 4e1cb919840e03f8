// pixmill for the other platform modules (imgmill, the framework's
// renderer): cairo access to canvases, textures and device contexts.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "pixmill/pixmill.h"
#include "winapi_gdi/gdi.h"

namespace pixmill::internal {

// Calls paint with a cairo context in the logical space of the canvas or
// device context (origins applied, clipped to its clip). The pixels are
// premultiplied ARGB32. False for a bad handle; true without a call for a
// device context that draws nothing (a memory DC with its stock bitmap, a
// screen DC). paint must not keep the context.
bool PaintOnCanvas(HCANVAS canvas, const std::function<void(cairo_t*)>& paint);
bool PaintOnDc(HDC hdc, const std::function<void(cairo_t*)>& paint);

// A texture (filter PMF_ALPHA when hasAlpha, else 0) from rows of blue,
// green, red, alpha bytes, top row first; straight alpha is premultiplied on
// the way in. Null for a bad size.
HTEXTURE CreateTextureFromPixels(int width, int height, const uint8_t* bgra, int stride, bool premultiplied,
                                 bool hasAlpha);

// A texture over pixels the caller hands over, without a copy: width *
// height premultiplied blue, green, red, alpha, rows of width * 4 bytes, top
// row first, with the filter given; release(pixels) is called when nothing
// uses them any more. Null for a bad size (the pixels are released then).
HTEXTURE AdoptTexturePixels(int width, int height, uint8_t* pixels, void (*release)(void*), DWORD filter);

// Pages of their own for pixels of a huge page and more (2 MiB),
// reading as 0 until written, in huge pages where the system gives them: a
// new screen-sized picture then costs four page faults, not two thousand.
// *mapped is what to give back to UnmapLargePixels. Null when there is no
// memory.
void* MapLargePixels(size_t bytes, size_t* mapped);
void UnmapLargePixels(void* data, size_t mapped);
constexpr size_t kLargePixelsFrom = 2u << 20;

// A canvas every pixel of which is argb (ARGB, not premultiplied) from the
// start, its pixels in huge pages when large: the composed screen.
HCANVAS CreateFilledCanvas(int width, int height, DWORD argb);

// A premultiplied pixel (0xAARRGGBB) in image coordinates; 0 outside or for a
// bad handle.
uint32_t CanvasPixel(HCANVAS canvas, int x, int y);
uint32_t TexturePixel(HTEXTURE texture, int x, int y);
// A pixel of what a device context draws on, in device coordinates.
uint32_t DcPixel(HDC hdc, int x, int y);

// Writes the bytes beside the file at a Windows path and renames them over
// it. False (and a log line) on failure.
bool WriteFileReplacing(LPCWSTR path, const void* data, size_t size);

}  // namespace pixmill::internal
