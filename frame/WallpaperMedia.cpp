#include "frame/WallpaperMedia.h"

#include <random>

#include "core/Log.h"
#include "frame/TextureContent.h"
#include "imgmill/ximage.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

namespace {

constexpr LPCWSTR kLogFile = u"WallpaperMedia.cpp";

template <typename I>
I* Create(REFCLSID clsid) {
  I* object = nullptr;
  if (FAILED(Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&object)))) return nullptr;
  return object;
}

}  // namespace

namespace wallpaper_media {

HTEXTURE DecodePicture(LPCWSTR path, int hostWidth, int hostHeight) {
  if (!path || !*path) return nullptr;
  // A photo many times the screen's size is decoded no larger than it needs.
  HTEXTURE texture = CxImage::LoadTexture(path, hostWidth, hostHeight);
  if (!texture) LogWrite(kLogFile, __LINE__, u"DecodePicture", 2, u"SetWallPaper", u"%s does not decode", path);
  return texture;
}

void ShowTexture(ILXFrame* host, HTEXTURE texture) {
  if (!host) {
    if (texture) DeleteTexture(texture);
    return;
  }
  ITextureContent* content = MakeTextureContent(texture);
  ShowContent(host, content);
  if (content) content->Release();
}

void ShowContent(ILXFrame* host, ITextureContent* content) {
  if (!host) return;
  ILXImage* image = content ? Create<ILXImage>(uikit::clsid::Image) : nullptr;
  if (!image) {
    (void)host->SetContent(nullptr);
    return;
  }
  (void)image->SetTexture(content);
  // The display image: a new one for every picture; the host keeps it.
  (void)host->SetContent(image);
  image->Release();
}

ITextureContent* ShownContent(ILXFrame* host) {
  if (!host) return nullptr;
  IUnknown* content = nullptr;
  if (FAILED(host->GetContent(&content)) || !content) return nullptr;
  ITextureContent* holder = TextureContentOf(content);
  content->Release();
  return holder;
}

void ShowGif(ILXFrame* host, LPCWSTR path) {
  if (!host) return;
  ILXGif* gif = Create<ILXGif>(uikit::clsid::Gif);
  if (!gif) {
    LogWriteText(kLogFile, __LINE__, u"ShowGif", 2, u"SetWallPaper", u"no GIF element");
    return;
  }
  (void)gif->SetGifPath(path);
  (void)host->SetContent(gif);
  gif->Release();
}

ILXFrame* ShowFlash(ILXFrame* host, LPCWSTR path, int x, int y, int width, int height) {
  if (!host) return nullptr;
  ILXFlash* flash = Create<ILXFlash>(uikit::clsid::Flash);
  ILXFrame* frame = Create<ILXFrame>(uikit::clsid::Frame);
  if (!flash || !frame) {
    LogWriteText(kLogFile, __LINE__, u"ShowFlash", 2, u"FlashWallpaper", u"no Flash element or frame");
    if (flash) flash->Release();
    if (frame) frame->Release();
    return nullptr;
  }
  // The stand-in shows the movie's first frame; it never runs the movie.
  (void)flash->SetMoviePath(path);
  (void)frame->Create(host, 0);
  (void)frame->SetSize(width, height);
  (void)frame->SetPosition(x, y);
  // The framework value the movie frames have always carried (switch 130).
  (void)frame->SetOption(130, 1000);
  (void)frame->SetContent(flash);
  (void)host->SetContent(nullptr);
  flash->Release();
  return frame;
}

ILXFrame* ShowOverlay(ILXFrame* host, ITextureContent* content) {
  if (!host || !content) return nullptr;
  ILXImage* image = Create<ILXImage>(uikit::clsid::Image);
  ILXFrame* frame = image ? Create<ILXFrame>(uikit::clsid::Frame) : nullptr;
  if (!frame) {
    LogWriteText(kLogFile, __LINE__, u"ShowOverlay", 2, u"SetWallPaper", u"no frame for the fade");
    if (image) image->Release();
    return nullptr;
  }
  const RECT rect = HostRect(host);
  (void)image->SetTexture(content);
  (void)frame->Create(host, 0);
  (void)frame->SetZOrder(0);
  (void)frame->SetRectValues(0, 0, rect.right - rect.left, rect.bottom - rect.top);
  (void)frame->SetMouseTransparent(TRUE);
  (void)frame->SetAlpha(0);
  (void)frame->SetContent(image);
  image->Release();
  return frame;
}

void DropFrame(ILXFrame* host, ILXFrame* frame) {
  if (!frame) return;
  if (host) (void)host->RemoveChild(frame);
  (void)frame->Destroy();
  frame->Release();
}

RECT HostRect(ILXFrame* host) {
  RECT rect{};
  if (host) (void)host->GetRect(&rect);
  return rect;
}

uint32_t Random() {
  static std::mt19937 generator{std::random_device{}()};
  return generator();
}

}  // namespace wallpaper_media
