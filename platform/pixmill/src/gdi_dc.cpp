// GDI device contexts: creation, origins, clip, saved states, colours and modes.
#include <cstring>

#include "Log.h"
#include "Model.h"
#include "Raster.h"
#include "windows.h"

namespace pixmill {

std::shared_ptr<Surface> ReadableCopy(const std::shared_ptr<Surface>& source, const Surface* target) {
  if (source.get() != target) return source;
  auto copy = Surface::Create(source->Width(), source->Height(), source->BottomUp());
  if (!copy) return nullptr;
  source->EndAccess();
  for (int y = 0; y < source->Height(); ++y) {
    std::memcpy(copy->RowAt(y), source->RowAt(y), static_cast<size_t>(source->Width()) * 4);
  }
  copy->BeginAccess();
  return copy;
}

namespace {

std::shared_ptr<DcObject> GetDc(HDC hdc, const char* what) { return LookupAs<DcObject>(Value(hdc), what); }

HDC NewDc(DcObject::Type type) {
  auto dc = std::make_shared<DcObject>(type);
  InitSelection(dc->sel, false);
  return AsHandle<HDC>(Insert(dc));
}

int ClipResult(const DcObject& dc) {
  if (!dc.surface) return dc.state->clip && IsEmpty(*dc.state->clip) ? NULLREGION : SIMPLEREGION;
  RECT clip = dc.state->DeviceClip(dc.surface->Width(), dc.surface->Height());
  return IsEmpty(clip) ? NULLREGION : SIMPLEREGION;
}

}  // namespace
}  // namespace pixmill

using namespace pixmill;

HDC WINAPI CreateCompatibleDC(HDC) { return NewDc(DcObject::Type::Memory); }

BOOL WINAPI DeleteDC(HDC hdc) {
  auto dc = GetDc(hdc, "DeleteDC");
  if (!dc) return FALSE;
  if (dc->type == DcObject::Type::Canvas) {
    if (auto canvas = LookupAs<CanvasObject>(dc->canvas); canvas && canvas->dc == dc->handle) {
      canvas->dc = 0;
    }
  }
  Remove(dc->handle);
  return TRUE;
}

HDC WINAPI GetDC(HWND) { return NewDc(DcObject::Type::Screen); }

int WINAPI ReleaseDC(HWND, HDC hdc) {
  auto dc = GetDc(hdc, "ReleaseDC");
  if (!dc || dc->type != DcObject::Type::Screen) return 0;
  Remove(dc->handle);
  return 1;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!GetDc(hdc, "GetDeviceCaps")) return 0;
  switch (index) {
    case HORZRES:
      return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
      return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    default:
      return 0;
  }
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = GetDc(hdc, "SetViewportOrgEx");
  if (!dc) return FALSE;
  if (old) *old = dc->state->viewportOrg;
  dc->state->viewportOrg = POINT{Sane(x), Sane(y)};
  return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT origin) {
  auto dc = GetDc(hdc, "GetViewportOrgEx");
  if (!dc || !origin) return FALSE;
  *origin = dc->state->viewportOrg;
  return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  auto dc = GetDc(hdc, "OffsetViewportOrgEx");
  if (!dc) return FALSE;
  if (old) *old = dc->state->viewportOrg;
  dc->state->viewportOrg.x = Sane(dc->state->viewportOrg.x + Sane(dx));
  dc->state->viewportOrg.y = Sane(dc->state->viewportOrg.y + Sane(dy));
  return TRUE;
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = GetDc(hdc, "SetWindowOrgEx");
  if (!dc) return FALSE;
  if (old) *old = dc->state->windowOrg;
  dc->state->windowOrg = POINT{Sane(x), Sane(y)};
  return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT origin) {
  auto dc = GetDc(hdc, "GetWindowOrgEx");
  if (!dc || !origin) return FALSE;
  *origin = dc->state->windowOrg;
  return TRUE;
}

int WINAPI GetClipBox(HDC hdc, LPRECT rect) {
  auto dc = GetDc(hdc, "GetClipBox");
  if (!dc || !rect) return ERROR;
  RECT device;
  if (dc->surface) {
    device = dc->state->DeviceClip(dc->surface->Width(), dc->surface->Height());
  } else if (dc->type == DcObject::Type::Screen) {
    device = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (dc->state->clip) device = Intersection(device, *dc->state->clip);
  } else {
    device = RECT{0, 0, 1, 1};  // the stock bitmap
    if (dc->state->clip) device = Intersection(device, *dc->state->clip);
  }
  *rect = dc->state->ToLogical(device);
  return IsEmpty(device) ? NULLREGION : SIMPLEREGION;
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = GetDc(hdc, "IntersectClipRect");
  if (!dc) return ERROR;
  dc->state->Intersect(Sane(RECT{left, top, right, bottom}));
  return ClipResult(*dc);
}

int WINAPI SelectClipRgn(HDC hdc, HRGN region) {
  auto dc = GetDc(hdc, "SelectClipRgn");
  if (!dc) return ERROR;
  if (region) {
    LogLine(1, "SelectClipRgn: regions are not supported");
    return ERROR;
  }
  dc->state->clip.reset();
  return ClipResult(*dc);
}

int WINAPI SaveDC(HDC hdc) {
  auto dc = GetDc(hdc, "SaveDC");
  if (!dc) return 0;
  dc->saved.push_back(DcObject::Saved{dc->sel, dc->state->Snapshot()});
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int savedDc) {
  auto dc = GetDc(hdc, "RestoreDC");
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // Negative: relative to the latest save; positive: the value SaveDC gave.
  int index = savedDc < 0 ? depth + savedDc : savedDc - 1;
  if (savedDc == 0 || index < 0 || index >= depth) {
    LogLine(1, "RestoreDC: no saved state %d (depth %d)", savedDc, depth);
    return FALSE;
  }
  DcObject::Saved saved = dc->saved[static_cast<size_t>(index)];
  dc->saved.resize(static_cast<size_t>(index));
  dc->sel = saved.sel;
  dc->state->Restore(saved.draw);
  if (dc->type == DcObject::Type::Memory) {
    dc->surface = dc->sel.bitmap ? dc->sel.bitmap->surface : nullptr;
  }
  return TRUE;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  auto dc = GetDc(hdc, "SetTextColor");
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->sel.textColor;
  dc->sel.textColor = color;
  return old;
}

COLORREF WINAPI GetTextColor(HDC hdc) {
  auto dc = GetDc(hdc, "GetTextColor");
  return dc ? dc->sel.textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  auto dc = GetDc(hdc, "SetBkColor");
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->sel.bkColor;
  dc->sel.bkColor = color;
  return old;
}

COLORREF WINAPI GetBkColor(HDC hdc) {
  auto dc = GetDc(hdc, "GetBkColor");
  return dc ? dc->sel.bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  auto dc = GetDc(hdc, "SetBkMode");
  if (!dc) return 0;
  if (mode != TRANSPARENT && mode != OPAQUE) {
    LogLine(1, "SetBkMode: unknown mode %d", mode);
    return 0;
  }
  int old = dc->sel.bkMode;
  dc->sel.bkMode = mode;
  return old;
}

int WINAPI GetBkMode(HDC hdc) {
  auto dc = GetDc(hdc, "GetBkMode");
  return dc ? dc->sel.bkMode : 0;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  auto dc = GetDc(hdc, "SetTextAlign");
  if (!dc) return GDI_ERROR;
  UINT old = dc->sel.textAlign;
  dc->sel.textAlign = align;
  return old;
}

UINT WINAPI GetTextAlign(HDC hdc) {
  auto dc = GetDc(hdc, "GetTextAlign");
  return dc ? dc->sel.textAlign : GDI_ERROR;
}
