// pixmill: the platform's canvases and textures (the calls of pixmill32.dll).
//
// A canvas is a surface to draw on: 32-bit premultiplied pixels (blue,
// green, red, alpha in memory, rows top down), a device context for GDI
// text, an origin and a clip. A texture is a picture to draw with: the same
// pixels, a filter, a mode for scaling, and a GDI bitmap over its pixels.
// Turning a canvas into a texture (and back) hands the pixels over without a
// copy; the old handle is dead afterwards.
//
// | call                      | what it does                                                     |
// |---------------------------|------------------------------------------------------------------|
// | CreateCanvas              | w x h transparent canvas; takes the parent's filter, else 0       |
// | DeleteCanvas              | frees a canvas that was not turned into a texture                |
// | GetCanvasSize             | its width and height                                             |
// | SetCanvasFilter / Get...  | the filter value (below)                                          |
// | GetCanvasHandle           | the canvas's own device context (the same one every time)        |
// | Set/GetViewportOrg        | where logical (0, 0) lands: device = logical - window + viewport  |
// | Set/GetWindowOrg          | the logical point at the viewport origin                          |
// | Set/Intersect/GetCanvasClip | the clip, in logical coordinates                               |
// | Save/RestoreCanvasState   | a stack of origins and clip                                       |
// | ClearCanvas               | every pixel inside the clip becomes the colour                    |
// | FillSolidRect             | an ARGB colour blended over a rectangle                          |
// | FrameSolidRect            | a rectangle outline of an ARGB colour, inside the rectangle       |
// | GeoRectangle              | GDI Rectangle with a pen and a brush, on the canvas               |
// | CanvasToTexture           | the canvas becomes a texture (filter kept); the canvas is gone    |
// | TextureToCanvas           | the texture becomes a canvas; the texture is gone                 |
// | CreateTexture             | w x h texture cleared to 0, filter 0 (opaque)                    |
// | DuplicateTexture          | a copy with its own pixels, filter and mode                       |
// | DeleteTexture             | frees a texture (refused while its bits are locked)               |
// | GetTextureSize            | its width and height                                              |
// | Set/GetTextureMode        | how DrawTexture fits it into a rectangle (TEXTUREMODE below)      |
// | Set/GetTextureFilter      | the filter value (below)                                          |
// | GetTextureHandle          | an HBITMAP over its pixels (GetObjectW gives width, pitch, bits)  |
// | Lock/UnlockTextureBits    | direct access to the pixels                                       |
// | FillTexture               | every pixel becomes the colour                                    |
// | CopyTexture               | source rectangle replaces the destination rectangle (scaled)      |
// | GrayTexture               | colours to their luminance, alpha kept                            |
// | DrawTexture / ...Ex       | texture into a canvas rectangle (modes below, constant alpha)     |
// | DrawCanvas                | one canvas into another (screen composition)                      |
// | SaveCanvasAsPng / SaveTextureAsPng | PNG file at a Windows path                              |
//
// Filter values (canvases and textures): the top byte holds flags; bit 0x01
// (PMF_ALPHA) keeps per-pixel alpha. Without it the pixels are opaque: they
// are drawn and written with alpha 255 (the colour bytes as they are), as a
// plain GDI bitmap would be. The low 24 bits are kept and reported but not
// used. New canvases and textures have filter 0; canvases that are to hold
// transparency get 0x01000000.
//
// DrawTexture modes are flags: 0 blends the texture over the canvas (source
// over, premultiplied) scaled with a bilinear filter; PMDT_SMOOTH scales with
// the best filter (for shrinking); PMDT_COPY replaces the canvas's pixels in
// the rectangle instead of blending; PMDT_NEAREST scales by nearest pixel.
//
// Handles are checked: a dead, foreign or null handle makes a call fail
// (FALSE, null, 0) with a log line, never crash. Objects may be used from any
// thread, one thread at a time per object.
#pragma once

#include "winapi/types.h"

PANDREL_DECLARE_HANDLE(HCANVAS);
PANDREL_DECLARE_HANDLE(HTEXTURE);

#define PMF_ALPHA 0x01000000u
#define PMF_FLAGS_MASK 0xFF000000u

#define PMDT_BLEND 0x0u
#define PMDT_SMOOTH 0x1u
#define PMDT_COPY 0x2u
#define PMDT_NEAREST 0x4u

// Texture modes (TEXTUREMODE::mode).
#define PMTM_SCALE 0    // scaled to the rectangle; the margins, when set, stay unscaled (nine-grid)
#define PMTM_TILE 1     // repeated at its own size from the rectangle's top-left
#define PMTM_STRETCH 2  // scaled to the rectangle, margins ignored
#define PMTM_CENTER 3   // at its own size, centred in the rectangle

// Canvas and texture sides are 1 to PM_MAX_SIDE pixels, PM_MAX_PIXELS in all.
#define PM_MAX_SIDE 16384
#define PM_MAX_PIXELS (64 * 1024 * 1024)

typedef struct tagTEXTUREMODE {
  LONG mode;     // PMTM_*
  RECT margins;  // PMTM_SCALE: widths of the unscaled borders (left, top, right, bottom)
} TEXTUREMODE, *LPTEXTUREMODE;

typedef struct tagTEXTUREBITS {
  LONG width;
  LONG height;
  LONG pitch;  // bytes from one row to the next
  BYTE* bits;  // top row first; blue, green, red, alpha, premultiplied
} TEXTUREBITS, *LPTEXTUREBITS;

extern "C++" {

// ---- canvases
HCANVAS CreateCanvas(int width, int height, HCANVAS parent);
BOOL DeleteCanvas(HCANVAS canvas);
BOOL GetCanvasSize(HCANVAS canvas, SIZE* size);
BOOL SetCanvasFilter(HCANVAS canvas, DWORD filter);
DWORD GetCanvasFilter(HCANVAS canvas);
// It draws on the canvas through the canvas's origins and clip, and starts
// with DEFAULT_GUI_FONT, black text and the TRANSPARENT background mode. It
// goes with the canvas (DeleteDC detaches it; the next call makes another).
HDC GetCanvasHandle(HCANVAS canvas);
BOOL SetViewportOrg(HCANVAS canvas, int x, int y, POINT* old);
BOOL GetViewportOrg(HCANVAS canvas, POINT* origin);
BOOL SetWindowOrg(HCANVAS canvas, int x, int y, POINT* old);
BOOL GetWindowOrg(HCANVAS canvas, POINT* origin);
// Null: no clip (the whole canvas).
BOOL SetCanvasClip(HCANVAS canvas, const RECT* clip);
BOOL IntersectCanvasClip(HCANVAS canvas, const RECT* clip);
BOOL GetCanvasClip(HCANVAS canvas, RECT* clip);
// The depth after the save (1 for the first), 0 on failure.
int SaveCanvasState(HCANVAS canvas);
BOOL RestoreCanvasState(HCANVAS canvas);
// Colours are ARGB (0xAARRGGBB, not premultiplied).
BOOL ClearCanvas(HCANVAS canvas, DWORD argb);
BOOL FillSolidRect(HCANVAS canvas, const RECT* rect, DWORD argb);
BOOL FrameSolidRect(HCANVAS canvas, const RECT* rect, DWORD argb, int thickness);
// Null pen or brush: the one selected into the canvas's device context.
BOOL GeoRectangle(HCANVAS canvas, const RECT* rect, HPEN pen, HBRUSH brush);

// ---- textures
HTEXTURE CanvasToTexture(HCANVAS canvas);
HCANVAS TextureToCanvas(HTEXTURE texture);
HTEXTURE CreateTexture(int width, int height);
HTEXTURE DuplicateTexture(HTEXTURE texture);
BOOL DeleteTexture(HTEXTURE texture);
BOOL GetTextureSize(HTEXTURE texture, SIZE* size);
BOOL SetTextureMode(HTEXTURE texture, const TEXTUREMODE* mode);
BOOL GetTextureMode(HTEXTURE texture, TEXTUREMODE* mode);
BOOL SetTextureFilter(HTEXTURE texture, DWORD filter);
DWORD GetTextureFilter(HTEXTURE texture);
// Owned by the texture: valid until the texture is deleted or turned into a
// canvas; DeleteObject on it does nothing.
HBITMAP GetTextureHandle(HTEXTURE texture);
// Locks nest; the bits stay valid until the matching unlock.
BOOL LockTextureBits(HTEXTURE texture, TEXTUREBITS* bits);
BOOL UnlockTextureBits(HTEXTURE texture);
BOOL FillTexture(HTEXTURE texture, DWORD argb);
// Null rectangles: the whole texture. Sizes that differ scale (bilinear).
BOOL CopyTexture(HTEXTURE dest, const RECT* destRect, HTEXTURE source, const RECT* sourceRect);
BOOL GrayTexture(HTEXTURE texture);

// ---- drawing
BOOL DrawTexture(HCANVAS canvas, const RECT* dest, HTEXTURE texture, DWORD mode);
// sourceRect null: the whole texture (then the texture mode applies; with a
// source rectangle the part is scaled to dest). alpha multiplies the
// texture's alpha (255: as it is).
BOOL DrawTextureEx(HCANVAS canvas, const RECT* dest, HTEXTURE texture, const RECT* sourceRect, DWORD mode, BYTE alpha);
BOOL DrawCanvas(HCANVAS canvas, const RECT* dest, HCANVAS source, const RECT* sourceRect, DWORD mode, BYTE alpha);

// ---- files
// PNG with alpha for PMF_ALPHA, without for opaque pixels. The file is
// written beside the target and renamed over it.
BOOL SaveCanvasAsPng(HCANVAS canvas, LPCWSTR path);
BOOL SaveTextureAsPng(HTEXTURE texture, LPCWSTR path);

}  // extern "C++"
