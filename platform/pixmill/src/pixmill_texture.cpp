// The texture calls of pixmill.h.
#include <algorithm>
#include <cstring>

#include "Log.h"
#include "Model.h"
#include "Raster.h"
#include "pixmill/pixmill_internal.h"

namespace pixmill {

std::shared_ptr<BitmapObject> TextureBitmap(TextureObject& texture) {
  if (auto bitmap = LookupAs<BitmapObject>(texture.bitmap)) return bitmap;
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->surface = texture.surface;
  bitmap->ownedByTexture = true;
  bitmap->dibSection = true;
  texture.bitmap = Insert(bitmap);
  return bitmap;
}

void DropTextureBitmap(TextureObject& texture) {
  if (texture.bitmap) Remove(texture.bitmap);
  texture.bitmap = 0;
}

namespace {

std::shared_ptr<TextureObject> GetTexture(HTEXTURE texture, const char* what) {
  return LookupAs<TextureObject>(Value(texture), what);
}

HTEXTURE NewTexture(std::shared_ptr<Surface> surface, DWORD filter) {
  auto texture = std::make_shared<TextureObject>();
  texture->surface = std::move(surface);
  texture->filter = filter;
  texture->mode.mode = PMTM_SCALE;
  return AsHandle<HTEXTURE>(Insert(texture));
}

bool Refuse(const TextureObject& texture, const char* what) {
  if (texture.locks == 0) return false;
  LogLine(1, "%s: texture 0x%lx is locked", what, static_cast<unsigned long>(texture.handle));
  return true;
}

RECT WholeOf(const Surface& surface) { return RECT{0, 0, surface.Width(), surface.Height()}; }

}  // namespace

namespace internal {

HTEXTURE AdoptTexturePixels(int width, int height, uint8_t* pixels, void (*release)(void*), DWORD filter) {
  auto surface = Surface::Adopt(width, height, pixels, release);
  return surface ? NewTexture(std::move(surface), filter) : nullptr;
}

}  // namespace internal

}  // namespace pixmill

using namespace pixmill;

HTEXTURE CanvasToTexture(HCANVAS handle) {
  auto canvas = LookupAs<CanvasObject>(Value(handle), "CanvasToTexture");
  if (!canvas) return nullptr;
  HTEXTURE texture = NewTexture(canvas->surface, canvas->filter);
  DropCanvasDc(*canvas);
  Remove(canvas->handle);
  return texture;
}

HCANVAS TextureToCanvas(HTEXTURE handle) {
  auto texture = GetTexture(handle, "TextureToCanvas");
  if (!texture || Refuse(*texture, "TextureToCanvas")) return nullptr;
  auto canvas = std::make_shared<CanvasObject>();
  canvas->surface = texture->surface;
  canvas->filter = texture->filter;
  DropTextureBitmap(*texture);
  Remove(texture->handle);
  return AsHandle<HCANVAS>(Insert(canvas));
}

HTEXTURE CreateTexture(int width, int height) {
  auto surface = Surface::Create(width, height);
  if (!surface) return nullptr;
  return NewTexture(std::move(surface), 0);
}

HTEXTURE DuplicateTexture(HTEXTURE handle) {
  auto texture = GetTexture(handle, "DuplicateTexture");
  if (!texture) return nullptr;
  const Surface& from = *texture->surface;
  auto surface = Surface::Create(from.Width(), from.Height());
  if (!surface) return nullptr;
  from.EndAccess();
  surface->BeginAccess();
  for (int y = 0; y < from.Height(); ++y) {
    std::memcpy(surface->RowAt(y), from.RowAt(y), static_cast<size_t>(from.Width()) * 4);
  }
  surface->EndAccess();
  HTEXTURE copy = NewTexture(std::move(surface), texture->filter);
  if (auto c = GetTexture(copy, nullptr)) c->mode = texture->mode;
  return copy;
}

BOOL DeleteTexture(HTEXTURE handle) {
  auto texture = GetTexture(handle, "DeleteTexture");
  if (!texture || Refuse(*texture, "DeleteTexture")) return FALSE;
  DropTextureBitmap(*texture);
  Remove(texture->handle);
  return TRUE;
}

BOOL GetTextureSize(HTEXTURE handle, SIZE* size) {
  auto texture = GetTexture(handle, "GetTextureSize");
  if (!texture || !size) return FALSE;
  *size = SIZE{texture->surface->Width(), texture->surface->Height()};
  return TRUE;
}

BOOL SetTextureMode(HTEXTURE handle, const TEXTUREMODE* mode) {
  auto texture = GetTexture(handle, "SetTextureMode");
  if (!texture || !mode) return FALSE;
  if (mode->mode < PMTM_SCALE || mode->mode > PMTM_CENTER) {
    LogLine(1, "SetTextureMode: unknown mode %ld", static_cast<long>(mode->mode));
    return FALSE;
  }
  texture->mode = *mode;
  return TRUE;
}

BOOL GetTextureMode(HTEXTURE handle, TEXTUREMODE* mode) {
  auto texture = GetTexture(handle, "GetTextureMode");
  if (!texture || !mode) return FALSE;
  *mode = texture->mode;
  return TRUE;
}

BOOL SetTextureFilter(HTEXTURE handle, DWORD filter) {
  auto texture = GetTexture(handle, "SetTextureFilter");
  if (!texture) return FALSE;
  texture->filter = filter;
  return TRUE;
}

DWORD GetTextureFilter(HTEXTURE handle) {
  auto texture = GetTexture(handle, "GetTextureFilter");
  return texture ? texture->filter : 0;
}

HBITMAP GetTextureHandle(HTEXTURE handle) {
  auto texture = GetTexture(handle, "GetTextureHandle");
  if (!texture) return nullptr;
  return AsHandle<HBITMAP>(TextureBitmap(*texture)->handle);
}

BOOL LockTextureBits(HTEXTURE handle, TEXTUREBITS* bits) {
  auto texture = GetTexture(handle, "LockTextureBits");
  if (!texture || !bits) return FALSE;
  const Surface& surface = *texture->surface;
  surface.EndAccess();
  bits->width = surface.Width();
  bits->height = surface.Height();
  bits->pitch = surface.Stride();
  bits->bits = surface.Data();
  ++texture->locks;
  return TRUE;
}

BOOL UnlockTextureBits(HTEXTURE handle) {
  auto texture = GetTexture(handle, "UnlockTextureBits");
  if (!texture) return FALSE;
  if (texture->locks == 0) {
    LogLine(1, "UnlockTextureBits: texture 0x%lx is not locked", static_cast<unsigned long>(texture->handle));
    return FALSE;
  }
  --texture->locks;
  texture->surface->BeginAccess();
  return TRUE;
}

BOOL FillTexture(HTEXTURE handle, DWORD argb) {
  auto texture = GetTexture(handle, "FillTexture");
  if (!texture) return FALSE;
  Painter painter(texture->surface.get(), nullptr);
  cairo_set_operator(painter.Cr(), CAIRO_OPERATOR_SOURCE);
  SetSourceArgb(painter.Cr(), argb);
  cairo_paint(painter.Cr());
  return TRUE;
}

BOOL CopyTexture(HTEXTURE destHandle, const RECT* destRect, HTEXTURE sourceHandle, const RECT* sourceRect) {
  auto dest = GetTexture(destHandle, "CopyTexture (destination)");
  auto source = GetTexture(sourceHandle, "CopyTexture (source)");
  if (!dest || !source) return FALSE;
  Blit blit;
  blit.source = source->surface.get();
  blit.sourceRect = sourceRect ? Sane(*sourceRect) : WholeOf(*source->surface);
  blit.destRect = destRect ? Sane(*destRect) : WholeOf(*dest->surface);
  blit.copy = true;
  // The source's pixels as they are: a copy does not interpret the filter.
  if (dest->surface == source->surface) {
    // Reading and writing one surface: copy through a snapshot.
    auto snapshot = Surface::Create(source->surface->Width(), source->surface->Height());
    if (!snapshot) return FALSE;
    source->surface->EndAccess();
    snapshot->BeginAccess();
    for (int y = 0; y < snapshot->Height(); ++y) {
      std::memcpy(snapshot->RowAt(y), source->surface->RowAt(y), static_cast<size_t>(snapshot->Width()) * 4);
    }
    blit.source = snapshot.get();
    Painter painter(dest->surface.get(), nullptr);
    DrawBlit(painter.Cr(), blit);
    return TRUE;
  }
  Painter painter(dest->surface.get(), nullptr);
  DrawBlit(painter.Cr(), blit);
  return TRUE;
}

BOOL GrayTexture(HTEXTURE handle) {
  auto texture = GetTexture(handle, "GrayTexture");
  if (!texture) return FALSE;
  Surface& surface = *texture->surface;
  surface.EndAccess();
  for (int y = 0; y < surface.Height(); ++y) {
    uint8_t* p = surface.RowAt(y);
    for (int x = 0; x < surface.Width(); ++x, p += 4) {
      // Luminance of premultiplied colours is the premultiplied luminance,
      // so the alpha needs no undoing.
      unsigned gray = (p[2] * 299u + p[1] * 587u + p[0] * 114u + 500u) / 1000u;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(gray);
    }
  }
  surface.BeginAccess();
  return TRUE;
}
