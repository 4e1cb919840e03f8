// DrawTexture and DrawCanvas of pixmill.h.
#include "Log.h"
#include "Model.h"
#include "Raster.h"

namespace pixmill {
namespace {

BOOL DrawSurface(CanvasObject& target, const RECT& dest, const std::shared_ptr<Surface>& source, DWORD filter,
                 const TEXTUREMODE* textureMode, const RECT* sourceRect, DWORD mode, BYTE alpha) {
  if (IsEmpty(dest) || alpha == 0) return TRUE;
  const RECT saneSource = sourceRect ? Sane(*sourceRect) : RECT{};
  Blit blit;
  blit.source = source.get();
  blit.opaque = !KeepsAlpha(filter);
  blit.destRect = Sane(dest);
  blit.filter = FilterForMode(mode);
  blit.copy = (mode & PMDT_COPY) != 0;
  blit.alpha = alpha / 255.0;
  // A canvas drawn onto itself reads what it writes: draw from a copy.
  std::shared_ptr<Surface> readable = ReadableCopy(source, target.surface.get());
  if (!readable) return FALSE;
  blit.source = readable.get();
  Painter painter(target.surface.get(), target.state.get());
  if (sourceRect) {
    blit.sourceRect = saneSource;
    DrawBlit(painter.Cr(), blit);
  } else {
    long textureModeValue = textureMode ? textureMode->mode : PMTM_STRETCH;
    RECT margins = textureMode ? textureMode->margins : RECT{0, 0, 0, 0};
    DrawByMode(painter.Cr(), blit, textureModeValue, margins);
  }
  return TRUE;
}

}  // namespace
}  // namespace pixmill

using namespace pixmill;

BOOL DrawTexture(HCANVAS canvas, const RECT* dest, HTEXTURE texture, DWORD mode) {
  return DrawTextureEx(canvas, dest, texture, nullptr, mode, 255);
}

BOOL DrawTextureEx(HCANVAS canvasHandle, const RECT* dest, HTEXTURE textureHandle, const RECT* sourceRect, DWORD mode,
                   BYTE alpha) {
  auto canvas = LookupAs<CanvasObject>(Value(canvasHandle), "DrawTexture (canvas)");
  auto texture = LookupAs<TextureObject>(Value(textureHandle), "DrawTexture (texture)");
  if (!canvas || !texture || !dest) return FALSE;
  return DrawSurface(*canvas, *dest, texture->surface, texture->filter, &texture->mode, sourceRect, mode, alpha);
}

BOOL DrawCanvas(HCANVAS canvasHandle, const RECT* dest, HCANVAS sourceHandle, const RECT* sourceRect, DWORD mode,
                BYTE alpha) {
  auto canvas = LookupAs<CanvasObject>(Value(canvasHandle), "DrawCanvas (target)");
  auto source = LookupAs<CanvasObject>(Value(sourceHandle), "DrawCanvas (source)");
  if (!canvas || !source || !dest) return FALSE;
  return DrawSurface(*canvas, *dest, source->surface, source->filter, nullptr, sourceRect, mode, alpha);
}
