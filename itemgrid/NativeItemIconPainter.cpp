/*
 * Composes a 48 x 48 picture around a shell icon and leaves the actual drawing to the base
 * painter. Draw builds the picture when the base's m_iconImage is empty and stores it there, so
 * later paints skip the build. CreateIconImage draws the icon onto a work canvas, turns that
 * canvas into a texture and puts the texture back into the icon's own image object, which becomes
 * the result.
 */
#include "itemgrid/NativeItemIconPainter.h"

#include <algorithm>

#include "core/ConfigString.h"
#include "frame/TextureContent.h"
#include "itemgrid/ShellIcon.h"
#include "itemgrid/ShellIconImage.h"

namespace {

constexpr DWORD kAlphaFilter = 0x01000000;
// The image's two display options, as the framework's shell pictures want them.
constexpr LONG kDisplayOptions[2] = {1, 3};

}  // namespace

CNativeItemIconPainter::CNativeItemIconPainter() { m_shadow = FALSE; }

CNativeItemIconPainter::~CNativeItemIconPainter() = default;

void CNativeItemIconPainter::Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed,
                                  UINT32 /*option*/) {
  m_framed = framed;
  if (!m_iconImage) {
    ATL::CComPtr<ILXImage> image;
    if (!CreateIconImage(image) || !image) return;
    (void)image->SetDisplayOptions(kDisplayOptions[0], kDisplayOptions[1]);
    m_iconImage = image;
  }
  CItemIconPainterBase::Draw(canvas, destination, mask, framed, 0);
}

bool CNativeItemIconPainter::CreateIconImage(ATL::CComPtr<ILXImage>& out) {
  const bool useList = CanUseShellImageList();
  const int folder = GetSpecialFolderIdOfPath(m_iconPath);
  ATL::CComPtr<ILXImage> icon;
  // A failure must leave the pointer empty, because the test below uses it to tell whether there
  // is an icon.
  if (!CreateShellIconImage(&icon, m_iconPath, folder, useList, m_framed != FALSE)) icon.Release();
  HCANVAS work = CreateCanvas(kPictureSide, kPictureSide, nullptr);
  if (work == nullptr) return false;
  (void)SetCanvasFilter(work, kAlphaFilter);
  if (!useList) {
    ATL::CComPtr<ILXImage> background = LoadImage(Util::GetResPrefix() + kDefaultPicture);
    const RECT whole{0, 0, kPictureSide, kPictureSide};
    if (background) (void)background->Draw(work, &whole);
  }
  ATL::CComPtr<ILXCalcSizeSupporter> calc;
  // Centring needs the icon's size, so an icon without the size interface counts as no icon.
  if (!icon || FAILED(icon->QueryInterface(__uuidof(ILXCalcSizeSupporter), reinterpret_cast<void**>(&calc))) ||
      !calc) {
    (void)DeleteCanvas(work);
    return false;
  }
  SIZE size{0, 0};
  (void)calc->CalcSize(-1, -1, &size);
  // A 40-pixel icon starts at (48 - 40) / 2 = 4; one larger than 48 would start at a negative
  // offset and is held at 0.
  const LONG x = std::max<LONG>((kPictureSide - size.cx) / 2, 0);
  const LONG y = std::max<LONG>((kPictureSide - size.cy) / 2, 0);
  const RECT at{x, y, x + size.cx, y + size.cy};
  (void)icon->Draw(work, &at);
  HTEXTURE texture = CanvasToTexture(work);
  if (texture == nullptr) {
    (void)DeleteCanvas(work);
    return false;
  }
  ITextureContent* content = MakeTextureContent(texture);
  if (content == nullptr) return false;
  (void)icon->SetTexture(content);
  content->Release();
  out = icon;
  return true;
}
