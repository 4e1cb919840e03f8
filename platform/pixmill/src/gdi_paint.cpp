// GDI painting: fills, rectangles, bitmaps and blits.
#include <algorithm>

#include "Log.h"
#include "Model.h"
#include "Raster.h"

namespace pixmill {
namespace {

std::shared_ptr<DcObject> GetDc(HDC hdc, const char* what) { return LookupAs<DcObject>(Value(hdc), what); }

bool FillWithBrush(DcObject& dc, const RECT& rect, const BrushObject& brush) {
  if (brush.style == BS_NULL) return true;
  Painter painter(dc.surface.get(), dc.state.get());
  if (painter.Active()) FillArgb(painter.Cr(), rect, ColorRefToArgb(brush.color), false);
  return true;
}

// Copies (or blends) a rectangle of the source device context's pixels.
BOOL Transfer(const char* what, HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int xs, int ys,
              int ws, int hs, bool blend, bool sourceAlpha, BYTE constantAlpha) {
  auto dest = GetDc(destHandle, what);
  if (!dest) return FALSE;
  auto source = GetDc(sourceHandle, what);
  if (!source) return FALSE;
  if (width <= 0 || height <= 0 || ws <= 0 || hs <= 0) return TRUE;
  if (!source->surface || !dest->surface) return TRUE;
  x = Sane(x);
  y = Sane(y);
  xs = Sane(xs);
  ys = Sane(ys);
  width = Sane(width);
  height = Sane(height);
  ws = Sane(ws);
  hs = Sane(hs);
  std::shared_ptr<Surface> readable = ReadableCopy(source->surface, dest->surface.get());
  if (!readable) return FALSE;
  Blit blit;
  blit.source = readable.get();
  blit.sourceRect = source->state->ToDevice(RECT{xs, ys, xs + ws, ys + hs});
  blit.destRect = RECT{x, y, x + width, y + height};
  blit.copy = !blend;
  blit.opaque = blend && !sourceAlpha;
  blit.alpha = constantAlpha / 255.0;
  blit.filter = (ws == width && hs == height) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
  Painter painter(dest->surface.get(), dest->state.get());
  DrawBlit(painter.Cr(), blit);
  return TRUE;
}

BOOL RasterOp(const char* what, HDC dest, int x, int y, int width, int height, HDC source, int xs, int ys, int ws,
              int hs, DWORD rop) {
  if (rop == BLACKNESS || rop == WHITENESS) {
    auto dc = GetDc(dest, what);
    if (!dc) return FALSE;
    Painter painter(dc->surface.get(), dc->state.get());
    if (painter.Active()) {
      FillArgb(painter.Cr(), Sane(RECT{Sane(x), Sane(y), Sane(x) + Sane(width), Sane(y) + Sane(height)}), rop == BLACKNESS ? 0xFF000000u : 0xFFFFFFFFu, true);
    }
    return TRUE;
  }
  if (rop != SRCCOPY) {
    LogLine(1, "%s: raster operation 0x%08lx is not supported", what, static_cast<unsigned long>(rop));
    return FALSE;
  }
  return Transfer(what, dest, x, y, width, height, source, xs, ys, ws, hs, false, false, 255);
}

}  // namespace
}  // namespace pixmill

using namespace pixmill;

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle) {
  auto dc = GetDc(hdc, "FillRect");
  auto brush = BrushOf(brushHandle);
  if (!dc || !rect || !brush) return 0;
  return FillWithBrush(*dc, Sane(*rect), *brush) ? 1 : 0;
}

int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brushHandle) {
  auto dc = GetDc(hdc, "FrameRect");
  auto brush = BrushOf(brushHandle);
  if (!dc || !rect || !brush) return 0;
  if (brush->style == BS_NULL) return 1;
  Painter painter(dc->surface.get(), dc->state.get());
  if (painter.Active()) FrameArgb(painter.Cr(), Sane(*rect), ColorRefToArgb(brush->color), 1);
  return 1;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = GetDc(hdc, "Rectangle");
  if (!dc) return FALSE;
  left = Sane(left);
  top = Sane(top);
  right = Sane(right);
  bottom = Sane(bottom);
  RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  const PenObject* pen = dc->sel.pen.get();
  const BrushObject* brush = dc->sel.brush.get();
  int width = pen && pen->style != PS_NULL ? pen->width : 0;
  Painter painter(dc->surface.get(), dc->state.get());
  if (!painter.Active()) return TRUE;
  if (brush && brush->style != BS_NULL) {
    RECT inner{rect.left + width, rect.top + width, rect.right - width, rect.bottom - width};
    FillArgb(painter.Cr(), inner, ColorRefToArgb(brush->color), false);
  }
  if (width > 0) FrameArgb(painter.Cr(), rect, ColorRefToArgb(pen->color), width);
  return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  bool standardMasks = true;
  if (header.biCompression == BI_BITFIELDS) {
    const auto* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    standardMasks = masks[0] == 0x00FF0000u && masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu;
  }
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
      (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) || !standardMasks ||
      usage != DIB_RGB_COLORS || section != nullptr || header.biWidth <= 0 || header.biHeight == 0) {
    LogLine(1, "CreateDIBSection: unsupported bitmap (%ld x %ld, %u bits, compression %lu)",
            static_cast<long>(header.biWidth), static_cast<long>(header.biHeight),
            static_cast<unsigned>(header.biBitCount), static_cast<unsigned long>(header.biCompression));
    return nullptr;
  }
  const bool bottomUp = header.biHeight > 0;
  const LONG height = bottomUp ? header.biHeight : -header.biHeight;
  auto surface = Surface::Create(header.biWidth, height, bottomUp);
  if (!surface) return nullptr;
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->surface = surface;
  bitmap->dibSection = true;
  if (bits) *bits = surface->Data();
  return AsHandle<HBITMAP>(Insert(bitmap));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC, int width, int height) {
  auto surface = Surface::Create(width, height);
  if (!surface) return nullptr;
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->surface = surface;
  return AsHandle<HBITMAP>(Insert(bitmap));
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop) {
  return RasterOp("BitBlt", dest, x, y, width, height, source, xSource, ySource, width, height, rop);
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                       int widthSource, int heightSource, DWORD rop) {
  return RasterOp("StretchBlt", dest, x, y, width, height, source, xSource, ySource, widthSource, heightSource, rop);
}

BOOL WINAPI AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                       int widthSource, int heightSource, BLENDFUNCTION blend) {
  if (blend.BlendOp != AC_SRC_OVER) {
    LogLine(1, "AlphaBlend: blend operation %u is not supported", blend.BlendOp);
    return FALSE;
  }
  return Transfer("AlphaBlend", dest, x, y, width, height, source, xSource, ySource, widthSource, heightSource, true,
                  (blend.AlphaFormat & AC_SRC_ALPHA) != 0, blend.SourceConstantAlpha);
}
