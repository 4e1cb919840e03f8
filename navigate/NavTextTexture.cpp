/*
 * Paints shadowed text on a new canvas, turns the canvas into a texture and hands it out inside an
 * image object. The out pointer is written as the last step, so a failure on the way leaves the
 * caller's pointer alone.
 */
#include "navigate/NavTextTexture.h"

#include <algorithm>

#include "core/LXElementCreate.h"
#include "core/TextPainter.h"
#include "frame/TextureContent.h"
#include "pixmill/pixmill.h"
#include "winapi/wcrt.h"

namespace {

constexpr DWORD kAlphaFilter = 0x01000000;
constexpr UINT kFormat = 0x8010;  // DT_WORDBREAK | DT_END_ELLIPSIS
constexpr int kMaxCharacters = 260;

}  // namespace

bool RenderTextTexture(LPCWSTR text, ILXImage** image, const RECT& canvasRect, const RECT& textRect, int fontSize,
                       BOOL bold, const CZRStringW& fontName) {
  if (!image) return false;
  const LONG width = canvasRect.right - canvasRect.left;
  const LONG height = canvasRect.bottom - canvasRect.top;
  // An empty or inverted rectangle gives no canvas.
  if (width <= 0 || height <= 0) return false;
  HCANVAS canvas = CreateCanvas(width, height, nullptr);
  if (!canvas) return false;
  (void)SetCanvasFilter(canvas, kAlphaFilter);
  CShadowText painter;
  painter.SetFontName(fontName);
  painter.SetFontSize(fontSize);
  painter.SetBold(bold);
  // A null text counts as length 0 and is drawn as an empty string.
  const int length = text ? static_cast<int>(std::min<size_t>(wcslen(text), kMaxCharacters)) : 0;
  (void)painter.Draw(canvas, text ? text : u"", length, &textRect, kFormat, 0xFFFFFF, 0x000000, 2, 2);
  // The smart pointer releases the image on an early return; Detach later passes its reference to
  // the caller.
  ATL::CComPtr<ILXImage> made;
  if (!Util::QueryPlatformService(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&made)) ||
      !made) {
    (void)DeleteCanvas(canvas);
    return false;
  }
  HTEXTURE texture = CanvasToTexture(canvas);
  if (!texture) {
    (void)DeleteCanvas(canvas);
    return false;
  }
  ITextureContent* content = MakeTextureContent(texture);
  if (!content) return false;
  (void)made->SetTexture(content);
  // Gives up this function's own reference once the image has been handed the content.
  content->Release();
  *image = made.Detach();
  return true;
}
