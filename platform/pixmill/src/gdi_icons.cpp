// GDI icons: CreateIconIndirect, GetIconInfo and DrawIconEx over winapi's
// icons that hold their pixels.
#include <cstring>
#include <optional>

#include "Log.h"
#include "Model.h"
#include "Raster.h"
#include "winapi/error.h"
#include "winapi/icons.h"
#include "winapi/sysmetrics.h"
#include "winapi_gdi/icon.h"

namespace pixmill {
namespace {

using winapi::internal::IconPixels;

constexpr int kMaxIconSide = 256;

std::shared_ptr<Surface> SurfaceOf(HBITMAP handle) {
  auto bitmap = LookupAs<BitmapObject>(Value(handle));
  return bitmap ? bitmap->surface : nullptr;
}

uint32_t RawPixel(const Surface& surface, int x, int y) {
  uint32_t value;
  std::memcpy(&value, surface.RowAt(y) + static_cast<size_t>(x) * 4, 4);
  return value;
}

HBITMAP BitmapOfPixels(int width, int height, const std::vector<uint32_t>& pixels) {
  auto surface = Surface::Create(width, height);
  if (!surface) return nullptr;
  surface->EndAccess();
  for (int y = 0; y < height; ++y) {
    std::memcpy(surface->RowAt(y), pixels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
  }
  surface->BeginAccess();
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->surface = surface;
  return AsHandle<HBITMAP>(Insert(bitmap));
}

std::optional<IconPixels> PixelsOrLog(HICON icon, const char* what) {
  std::optional<IconPixels> pixels = winapi::internal::PixelsOfIcon(icon);
  if (!pixels) {
    LogLine(1, "%s: icon %p is unknown or holds no pixels", what, static_cast<void*>(icon));
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return pixels;
}

}  // namespace
}  // namespace pixmill

using namespace pixmill;

HICON WINAPI CreateIconIndirect(PICONINFO iconInfo) {
  if (!iconInfo || !iconInfo->fIcon) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto color = SurfaceOf(iconInfo->hbmColor);
  auto mask = SurfaceOf(iconInfo->hbmMask);
  if (!color || !mask || color->Width() != mask->Width() || color->Height() != mask->Height() ||
      color->Width() > kMaxIconSide || color->Height() > kMaxIconSide) {
    LogLine(1, "CreateIconIndirect: needs a colour bitmap and a mask of one size up to %d", kMaxIconSide);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  color->EndAccess();
  mask->EndAccess();
  IconPixels pixels;
  pixels.width = color->Width();
  pixels.height = color->Height();
  pixels.argb.reserve(static_cast<size_t>(pixels.width) * pixels.height);
  bool anyAlpha = false;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t value = RawPixel(*color, x, y);
      anyAlpha = anyAlpha || (value >> 24) != 0;
      pixels.argb.push_back(value);
    }
  }
  if (!anyAlpha) {
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        uint32_t& value = pixels.argb[static_cast<size_t>(y) * pixels.width + x];
        const bool inIcon = (RawPixel(*mask, x, y) & 0x00FFFFFFu) == 0;
        value = inIcon ? (value | 0xFF000000u) : 0u;
      }
    }
  }
  return winapi::internal::CreatePixelIcon(std::move(pixels));
}

BOOL WINAPI GetIconInfo(HICON icon, PICONINFO iconInfo) {
  if (!iconInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<IconPixels> pixels = PixelsOrLog(icon, "GetIconInfo");
  if (!pixels) return FALSE;
  std::vector<uint32_t> maskPixels(pixels->argb.size());
  for (size_t i = 0; i < maskPixels.size(); ++i)
    maskPixels[i] = (pixels->argb[i] >> 24) == 0 ? 0xFFFFFFFFu : 0xFF000000u;
  HBITMAP color = BitmapOfPixels(pixels->width, pixels->height, pixels->argb);
  HBITMAP mask = color ? BitmapOfPixels(pixels->width, pixels->height, maskPixels) : nullptr;
  if (!mask) {
    if (color) DeleteObject(color);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  iconInfo->fIcon = TRUE;
  iconInfo->xHotspot = static_cast<DWORD>(pixels->width / 2);
  iconInfo->yHotspot = static_cast<DWORD>(pixels->height / 2);
  iconInfo->hbmColor = color;
  iconInfo->hbmMask = mask;
  return TRUE;
}

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  auto dc = LookupAs<DcObject>(Value(hdc), "DrawIconEx");
  if (!dc) return FALSE;
  if ((diFlags & DI_IMAGE) == 0) {
    LogLine(1, "DrawIconEx: flags 0x%x draw no image; the mask alone is not drawn here", diFlags);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<IconPixels> pixels = PixelsOrLog(hIcon, "DrawIconEx");
  if (!pixels) return FALSE;
  const bool defaultSize = (diFlags & DI_DEFAULTSIZE) != 0;
  const int width = cxWidth != 0 ? cxWidth : defaultSize ? GetSystemMetrics(SM_CXICON) : pixels->width;
  const int height = cyWidth != 0 ? cyWidth : defaultSize ? GetSystemMetrics(SM_CYICON) : pixels->height;
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT dest = Sane(RECT{Sane(xLeft), Sane(yTop), Sane(xLeft) + Sane(width), Sane(yTop) + Sane(height)});
  if (hbrFlickerFreeDraw) FillRect(hdc, &dest, hbrFlickerFreeDraw);

  auto source = Surface::Create(pixels->width, pixels->height);
  if (!source) return FALSE;
  source->EndAccess();
  for (int y = 0; y < pixels->height; ++y) {
    uint8_t* row = source->RowAt(y);
    for (int x = 0; x < pixels->width; ++x) {
      const uint32_t value = PremultiplyArgb(pixels->argb[static_cast<size_t>(y) * pixels->width + x]);
      std::memcpy(row + static_cast<size_t>(x) * 4, &value, 4);
    }
  }
  source->BeginAccess();

  Painter painter(dc->surface.get(), dc->state.get());
  if (!painter.Active()) return TRUE;
  Blit blit;
  blit.source = source.get();
  blit.sourceRect = RECT{0, 0, pixels->width, pixels->height};
  blit.destRect = dest;
  blit.filter = (width == pixels->width && height == pixels->height) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
  DrawBlit(painter.Cr(), blit);
  return TRUE;
}
