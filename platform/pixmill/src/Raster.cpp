#include "Raster.h"

#include <algorithm>
#include <cstring>

#include "pixmill/pixmill.h"

namespace pixmill {

namespace {

// Copies rows between a bottom-up surface and its upright copy.
void CopyFlipped(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(to + static_cast<size_t>(height - 1 - y) * toStride, from + static_cast<size_t>(y) * fromStride,
                static_cast<size_t>(width) * 4);
  }
}

}  // namespace

Painter::Painter(const Surface* surface, const DrawState* state) : m_surface(surface) {
  if (!surface) return;
  surface->BeginAccess();
  cairo_surface_t* target = surface->Cairo();
  if (surface->BottomUp()) {
    m_upright = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surface->Width(), surface->Height());
    if (cairo_surface_status(m_upright) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(m_upright);
      m_upright = nullptr;
      return;
    }
    surface->EndAccess();
    CopyFlipped(surface->Data(), surface->Stride(), cairo_image_surface_get_data(m_upright),
                cairo_image_surface_get_stride(m_upright), surface->Width(), surface->Height());
    cairo_surface_mark_dirty(m_upright);
    target = m_upright;
  }
  m_cr = cairo_create(target);
  if (state) {
    RECT clip = state->DeviceClip(surface->Width(), surface->Height());
    cairo_rectangle(m_cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(m_cr);
    cairo_translate(m_cr, state->OffsetX(), state->OffsetY());
  }
}

Painter::~Painter() {
  if (!m_cr) return;
  cairo_destroy(m_cr);
  if (m_upright) {
    cairo_surface_flush(m_upright);
    CopyFlipped(cairo_image_surface_get_data(m_upright), cairo_image_surface_get_stride(m_upright), m_surface->Data(),
                m_surface->Stride(), m_surface->Width(), m_surface->Height());
    cairo_surface_destroy(m_upright);
    m_surface->BeginAccess();
  } else {
    m_surface->EndAccess();
  }
}

namespace {

double Width(const RECT& r) { return static_cast<double>(r.right - r.left); }
double Height(const RECT& r) { return static_cast<double>(r.bottom - r.top); }

}  // namespace

void DrawBlit(cairo_t* cr, const Blit& blit) {
  if (!blit.source || IsEmpty(blit.destRect) || IsEmpty(blit.sourceRect)) return;
  const RECT& d = blit.destRect;
  const RECT& s = blit.sourceRect;
  cairo_save(cr);
  cairo_rectangle(cr, d.left, d.top, Width(d), Height(d));
  cairo_clip(cr);

  // The source rectangle as a surface of its own, so that scaling reads no
  // pixel outside it (PAD repeats its own edges).
  const Surface& source = *blit.source;
  const bool whole = s.left == 0 && s.top == 0 && s.right == source.Width() && s.bottom == source.Height();
  cairo_surface_t* view = source.SourceView(blit.opaque);
  if (!whole) {
    LONG memoryTop = source.BottomUp() ? source.Height() - s.bottom : s.top;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(view, s.left, memoryTop, Width(s), Height(s));
    cairo_surface_destroy(view);
    view = part;
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(view);
  // user -> image of the part: (user - dest.topleft) * scale.
  cairo_matrix_t matrix;
  cairo_matrix_init_identity(&matrix);
  if (!blit.tile) cairo_matrix_scale(&matrix, Width(s) / Width(d), Height(s) / Height(d));
  cairo_matrix_translate(&matrix, -d.left, -d.top);
  if (source.BottomUp()) {
    // Memory rows run bottom up: y' = height - y.
    cairo_matrix_t flip;
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, Height(s));
    cairo_matrix_multiply(&matrix, &matrix, &flip);
  }
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, blit.filter);
  // PAD keeps scaled edges from fading into the transparent outside.
  cairo_pattern_set_extend(pattern, blit.tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);

  if (blit.copy) {
    // SOURCE with a constant alpha would mix with the old pixels: clear,
    // then blend onto the cleared rectangle.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source(cr, pattern);
  if (blit.alpha >= 1.0) {
    cairo_paint(cr);
  } else if (blit.alpha > 0.0) {
    cairo_paint_with_alpha(cr, blit.alpha);
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(view);
  cairo_restore(cr);
}

namespace {

// Splits a length into three parts keeping the two ends when they fit,
// shrinking them proportionally when they do not.
void SplitThree(LONG start, LONG length, LONG head, LONG tail, LONG out[4]) {
  head = std::max<LONG>(head, 0);
  tail = std::max<LONG>(tail, 0);
  if (head + tail > length && head + tail > 0) {
    LONG h = static_cast<LONG>(static_cast<int64_t>(length) * head / (head + tail));
    tail = length - h;
    head = h;
  }
  out[0] = start;
  out[1] = start + head;
  out[2] = start + length - tail;
  out[3] = start + length;
}

}  // namespace

void DrawByMode(cairo_t* cr, Blit blit, long mode, const RECT& margins) {
  const int w = blit.source->Width();
  const int h = blit.source->Height();
  blit.sourceRect = RECT{0, 0, w, h};
  const RECT dest = blit.destRect;
  switch (mode) {
    case PMTM_TILE:
      blit.tile = true;
      DrawBlit(cr, blit);
      return;
    case PMTM_CENTER: {
      LONG x = dest.left + (dest.right - dest.left - w) / 2;
      LONG y = dest.top + (dest.bottom - dest.top - h) / 2;
      cairo_save(cr);
      cairo_rectangle(cr, dest.left, dest.top, Width(dest), Height(dest));
      cairo_clip(cr);
      blit.destRect = RECT{x, y, x + w, y + h};
      DrawBlit(cr, blit);
      cairo_restore(cr);
      return;
    }
    case PMTM_SCALE:
      if (margins.left > 0 || margins.top > 0 || margins.right > 0 || margins.bottom > 0) {
        LONG sx[4], sy[4], dx[4], dy[4];
        SplitThree(0, w, margins.left, margins.right, sx);
        SplitThree(0, h, margins.top, margins.bottom, sy);
        SplitThree(dest.left, dest.right - dest.left, sx[1] - sx[0], sx[3] - sx[2], dx);
        SplitThree(dest.top, dest.bottom - dest.top, sy[1] - sy[0], sy[3] - sy[2], dy);
        for (int row = 0; row < 3; ++row) {
          for (int col = 0; col < 3; ++col) {
            blit.sourceRect = RECT{sx[col], sy[row], sx[col + 1], sy[row + 1]};
            blit.destRect = RECT{dx[col], dy[row], dx[col + 1], dy[row + 1]};
            DrawBlit(cr, blit);
          }
        }
        return;
      }
      [[fallthrough]];
    case PMTM_STRETCH:
    default:
      DrawBlit(cr, blit);
      return;
  }
}

void SetSourceArgb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

uint32_t ColorRefToArgb(uint32_t colorRef) {
  // COLORREF is 0x00BBGGRR; its top byte (palette flags) is ignored.
  uint32_t r = colorRef & 0xFF;
  uint32_t g = (colorRef >> 8) & 0xFF;
  uint32_t b = (colorRef >> 16) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void FillArgb(cairo_t* cr, const RECT& rect, uint32_t argb, bool replace) {
  if (IsEmpty(rect)) return;
  cairo_save(cr);
  cairo_set_operator(cr, replace ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  SetSourceArgb(cr, argb);
  cairo_rectangle(cr, rect.left, rect.top, Width(rect), Height(rect));
  cairo_fill(cr);
  cairo_restore(cr);
}

void FrameArgb(cairo_t* cr, const RECT& rect, uint32_t argb, int thickness) {
  if (IsEmpty(rect) || thickness < 1) return;
  const LONG w = rect.right - rect.left;
  const LONG h = rect.bottom - rect.top;
  // Four bands that never overlap, so that a translucent colour is even.
  const LONG top = std::min<LONG>(thickness, h);
  const LONG bottom = std::min<LONG>(thickness, h - top);
  const LONG left = std::min<LONG>(thickness, w);
  const LONG right = std::min<LONG>(thickness, w - left);
  const LONG middle = h - top - bottom;
  cairo_save(cr);
  SetSourceArgb(cr, argb);
  cairo_rectangle(cr, rect.left, rect.top, w, top);
  if (bottom > 0) cairo_rectangle(cr, rect.left, rect.bottom - bottom, w, bottom);
  if (middle > 0) {
    cairo_rectangle(cr, rect.left, rect.top + top, left, middle);
    if (right > 0) cairo_rectangle(cr, rect.right - right, rect.top + top, right, middle);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

cairo_filter_t FilterForMode(unsigned mode) {
  if (mode & PMDT_NEAREST) return CAIRO_FILTER_NEAREST;
  if (mode & PMDT_SMOOTH) return CAIRO_FILTER_BEST;
  return CAIRO_FILTER_GOOD;
}

}  // namespace pixmill
