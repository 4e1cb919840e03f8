/*
 * Draws a shell icon into a square canvas and wraps the canvas's texture in a new image object.
 * The three public builders only choose the icon's source and the pixel size; BuildImage does the
 * rest and owns the icon from the moment it is called. Because the canvas keeps alpha,
 * DrawIconOnCanvas draws the icon on two backings and RecoverAlpha works out the transparency from
 * their difference.
 */
#include "itemgrid/ShellIconImage.h"

#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/TextureContent.h"
#include "itemgrid/ShellIcon.h"
#include "uikit/LXUtil.h"
#include "winapi/shellnotify.h"
#include "winapi_gdi/gdi.h"
#include "winapi_gdi/icon.h"

namespace {

// Top byte 1: the canvas keeps per-pixel alpha (pixmill's PMF_ALPHA).
constexpr DWORD kAlphaCanvasFilter = 0x01000000;
constexpr DWORD kAlphaTextureFilter = 0x01FFFFFF;
constexpr COLORREF kFrameColor = 0xFFFFFF;

void Log(int line, LPCWSTR func, LPCWSTR text) {
  LogWrite(u"ShellIconImage.cpp", line, func, 2, u"ShellIcon", u"%s", text);
}

void DrawIconInto(HTEXTURE texture, HDC like, POINT windowOrg, POINT viewportOrg, HICON icon, const RECT& rect) {
  HDC memory = CreateCompatibleDC(like);
  if (memory == nullptr) return;
  // The texture's bitmap is selected only while drawing; the old object goes back before the DC is
  // deleted, so the bitmap is free for its next use.
  HGDIOBJ old = SelectObject(memory, GetTextureHandle(texture));
  SetWindowOrgEx(memory, windowOrg.x, windowOrg.y, nullptr);
  SetViewportOrgEx(memory, viewportOrg.x, viewportOrg.y, nullptr);
  DrawIconEx(memory, rect.left, rect.top, icon, rect.right - rect.left, rect.bottom - rect.top, 0, nullptr, DI_NORMAL);
  if (old != nullptr) SelectObject(memory, old);
  DeleteDC(memory);
}

// The black-backed pixels take the alpha that the two backings show: a red
// byte that the icon left at black + (255 - alpha) over white.
void RecoverAlpha(HTEXTURE black, HTEXTURE white) {
  SIZE blackSize{};
  SIZE whiteSize{};
  // Both textures are walked with one pair of loop bounds, so unequal sizes end the work before
  // any pixel is touched.
  if (!GetTextureSize(black, &blackSize) || !GetTextureSize(white, &whiteSize) || blackSize.cx != whiteSize.cx ||
      blackSize.cy != whiteSize.cy) {
    return;
  }
  TEXTUREBITS onBlack{};
  TEXTUREBITS onWhite{};
  if (!LockTextureBits(black, &onBlack)) return;
  // Both locks are needed at once, so the first is undone when the second fails.
  if (!LockTextureBits(white, &onWhite)) {
    UnlockTextureBits(black);
    return;
  }
  for (LONG y = 0; y < onBlack.height; ++y) {
    BYTE* to = onBlack.bits + static_cast<size_t>(y) * onBlack.pitch;
    const BYTE* from = onWhite.bits + static_cast<size_t>(y) * onWhite.pitch;
    for (LONG x = 0; x < onBlack.width; ++x) {
      // Red is byte 2 and alpha byte 3 of each 4-byte pixel. Red 200 at alpha 128 leaves 100 over
      // black and 100 + 127 = 227 over white; 100 - 227 - 1 = -128, which wraps to 128 in a byte.
      // An untouched pixel gives 0 - 255 - 1 = -256, so 0, and an opaque one gives -1, so 255. The
      // colour over black is already multiplied by its alpha.
      to[x * 4 + 3] = static_cast<BYTE>(to[x * 4 + 2] - from[x * 4 + 2] - 1);
    }
  }
  UnlockTextureBits(white);
  UnlockTextureBits(black);
}

void FrameWithGdi(HDC dc, const RECT& rect) {
  HPEN pen = CreatePen(PS_SOLID, 1, kFrameColor);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The null brush leaves the icon inside the frame untouched. Both old objects are selected back
  // before the pen is deleted, since GDI does not free a pen that is still in use; the stock brush
  // needs no deleting.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// The builders' shared road: the icon (which it destroys) into a size x size
// canvas, the canvas's texture into a new image object.
bool BuildImage(HICON icon, int size, bool framed, ILXImage** out) {
  if (icon == nullptr) return false;
  HCANVAS canvas = CreateCanvas(size, size, nullptr);
  if (canvas == nullptr) {
    Log(__LINE__, u"BuildImage", u"no canvas");
    DestroyIcon(icon);
    return false;
  }
  // The filter must be set before drawing: DrawIconOnCanvas reads its top byte, and 0x01000000 >>
  // 24 is 1, which selects the road that keeps alpha.
  SetCanvasFilter(canvas, kAlphaCanvasFilter);
  DrawIconOnCanvas(canvas, icon, RECT{0, 0, size, size}, framed);
  // The pixels are in the canvas now, so the exits below have no icon left to destroy.
  DestroyIcon(icon);
  ILXImage* image = nullptr;
  if (!Util::QueryPlatformService(uikit::clsid::Image, uikit::clsid::Image, reinterpret_cast<void**>(&image)) ||
      image == nullptr) {
    Log(__LINE__, u"BuildImage", u"no image object");
    DeleteCanvas(canvas);
    return false;
  }
  ITextureContent* content = MakeTextureContent(CanvasToTexture(canvas));
  if (content != nullptr) {
    (void)image->SetTexture(content);
    // This drops the builder's own reference once the image has been given the content.
    content->Release();
  }
  *out = image;
  return true;
}

}  // namespace

bool DrawIconOnCanvas(HCANVAS canvas, HICON icon, const RECT& rect, bool framed) {
  HDC dc = GetCanvasHandle(canvas);
  if ((GetCanvasFilter(canvas) >> 24) != 1) {
    DrawIconEx(dc, rect.left, rect.top, icon, rect.right - rect.left, rect.bottom - rect.top, 0, nullptr, DI_NORMAL);
    if (framed) FrameWithGdi(dc, rect);
    return true;
  }
  RECT clip{};
  GetClipBox(dc, &clip);
  POINT origin{};
  GetWindowOrg(canvas, &origin);
  HTEXTURE black = CreateTexture(clip.right - clip.left, clip.bottom - clip.top);
  HTEXTURE white = CreateTexture(clip.right - clip.left, clip.bottom - clip.top);
  if (black != nullptr && white != nullptr) {
    FillTexture(black, 0x00000000);
    FillTexture(white, 0xFFFFFFFF);
    // GDI maps a logical x to x - window origin + viewport origin, so the two origins together
    // place the clip box's corner at texture pixel 0. With origin 10 and clip left 30 the viewport
    // is -20, and x = 35 lands on 35 - 10 - 20 = 5, which is 35 - 30.
    const POINT viewport{origin.x - clip.left, origin.y - clip.top};
    DrawIconInto(black, dc, origin, viewport, icon, rect);
    DrawIconInto(white, dc, origin, viewport, icon, rect);
    RecoverAlpha(black, white);
    SetTextureFilter(black, kAlphaTextureFilter);
    DrawTexture(canvas, &clip, black, 0);
    // The frame comes after the texture so that it lies over the icon.
    if (framed) {
      HPEN pen = CreatePen(PS_SOLID, 1, kFrameColor);
      GeoRectangle(canvas, &clip, pen, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
      DeleteObject(pen);
    }
  } else {
    Log(__LINE__, u"DrawIconOnCanvas", u"no textures for the clip box");
  }
  // One texture may exist without the other, so each is tested by itself.
  if (black != nullptr) DeleteTexture(black);
  if (white != nullptr) DeleteTexture(white);
  return true;
}

bool CreateShellIconImage(ILXImage** out, LPCWSTR path, int specialFolder, bool useImageList, bool framed) {
  if (out == nullptr) return false;
  *out = nullptr;
  if (specialFolder == 0 && path == nullptr) return false;
  if (useImageList) {
    HICON icon = specialFolder != 0 ? GetSpecialFolderIcon48(specialFolder) : GetShellIcon48(path);
    // A framed icon is still fetched at 48 pixels, and DrawIconEx scales it down to 40.
    return BuildImage(icon, framed ? 40 : 48, framed, out);
  }
  HICON icon = specialFolder != 0 ? GetSpecialFolderIcon32(specialFolder) : GetFileIcon32(path);
  return BuildImage(icon, 32, framed, out);
}

bool CreateShellIconImage16(ILXImage** out, LPCWSTR path) {
  if (out == nullptr) return false;
  *out = nullptr;
  // A null path needs no test here: GetShellIcon16 answers null for it, and BuildImage turns a
  // null icon into false.
  return BuildImage(GetShellIcon16(path), 16, false, out);
}

bool DrawShellIconToTexture(ILXImage** out, LPCWSTR path, int specialFolder, int sizeKind) {
  if (out == nullptr) return false;
  *out = nullptr;
  if (sizeKind < 0 || sizeKind > 2) return false;
  if (specialFolder == 0 && path == nullptr) return false;
  const bool folder = specialFolder != 0;
  switch (sizeKind) {
    case 0:
      return BuildImage(folder ? GetSpecialFolderIcon16(specialFolder) : GetShellIcon16(path), 16, false, out);
    case 1:
      return BuildImage(folder ? GetSpecialFolderIcon32(specialFolder) : GetFileIcon32(path), 32, false, out);
    // Only 2 reaches this branch, as the range was tested above.
    default:
      return BuildImage(folder ? GetSpecialFolderIcon48(specialFolder) : GetShellIcon48(path), 48, false, out);
  }
}
