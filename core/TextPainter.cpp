#include "core/TextPainter.h"

#include "core/DesktopWindows.h"
#include "core/Log.h"
#include "winapi/sysmetrics.h"

namespace {

constexpr const char16_t* kLogFile = u"TextPainter.cpp";
constexpr DWORD kTextCanvasFilter = 0x01000000;  // the bytes 0, 0, 0, 1: keep per-pixel alpha
constexpr BYTE kRepairedAlpha = 160;

// The text as the painter caches it: up to its terminator for -1.
CZRStringW TextOf(LPCWSTR text, int length) {
  if (text == nullptr) return CZRStringW();
  if (length < 0) return CZRStringW(text);
  return CZRStringW(text, length);
}

RECT OriginRect(const RECT& rect) { return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}; }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A canvas of the rectangle's size that keeps per-pixel alpha; null (logged)
// when it cannot be made.
HCANVAS CreateTextCanvas(const RECT& r, const char16_t* who) {
  HCANVAS canvas = CreateCanvas(r.right, r.bottom, nullptr);
  if (canvas == nullptr) {
    LogWrite(kLogFile, __LINE__, who, 2, u"TextPainter", u"no canvas of %ld x %ld for the text",
             static_cast<long>(r.right), static_cast<long>(r.bottom));
    return nullptr;
  }
  (void)SetCanvasFilter(canvas, kTextCanvasFilter);
  return canvas;
}

// The canvas turned into a texture with mended alpha; null (logged) when no
// texture results or its bitmap cannot be read.
HTEXTURE FinishTexture(HCANVAS canvas, const char16_t* who) {
  HTEXTURE texture = CanvasToTexture(canvas);
  if (texture == nullptr) {
    LogWrite(kLogFile, __LINE__, who, 2, u"TextPainter", u"the text canvas gives no texture");
    (void)DeleteCanvas(canvas);
    return nullptr;
  }
  BITMAP bitmap{};
  HBITMAP handle = GetTextureHandle(texture);
  if (handle == nullptr || GetObjectW(handle, sizeof(bitmap), &bitmap) == 0 || bitmap.bmBits == nullptr) {
    LogWrite(kLogFile, __LINE__, who, 2, u"TextPainter", u"the text texture's bitmap cannot be read");
    (void)DeleteTexture(texture);
    return nullptr;
  }
  FixGdiTextAlpha(bitmap);
  return texture;
}

// Runs draw (HDC, RECT*) -> int on the device context with the font selected
// into it, and puts the old font back; answers draw's result.
template <typename Draw>
int DrawWithFont(HDC dc, HFONT font, const RECT& rect, Draw draw) {
  HGDIOBJ old = SelectObject(dc, font);
  // The text functions may change the rectangle (DT_CALCRECT); the caller's
  // stays as it was.
  RECT drawRect = rect;
  const int result = draw(dc, &drawRect);
  if (old != nullptr) (void)SelectObject(dc, old);
  return result;
}

// What a painter keeps of its last rasterisation.
struct TextCache {
  HTEXTURE& texture;
  RECT& rect;
  UINT& format;
  CZRStringW& text;
};

// Rasterises the text through draw into a fresh texture unless the cached
// one already shows the same text, size and format. The cache keeps the
// rectangle asked for, not the one the drawing may have changed, or it would
// never match again.
template <typename Draw>
bool PaintCached(TextCache cache, HFONT font, int& textHeight, LPCWSTR text, int length, const RECT* rect, UINT format,
                 const char16_t* who, Draw draw) {
  const RECT r = OriginRect(*rect);
  CZRStringW key = TextOf(text, length);
  if (cache.texture != nullptr && SameRect(cache.rect, r) && cache.format == format && cache.text == key) {
    return true;
  }
  if (cache.texture != nullptr) {
    (void)DeleteTexture(cache.texture);
    cache.texture = nullptr;
  }
  HCANVAS canvas = CreateTextCanvas(r, who);
  if (canvas == nullptr) return false;
  textHeight = DrawWithFont(GetCanvasHandle(canvas), font, r, draw);
  cache.texture = FinishTexture(canvas, who);
  if (cache.texture == nullptr) return false;
  cache.rect = r;
  cache.format = format;
  cache.text = std::move(key);
  return true;
}

}  // namespace

bool IsWin7OrLater() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExW(&version)) return false;
  return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 1);
}

void FixGdiTextAlpha(const BITMAP& bitmap) {
  if (bitmap.bmBits == nullptr || bitmap.bmWidth <= 0 || bitmap.bmHeight <= 0) return;
  if (bitmap.bmWidthBytes < bitmap.bmWidth * 4) return;  // not a 32-bit bitmap
  BYTE* row = static_cast<BYTE*>(bitmap.bmBits);
  for (LONG y = 0; y < bitmap.bmHeight; ++y, row += bitmap.bmWidthBytes) {
    BYTE* pixel = row;
    for (LONG x = 0; x < bitmap.bmWidth; ++x, pixel += 4) {
      const int blue = pixel[0];
      const int green = pixel[1];
      const int red = pixel[2];
      if (pixel[3] == 0 && red + 2 * green + blue > 3) pixel[3] = kRepairedAlpha;
    }
  }
}

// ---- CNormalText

CNormalText::CNormalText() = default;

CNormalText::~CNormalText() {
  if (m_font != nullptr) (void)DeleteObject(m_font);
  if (m_texture != nullptr) (void)DeleteTexture(m_texture);
}

void CNormalText::SetFontHeight(int height) { m_fontHeight = height; }
void CNormalText::SetFontName(CZRStringW faceName) { m_faceName = std::move(faceName); }
void CNormalText::SetUnderline(BOOL underline) { m_underline = underline; }
void CNormalText::SetField16(DWORD value) { m_field16 = value; }

bool CNormalText::EnsureFont() {
  if (m_font != nullptr) return true;
  if (IsSimSunUiFont()) {
    m_font = CreateFontW(m_fontHeight, 0, 0, 0, 400, 0, m_underline, 0, 0, 0, 0, 0, 32, m_faceName);
  } else {
    m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  if (m_font == nullptr) {
    LogWrite(kLogFile, __LINE__, u"CNormalText::EnsureFont", 2, u"TextPainter", u"no font");
    return false;
  }
  return true;
}

bool CNormalText::Paint(LPCWSTR text, int length, const RECT* rect, UINT format) {
  const TextCache cache{m_texture, m_cachedRect, m_cachedFormat, m_cachedText};
  return PaintCached(cache, m_font, m_textHeight, text, length, rect, format, u"CNormalText::Paint",
                     [&](HDC dc, RECT* drawRect) { return DrawTextW(dc, text, length, drawRect, format); });
}

int CNormalText::Draw(HCANVAS target, LPCWSTR text, int length, const RECT* rect, UINT format) {
  if (rect == nullptr || text == nullptr) return 0;
  if (!EnsureFont()) return 0;
  if (!Paint(text, length, rect, format)) return 0;
  (void)DrawTexture(target, rect, m_texture, 0);
  return m_textHeight;
}

// ---- CShadowText

CShadowText::CShadowText() : m_fontHeight(IsSimSunUiFont() ? 17 : 12) {}

CShadowText::~CShadowText() {
  if (m_font != nullptr) (void)DeleteObject(m_font);
  if (m_texture != nullptr) (void)DeleteTexture(m_texture);
}

void CShadowText::SetFontSize(int height) { m_fontHeight = height; }
void CShadowText::SetFontName(CZRStringW faceName) { m_faceName = std::move(faceName); }
void CShadowText::SetBold(BOOL bold) { m_bold = bold; }
void CShadowText::SetUnderline(BOOL underline) { m_underline = underline; }

bool CShadowText::EnsureFont() {
  if (m_font != nullptr) return true;
  const int weight = m_bold ? 700 : 400;
  if (IsSimSunUiFont()) {
    m_font = CreateFontW(m_fontHeight, 0, 0, 0, weight, 0, m_underline, 0, 0, 0, 0, 0, 32, m_faceName);
  } else {
    HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW description{};
    if (GetObjectW(stock, sizeof(description), &description) != 0) {
      description.lfHeight = m_fontHeight;
      description.lfWeight = weight;
      m_font = CreateFontIndirectW(&description);
    } else {
      m_font = stock;
    }
  }
  if (m_font == nullptr) {
    LogWrite(kLogFile, __LINE__, u"CShadowText::EnsureFont", 2, u"TextPainter", u"no font");
    return false;
  }
  return true;
}

bool CShadowText::Paint(LPCWSTR text, int length, const RECT* rect, UINT format, COLORREF textColor,
                        COLORREF shadowColor, int shadowX, int shadowY) {
  const TextCache cache{m_texture, m_cachedRect, m_cachedFormat, m_cachedText};
  return PaintCached(cache, m_font, m_textHeight, text, length, rect, format, u"CShadowText::Paint",
                     [&](HDC dc, RECT* drawRect) {
                       return DrawShadowText(dc, text, static_cast<UINT>(length), drawRect, format, textColor,
                                             shadowColor, shadowX, shadowY);
                     });
}

int CShadowText::Draw(HCANVAS target, LPCWSTR text, int length, const RECT* rect, UINT format, COLORREF textColor,
                      COLORREF shadowColor, int shadowX, int shadowY) {
  if (rect == nullptr || text == nullptr) return 0;
  if (!EnsureFont()) return 0;
  if (!IsWin7OrLater()) {
    HDC dc = GetCanvasHandle(target);
    if (dc == nullptr) return 0;
    m_textHeight = DrawWithFont(dc, m_font, *rect, [&](HDC into, RECT* drawRect) {
      return DrawShadowText(into, text, static_cast<UINT>(length), drawRect, format, textColor, shadowColor, shadowX,
                            shadowY);
    });
    return m_textHeight;
  }
  if (!Paint(text, length, rect, format, textColor, shadowColor, shadowX, shadowY)) return 0;
  (void)DrawTexture(target, rect, m_texture, 0);
  return m_textHeight;
}
