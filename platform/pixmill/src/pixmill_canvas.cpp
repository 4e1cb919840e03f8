// The canvas calls of pixmill.h.
#include <algorithm>

#include "Log.h"
#include "Model.h"
#include "Raster.h"
#include "pixmill/pixmill_internal.h"

namespace pixmill {

std::shared_ptr<DcObject> CanvasDc(CanvasObject& canvas) {
  if (auto dc = LookupAs<DcObject>(canvas.dc)) return dc;
  auto dc = std::make_shared<DcObject>(DcObject::Type::Canvas);
  dc->state = canvas.state;
  dc->surface = canvas.surface;
  dc->canvas = canvas.handle;
  InitSelection(dc->sel, true);
  canvas.dc = Insert(dc);
  return dc;
}

void DropCanvasDc(CanvasObject& canvas) {
  if (auto dc = LookupAs<DcObject>(canvas.dc); dc && dc->canvas == canvas.handle) {
    Remove(canvas.dc);
  }
  canvas.dc = 0;
}

namespace {

std::shared_ptr<CanvasObject> GetCanvas(HCANVAS canvas, const char* what) {
  return LookupAs<CanvasObject>(Value(canvas), what);
}

}  // namespace

}  // namespace pixmill

using namespace pixmill;

namespace {

HCANVAS InsertCanvas(std::shared_ptr<Surface> surface, DWORD filter) {
  if (!surface) return nullptr;
  auto canvas = std::make_shared<CanvasObject>();
  canvas->surface = std::move(surface);
  canvas->filter = filter;
  return AsHandle<HCANVAS>(Insert(canvas));
}

}  // namespace

HCANVAS CreateCanvas(int width, int height, HCANVAS parent) {
  DWORD filter = 0;
  if (parent) {
    if (auto p = LookupAs<CanvasObject>(Value(parent), "CreateCanvas (parent)")) filter = p->filter;
  }
  return InsertCanvas(Surface::Create(width, height), filter);
}

HCANVAS pixmill::internal::CreateFilledCanvas(int width, int height, DWORD argb) {
  HCANVAS handle = InsertCanvas(Surface::CreateWhole(width, height), 0);
  if (handle) (void)ClearCanvas(handle, argb);
  return handle;
}

BOOL DeleteCanvas(HCANVAS handle) {
  auto canvas = GetCanvas(handle, "DeleteCanvas");
  if (!canvas) return FALSE;
  DropCanvasDc(*canvas);
  Remove(canvas->handle);
  return TRUE;
}

BOOL GetCanvasSize(HCANVAS handle, SIZE* size) {
  auto canvas = GetCanvas(handle, "GetCanvasSize");
  if (!canvas || !size) return FALSE;
  *size = SIZE{canvas->surface->Width(), canvas->surface->Height()};
  return TRUE;
}

BOOL SetCanvasFilter(HCANVAS handle, DWORD filter) {
  auto canvas = GetCanvas(handle, "SetCanvasFilter");
  if (!canvas) return FALSE;
  canvas->filter = filter;
  return TRUE;
}

DWORD GetCanvasFilter(HCANVAS handle) {
  auto canvas = GetCanvas(handle, "GetCanvasFilter");
  return canvas ? canvas->filter : 0;
}

HDC GetCanvasHandle(HCANVAS handle) {
  auto canvas = GetCanvas(handle, "GetCanvasHandle");
  if (!canvas) return nullptr;
  return AsHandle<HDC>(CanvasDc(*canvas)->handle);
}

BOOL SetViewportOrg(HCANVAS handle, int x, int y, POINT* old) {
  auto canvas = GetCanvas(handle, "SetViewportOrg");
  if (!canvas) return FALSE;
  if (old) *old = canvas->state->viewportOrg;
  canvas->state->viewportOrg = POINT{Sane(x), Sane(y)};
  return TRUE;
}

BOOL GetViewportOrg(HCANVAS handle, POINT* origin) {
  auto canvas = GetCanvas(handle, "GetViewportOrg");
  if (!canvas || !origin) return FALSE;
  *origin = canvas->state->viewportOrg;
  return TRUE;
}

BOOL SetWindowOrg(HCANVAS handle, int x, int y, POINT* old) {
  auto canvas = GetCanvas(handle, "SetWindowOrg");
  if (!canvas) return FALSE;
  if (old) *old = canvas->state->windowOrg;
  canvas->state->windowOrg = POINT{Sane(x), Sane(y)};
  return TRUE;
}

BOOL GetWindowOrg(HCANVAS handle, POINT* origin) {
  auto canvas = GetCanvas(handle, "GetWindowOrg");
  if (!canvas || !origin) return FALSE;
  *origin = canvas->state->windowOrg;
  return TRUE;
}

BOOL SetCanvasClip(HCANVAS handle, const RECT* clip) {
  auto canvas = GetCanvas(handle, "SetCanvasClip");
  if (!canvas) return FALSE;
  if (clip) {
    canvas->state->clip = canvas->state->ToDevice(Sane(*clip));
    if (IsEmpty(*canvas->state->clip)) canvas->state->clip = RECT{0, 0, 0, 0};
  } else {
    canvas->state->clip.reset();
  }
  return TRUE;
}

BOOL IntersectCanvasClip(HCANVAS handle, const RECT* clip) {
  auto canvas = GetCanvas(handle, "IntersectCanvasClip");
  if (!canvas || !clip) return FALSE;
  canvas->state->Intersect(Sane(*clip));
  return TRUE;
}

BOOL GetCanvasClip(HCANVAS handle, RECT* clip) {
  auto canvas = GetCanvas(handle, "GetCanvasClip");
  if (!canvas || !clip) return FALSE;
  const DrawState& state = *canvas->state;
  *clip = state.ToLogical(state.DeviceClip(canvas->surface->Width(), canvas->surface->Height()));
  return TRUE;
}

int SaveCanvasState(HCANVAS handle) {
  auto canvas = GetCanvas(handle, "SaveCanvasState");
  if (!canvas) return 0;
  canvas->state->saved.push_back(canvas->state->Snapshot());
  return static_cast<int>(canvas->state->saved.size());
}

BOOL RestoreCanvasState(HCANVAS handle) {
  auto canvas = GetCanvas(handle, "RestoreCanvasState");
  if (!canvas) return FALSE;
  DrawState& state = *canvas->state;
  if (state.saved.empty()) {
    LogLine(1, "RestoreCanvasState: nothing saved on canvas 0x%lx", static_cast<unsigned long>(canvas->handle));
    return FALSE;
  }
  state.Restore(state.saved.back());
  state.saved.pop_back();
  return TRUE;
}

BOOL ClearCanvas(HCANVAS handle, DWORD argb) {
  auto canvas = GetCanvas(handle, "ClearCanvas");
  if (!canvas) return FALSE;
  Painter painter(canvas->surface.get(), canvas->state.get());
  cairo_set_operator(painter.Cr(), CAIRO_OPERATOR_SOURCE);
  SetSourceArgb(painter.Cr(), argb);
  cairo_paint(painter.Cr());
  return TRUE;
}

BOOL FillSolidRect(HCANVAS handle, const RECT* rect, DWORD argb) {
  auto canvas = GetCanvas(handle, "FillSolidRect");
  if (!canvas || !rect) return FALSE;
  Painter painter(canvas->surface.get(), canvas->state.get());
  FillArgb(painter.Cr(), Sane(*rect), argb, false);
  return TRUE;
}

BOOL FrameSolidRect(HCANVAS handle, const RECT* rect, DWORD argb, int thickness) {
  auto canvas = GetCanvas(handle, "FrameSolidRect");
  if (!canvas || !rect) return FALSE;
  Painter painter(canvas->surface.get(), canvas->state.get());
  FrameArgb(painter.Cr(), Sane(*rect), argb, thickness);
  return TRUE;
}

BOOL GeoRectangle(HCANVAS handle, const RECT* rect, HPEN pen, HBRUSH brush) {
  auto canvas = GetCanvas(handle, "GeoRectangle");
  if (!canvas || !rect) return FALSE;
  HDC dc = AsHandle<HDC>(CanvasDc(*canvas)->handle);
  HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
  HGDIOBJ oldBrush = brush ? SelectObject(dc, brush) : nullptr;
  BOOL ok = Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (oldPen) SelectObject(dc, oldPen);
  if (oldBrush) SelectObject(dc, oldBrush);
  return ok;
}
