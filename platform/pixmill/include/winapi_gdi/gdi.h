// GDI: device contexts, fonts, brushes, pens, bitmaps and text output, with
// the Win32 names, signatures and values, drawn on pixmill's cairo surfaces.
//
// What differs from Windows, on purpose:
// - Everything drawn through a device context is composed with correct
//   (premultiplied) alpha: text and fills over a transparent pixel leave the
//   pixel's coverage in its alpha byte. Windows GDI leaves alpha at 0; the
//   colour bytes are the same as GDI's over a black or an opaque background,
//   so code that reads colours (or mends alpha after GDI) keeps working.
// - Text is laid out by pango. A negative lfHeight is the character (em)
//   height in pixels, a positive one the cell height (ascent + descent), 0 a
//   character height of 12. Face names go through fontconfig, with the
//   aliases of res\fonts\fonts.conf ("Microsoft YaHei", "SimSun", "Tahoma",
//   ... onto the installed fonts), so Chinese text renders.
// - DC_BRUSH, regions, palettes, metafiles, world transforms and raster
//   operations other than SRCCOPY, BLACKNESS and WHITENESS are not there.
// - GetDC gives a screen device context for measuring text: drawing on it
//   succeeds and changes nothing.
//
// Objects are usable from any thread, one thread at a time per object; text
// layout is serialised inside the module.
#pragma once

#include "winapi/logfont.h"
#include "winapi/types.h"

// ---- stock objects (GetStockObject)
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// ---- object types (GetObjectType, GetCurrentObject)
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

// ---- background modes, text alignment, ExtTextOut options
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- DrawText formats
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- brushes and pens
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// ---- bitmaps
#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

// ---- raster operations (BitBlt, StretchBlt)
#define SRCCOPY 0x00CC0020u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// ---- AlphaBlend
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// ---- clip results (GetClipBox, IntersectClipRect, SelectClipRgn); the
// window regions of winapi/region.h share them.
#ifndef ERROR
#define ERROR 0
#endif
#ifndef NULLREGION
#define NULLREGION 1
#endif
#ifndef SIMPLEREGION
#define SIMPLEREGION 2
#endif
#ifndef COMPLEXREGION
#define COMPLEXREGION 3
#endif

// ---- GetDeviceCaps
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// ---- TEXTMETRIC pitch and family bits
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct _BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;

static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD has its Windows size");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER has its Windows size");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER has its Windows size");
static_assert(sizeof(TEXTMETRICW) == 60, "TEXTMETRICW has its Windows size");

extern "C++" {

// ---- device contexts
// A memory device context; it starts with the stock 1 x 1 bitmap (drawing on
// it changes nothing) until a bitmap is selected. hdc is ignored.
HDC WINAPI CreateCompatibleDC(HDC hdc);
// Deletes a memory or screen device context, or detaches a canvas's device
// context from its canvas (the canvas makes a new one on the next
// GetCanvasHandle). FALSE for anything else.
BOOL WINAPI DeleteDC(HDC hdc);
// A screen device context for measuring (see above); ReleaseDC deletes it.
HDC WINAPI GetDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
int WINAPI GetDeviceCaps(HDC hdc, int index);

// Selects a font, brush, pen or (into a memory device context) a bitmap;
// answers the object of that kind selected before, or null (a bitmap into a
// canvas's device context, an unknown object).
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
// Stock objects are never deleted (TRUE). An object still selected into a
// device context stays usable there until it is replaced.
BOOL WINAPI DeleteObject(HGDIOBJ object);
HGDIOBJ WINAPI GetStockObject(int index);
// LOGFONTW for a font, BITMAP (or DIBSECTION when the buffer holds one) for a
// bitmap, LOGBRUSH, LOGPEN; the bytes written, or with a null buffer the
// bytes needed; 0 on failure.
int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer);
DWORD WINAPI GetObjectType(HGDIOBJ object);

// Coordinates: device = logical - window origin + viewport origin. A
// canvas's device context shares the canvas's origins and clip.
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT origin);
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT origin);
// The clip in logical coordinates (the whole surface without a clip).
int WINAPI GetClipBox(HDC hdc, LPRECT rect);
int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// Only a null region (remove the clip) is supported.
int WINAPI SelectClipRgn(HDC hdc, HRGN region);
// The saved state: origins, clip, selected objects, colours and modes.
int WINAPI SaveDC(HDC hdc);
BOOL WINAPI RestoreDC(HDC hdc, int savedDc);

// ---- fonts and text
HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logFont);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC hdc);
// A canvas's device context starts TRANSPARENT (and with DEFAULT_GUI_FONT);
// other device contexts start OPAQUE (and with SYSTEM_FONT), as on Windows.
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI GetBkMode(HDC hdc);
UINT WINAPI SetTextAlign(HDC hdc, UINT align);
UINT WINAPI GetTextAlign(HDC hdc);
// The height of the text drawn; with DT_VCENTER or DT_BOTTOM (single line)
// the offset from the rectangle's top to the text's bottom; 0 on failure.
// count -1: text is zero-terminated. DT_CALCRECT only measures: the
// rectangle keeps its left and top and takes the text's width and height.
int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
// The text in textColor over the same text in shadowColor moved by
// (xOffset, yOffset), softened; the DC's text colour and mode are not used.
// Answers as DrawTextW.
int WINAPI DrawShadowText(HDC hdc, LPCWSTR text, UINT count, RECT* rect, DWORD format, COLORREF textColor,
                          COLORREF shadowColor, int xOffset, int yOffset);
BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
// Character spacing arrays are not supported (dx must be null).
BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics);
int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR faceName);

// ---- brushes, pens and painting
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
// brush may also be a system colour index + 1, as in a window class.
int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Interior with the selected brush, outline with the selected pen; the
// right and bottom edges are excluded, as in GDI.
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);

// ---- bitmaps
// 32 bits per pixel only (BI_RGB or BI_BITFIELDS with the standard masks): a
// positive biHeight is a bottom-up bitmap, as on Windows. *bits receives the
// pixels (blue, green, red, alpha; premultiplied when drawn on).
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A 32-bit top-down bitmap cleared to 0.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                       int widthSource, int heightSource, DWORD rop);
BOOL WINAPI AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                       int widthSource, int heightSource, BLENDFUNCTION blend);

}  // extern "C++"
