// Icons on GDI: CreateIconIndirect and GetIconInfo between icons and
// bitmaps, DrawIconEx onto device contexts. The icon handles are winapi's
// (CopyIcon and DestroyIcon in winapi/shellnotify.h).
//
// An icon's colour bitmap holds straight (not premultiplied) alpha, as a
// Windows icon's does; DrawIconEx blends it with that alpha, so an icon drawn
// on a transparent pixel leaves its alpha there (see winapi_gdi/gdi.h).
#pragma once

#include "winapi/types.h"
#include "winapi_gdi/gdi.h"

#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_COMPAT 0x0004u
#define DI_DEFAULTSIZE 0x0008u
#define DI_NOMIRROR 0x0010u

typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

extern "C++" {

// An icon from a colour bitmap (its bytes read as blue, green, red and
// straight alpha) and a mask bitmap of the same size. When no colour pixel
// has alpha, the mask decides: a mask pixel whose colour bytes are all 0 is
// part of the icon (opaque), any other is transparent. Null with
// ERROR_INVALID_PARAMETER without a colour bitmap (monochrome icons are not
// there) or a mask, for sizes that differ or are above 256, and for fIcon
// FALSE (cursors). The bitmaps stay the caller's.
HICON WINAPI CreateIconIndirect(PICONINFO iconInfo);
// Two new top-down bitmaps of the icon, which the caller deletes: hbmColor
// with its pixels (straight alpha), hbmMask white where the icon's alpha is 0
// and black elsewhere; fIcon TRUE, the hot spot in the middle. FALSE
// (ERROR_INVALID_HANDLE) for an unknown icon or one that holds no pixels (an
// icon file of LoadImageW).
BOOL WINAPI GetIconInfo(HICON icon, PICONINFO iconInfo);
// Draws the icon into the logical rectangle (x, y, cx, cy), scaled when the
// sizes differ; a width or height of 0 is the icon's own, or SM_CXICON and
// SM_CYICON with DI_DEFAULTSIZE. A flicker-free brush fills the rectangle
// first. DI_NORMAL and DI_IMAGE both draw the icon with its alpha; flags
// without DI_IMAGE (the mask alone) are not drawn: FALSE. FALSE also for a bad
// device context and for an icon as GetIconInfo refuses it. The step of an
// animated cursor is not used.
BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags);

}  // extern "C++"
