// Text painters: text drawn with GDI onto the framework's 32-bit canvases.
//
// GDI leaves the alpha of the pixels it draws at 0, which a layered canvas
// shows as transparent. A painter therefore draws the text once into a
// canvas of its own, mends the alpha of the drawn pixels, keeps the result as
// a texture and from then on draws the texture, until the text, the size of
// the rectangle or the format changes. Colours and shadow offsets are not
// part of that key: a new colour shows with the next change of text, size or
// format. One painter per control (an icon cell keeps one per cell).
//
// The font is made at the first draw from the values set before it; values
// set later do not change it.
#pragma once

#include "pixmill/pixmill.h"
#include "sharedkit/ZRString.h"
#include "winapi_gdi/gdi.h"

// Windows 7 (6.1) or later, as GetVersionExW reports; false when it cannot
// be read.
bool IsWin7OrLater();

// Mends the alpha of a 32-bit top-down bitmap (blue, green, red, alpha) after
// GDI drew text on it: a pixel with alpha 0 whose red + 2 x green + blue is
// above 3 gets alpha 160; other pixels and every colour byte are left alone.
// Rows are bmWidthBytes apart. Nothing happens without bits.
void FixGdiTextAlpha(const BITMAP& bitmap);

class CNormalText {
 public:
  CNormalText();
  virtual ~CNormalText();
  CNormalText(const CNormalText&) = delete;
  CNormalText& operator=(const CNormalText&) = delete;

  void SetFontHeight(int height);
  void SetFontName(CZRStringW faceName);
  void SetUnderline(BOOL underline);
  // Kept; nothing reads it.
  void SetField16(DWORD value);

  // Draws the text (length in characters, -1 up to its terminator) into the
  // rectangle of the target canvas with DrawTextW's format, through the
  // cached texture. Answers DrawTextW's result from the last rasterisation
  // (callers size their text area with it, also with DT_CALCRECT), or 0 when
  // the font, the canvas or the texture cannot be made.
  int Draw(HCANVAS target, LPCWSTR text, int length, const RECT* rect, UINT format);

  int TextHeight() const { return m_textHeight; }
  HTEXTURE Texture() const { return m_texture; }

 private:
  bool EnsureFont();
  bool Paint(LPCWSTR text, int length, const RECT* rect, UINT format);

  HFONT m_font = nullptr;
  int m_fontHeight = 17;
  BOOL m_underline = FALSE;
  DWORD m_field16 = 0;
  CZRStringW m_faceName{u"Microsoft YaHei"};
  int m_textHeight = 0;
  RECT m_cachedRect{};
  UINT m_cachedFormat = 0;
  CZRStringW m_cachedText;
  HTEXTURE m_texture = nullptr;
};

class CShadowText {
 public:
  CShadowText();
  virtual ~CShadowText();
  CShadowText(const CShadowText&) = delete;
  CShadowText& operator=(const CShadowText&) = delete;

  void SetFontSize(int height);
  void SetFontName(CZRStringW faceName);
  void SetBold(BOOL bold);
  void SetUnderline(BOOL underline);

  // DrawShadowText into the rectangle: the text in textColor over its shadow
  // in shadowColor moved by (shadowX, shadowY). From Windows 7 on through the
  // cached texture; before, straight onto the target's device context (no
  // texture). Answers DrawShadowText's result, or 0 on failure.
  int Draw(HCANVAS target, LPCWSTR text, int length, const RECT* rect, UINT format, COLORREF textColor,
           COLORREF shadowColor, int shadowX, int shadowY);

  int TextHeight() const { return m_textHeight; }
  HTEXTURE Texture() const { return m_texture; }
  int FontSize() const { return m_fontHeight; }

 private:
  bool EnsureFont();
  bool Paint(LPCWSTR text, int length, const RECT* rect, UINT format, COLORREF textColor, COLORREF shadowColor,
             int shadowX, int shadowY);

  HFONT m_font = nullptr;
  HTEXTURE m_texture = nullptr;
  int m_fontHeight;
  BOOL m_underline = FALSE;
  BOOL m_bold = FALSE;
  CZRStringW m_faceName{u"Microsoft YaHei"};
  int m_textHeight = 0;
  RECT m_cachedRect{};
  UINT m_cachedFormat = 0;
  CZRStringW m_cachedText;
};
