// GDI text output and measuring over the text engine.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "Log.h"
#include "Model.h"
#include "Raster.h"
#include "TextBlock.h"

namespace pixmill {
namespace {

using text::Engine;
using text::TextBlock;

std::shared_ptr<DcObject> GetDc(HDC hdc, const char* what) { return LookupAs<DcObject>(Value(hdc), what); }

const LOGFONTW& FontOf(const DcObject& dc) {
  static const LOGFONTW fallback = [] {
    LOGFONTW f{};
    f.lfHeight = -12;
    return f;
  }();
  return dc.sel.font ? dc.sel.font->logFont : fallback;
}

// The text of a call: count -1 reads to the terminator; null text or a
// count below -1 is refused.
bool TextOf(LPCWSTR text, int count, std::u16string_view* out) {
  if (!text || count < -1) return false;
  *out = count == -1 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(count));
  return true;
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// A soft copy of the text's coverage: the shadow of DrawShadowText.
void BlurAlpha(cairo_surface_t* mask) {
  cairo_surface_flush(mask);
  const int w = cairo_image_surface_get_width(mask);
  const int h = cairo_image_surface_get_height(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  uint8_t* data = cairo_image_surface_get_data(mask);
  std::vector<uint8_t> copy(data, data + static_cast<size_t>(stride) * h);
  auto at = [&](int x, int y) -> unsigned {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return copy[static_cast<size_t>(y) * stride + x];
  };
  // A 3 x 3 tent (1 2 1), strengthened so that the shadow's core stays dark.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned sum = 4 * at(x, y) + 2 * (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) + at(x - 1, y - 1) +
                     at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
      data[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(std::min(255u, sum * 3 / 32));
    }
  }
  cairo_surface_mark_dirty(mask);
}

struct TextRequest {
  std::u16string_view text;
  RECT* rect;
  UINT format;
  bool shadow = false;
  COLORREF textColor = 0;
  COLORREF shadowColor = 0;
  int dx = 0;
  int dy = 0;
};

int DrawTextCommon(const char* what, HDC hdc, const TextRequest& request) {
  auto dc = GetDc(hdc, what);
  if (!dc || !request.rect) return 0;
  // The caller's rectangle, within the coordinate limits (a measure writes
  // the limited one back).
  RECT& given = *request.rect;
  RECT rect = Sane(given);
  const bool measure = (request.format & DT_CALCRECT) != 0;
  if (request.text.empty()) {
    if (measure) given = RECT{rect.left, rect.top, rect.left, rect.top};
    return 0;
  }
  Engine& engine = Engine::Get();
  auto lock = engine.Lock();
  auto block =
      TextBlock::Build(engine, FontOf(*dc), request.text, request.format, RectWidth(rect), RectHeight(rect), measure);
  if (!block) {
    LogLine(1, "%s: no text layout (fonts missing?)", what);
    return 0;
  }
  engine.Record(block->Layout(), !measure);
  if (measure) {
    given = RECT{rect.left, rect.top, rect.left + block->Width(), rect.top + block->Height()};
    return block->Height();
  }
  Painter painter(dc->surface.get(), dc->state.get());
  if (painter.Active()) {
    cairo_t* cr = painter.Cr();
    cairo_save(cr);
    if (!(request.format & DT_NOCLIP)) {
      RECT clip = rect;
      if (request.shadow) {
        clip.left += std::min(0, request.dx);
        clip.right += std::max(0, request.dx);
        clip.top += std::min(0, request.dy);
        clip.bottom += std::max(0, request.dy);
      }
      cairo_rectangle(cr, clip.left, clip.top, RectWidth(clip), RectHeight(clip));
      cairo_clip(cr);
    }
    if (!request.shadow && dc->sel.bkMode == OPAQUE) {
      SetSourceArgb(cr, ColorRefToArgb(dc->sel.bkColor));
      block->AddLineBoxes(cr, rect.left, rect.top);
      cairo_fill(cr);
    }
    if (request.shadow) {
      // The shadow's pixels: the text's coverage in a mask of the text's
      // bounds (and a margin for the softening), clipped to what can show.
      constexpr int kMargin = 2;
      double x1, y1, x2, y2;
      cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
      const RECT text = block->Bounds();
      RECT bounds{rect.left + text.left + request.dx - kMargin, rect.top + text.top + request.dy - kMargin,
                  rect.left + text.right + request.dx + kMargin, rect.top + text.bottom + request.dy + kMargin};
      RECT visible{static_cast<LONG>(x1) - 1, static_cast<LONG>(y1) - 1, static_cast<LONG>(x2) + 1,
                   static_cast<LONG>(y2) + 1};
      RECT area = Intersection(bounds, visible);
      if (!IsEmpty(area)) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, RectWidth(area), RectHeight(area));
        if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
          LogLine(1, "%s: no memory for a shadow of %d x %d", what, RectWidth(area), RectHeight(area));
          cairo_surface_destroy(mask);
          cairo_restore(cr);
          return 0;
        }
        cairo_t* mcr = cairo_create(mask);
        cairo_set_source_rgba(mcr, 0, 0, 0, 1);
        block->Show(mcr, rect.left + request.dx - area.left, rect.top + request.dy - area.top);
        cairo_destroy(mcr);
        BlurAlpha(mask);
        SetSourceArgb(cr, ColorRefToArgb(request.shadowColor));
        cairo_mask_surface(cr, mask, area.left, area.top);
        cairo_surface_destroy(mask);
      }
    }
    SetSourceArgb(cr, ColorRefToArgb(request.shadow ? request.textColor : dc->sel.textColor));
    block->Show(cr, rect.left, rect.top);
    cairo_restore(cr);
  }
  const bool offsetResult = (request.format & DT_SINGLELINE) && (request.format & (DT_VCENTER | DT_BOTTOM));
  return offsetResult ? block->Top() + block->Height() : block->Height();
}

BOOL TextOutCommon(const char* what, HDC hdc, int x, int y, UINT options, const RECT* given, std::u16string_view text) {
  auto dc = GetDc(hdc, what);
  if (!dc) return FALSE;
  x = Sane(x);
  y = Sane(y);
  const RECT saneRect = given ? Sane(*given) : RECT{};
  const RECT* rect = given ? &saneRect : nullptr;
  Painter painter(dc->surface.get(), dc->state.get());
  cairo_t* cr = painter.Active() ? painter.Cr() : nullptr;
  if (cr && rect && (options & ETO_OPAQUE)) FillArgb(cr, *rect, ColorRefToArgb(dc->sel.bkColor), false);
  if (text.empty()) return TRUE;
  Engine& engine = Engine::Get();
  auto lock = engine.Lock();
  auto block = TextBlock::BuildRun(engine, FontOf(*dc), text);
  if (!block) {
    LogLine(1, "%s: no text layout (fonts missing?)", what);
    return FALSE;
  }
  engine.Record(block->Layout(), true);
  if (!cr) return TRUE;
  const UINT align = dc->sel.textAlign;
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - block->Width() / 2;
  } else if (align & TA_RIGHT) {
    left = x - block->Width();
  }
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top = y - block->Ascent();
  } else if (align & TA_BOTTOM) {
    top = y - block->LineHeight();
  }
  cairo_save(cr);
  if (rect && (options & ETO_CLIPPED)) {
    cairo_rectangle(cr, rect->left, rect->top, RectWidth(*rect), RectHeight(*rect));
    cairo_clip(cr);
  }
  if (dc->sel.bkMode == OPAQUE) {
    SetSourceArgb(cr, ColorRefToArgb(dc->sel.bkColor));
    block->AddLineBoxes(cr, left, top);
    cairo_fill(cr);
  }
  SetSourceArgb(cr, ColorRefToArgb(dc->sel.textColor));
  block->Show(cr, left, top);
  cairo_restore(cr);
  return TRUE;
}

}  // namespace
}  // namespace pixmill

using namespace pixmill;

int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  TextRequest request;
  if (!TextOf(text, count, &request.text)) return 0;
  request.rect = rect;
  request.format = format;
  return DrawTextCommon("DrawTextW", hdc, request);
}

int WINAPI DrawShadowText(HDC hdc, LPCWSTR text, UINT count, RECT* rect, DWORD format, COLORREF textColor,
                          COLORREF shadowColor, int xOffset, int yOffset) {
  TextRequest request;
  // A count of (UINT)-1 reads to the terminator, as DrawTextW's -1 does.
  if (!TextOf(text, count == static_cast<UINT>(-1) ? -1 : static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF)),
              &request.text)) {
    return 0;
  }
  request.rect = rect;
  request.format = format;
  request.shadow = true;
  request.textColor = textColor;
  request.shadowColor = shadowColor;
  request.dx = Sane(xOffset);
  request.dy = Sane(yOffset);
  return DrawTextCommon("DrawShadowText", hdc, request);
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  std::u16string_view view;
  if (!TextOf(text, count, &view)) return FALSE;
  return TextOutCommon("TextOutW", hdc, x, y, 0, nullptr, view);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx) {
  if (dx) {
    LogLine(1, "ExtTextOutW: character spacing is not supported");
    return FALSE;
  }
  std::u16string_view view;
  if (text && !TextOf(text, static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF)), &view)) return FALSE;
  return TextOutCommon("ExtTextOutW", hdc, x, y, options, rect, view);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  auto dc = LookupAs<DcObject>(Value(hdc), "GetTextExtentPoint32W");
  if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
  Engine& engine = Engine::Get();
  auto lock = engine.Lock();
  const LOGFONTW& font = FontOf(*dc);
  if (count == 0) {
    *size = SIZE{0, engine.MetricsOf(font).height};
    return TRUE;
  }
  auto block = TextBlock::BuildRun(engine, font, std::u16string_view(text, static_cast<size_t>(count)));
  if (!block) return FALSE;
  engine.Record(block->Layout(), false);
  *size = SIZE{block->Width(), block->LineHeight()};
  return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics) {
  auto dc = LookupAs<DcObject>(Value(hdc), "GetTextMetricsW");
  if (!dc || !metrics) return FALSE;
  Engine& engine = Engine::Get();
  auto lock = engine.Lock();
  const LOGFONTW& font = FontOf(*dc);
  text::Metrics m = engine.MetricsOf(font);
  TEXTMETRICW tm{};
  tm.tmHeight = m.height;
  tm.tmAscent = m.ascent;
  tm.tmDescent = m.descent;
  tm.tmInternalLeading = m.internalLeading;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = m.aveCharWidth;
  tm.tmMaxCharWidth = m.maxCharWidth;
  tm.tmWeight = font.lfWeight <= 0 ? FW_NORMAL : font.lfWeight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font.lfItalic ? 1 : 0;
  tm.tmUnderlined = font.lfUnderline ? 1 : 0;
  tm.tmStruckOut = font.lfStrikeOut ? 1 : 0;
  // TMPF_FIXED_PITCH set means a variable pitch, as in Windows.
  bool fixed = (font.lfPitchAndFamily & 0x3) == FIXED_PITCH;
  tm.tmPitchAndFamily =
      static_cast<BYTE>((font.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = font.lfCharSet;
  *metrics = tm;
  return TRUE;
}

int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR faceName) {
  auto dc = LookupAs<DcObject>(Value(hdc), "GetTextFaceW");
  if (!dc) return 0;
  std::u16string_view face(FontOf(*dc).lfFaceName);
  if (!faceName) return static_cast<int>(face.size()) + 1;
  if (count <= 0) return 0;
  size_t n = std::min<size_t>(face.size(), static_cast<size_t>(count - 1));
  std::copy_n(face.begin(), n, faceName);
  faceName[n] = 0;
  return static_cast<int>(n) + 1;
}
