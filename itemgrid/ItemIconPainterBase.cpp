/*
 * Composes an icon once into a texture and then paints it from there. Draw needs m_iconImage; when
 * no texture exists yet, ComposeIcon layers picture, mask and shadow on a canvas that becomes
 * m_texture. SetIconPath and ResetIcon drop both image and texture, so the next composition starts
 * anew. The mask and shadow pictures load at first use and outlast such changes.
 */
#include "itemgrid/ItemIconPainterBase.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"

namespace {

// Canvases that keep per-pixel alpha.
constexpr DWORD kAlphaFilter = 0x01000000;
constexpr DWORD kSmoothDraw = 1;
constexpr LONG kMaskSide = 48;

}  // namespace

CItemIconPainterBase::CItemIconPainterBase() = default;

CItemIconPainterBase::~CItemIconPainterBase() {
  DropIcon();
  m_maskImage.Release();
  m_shadowImage.Release();
  m_cell = nullptr;
}

void CItemIconPainterBase::SetItem(IOrvixItem* cell) { m_cell = cell; }

void CItemIconPainterBase::SetItemId(UINT32 id) { m_itemId = id; }

void CItemIconPainterBase::SetIconWidth(int width) { m_iconWidth = width; }

void CItemIconPainterBase::SetIconHeight(int height) { m_iconHeight = height; }

void CItemIconPainterBase::SetIconPath(CZRStringW path) {
  m_iconPath = std::move(path);
  // Nothing is loaded here: Draw paints nothing until m_iconImage is set again.
  DropIcon();
}

CZRStringW CItemIconPainterBase::GetIconPath() { return m_iconPath; }

bool CItemIconPainterBase::GetIconTexture(HTEXTURE* texture) {
  // The handle stays the painter's: DropIcon deletes it, so a caller must not delete or keep it.
  if (texture == nullptr) return false;
  *texture = m_texture;
  return true;
}

void CItemIconPainterBase::Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL /*framed*/,
                                UINT32 option) {
  if (!m_iconImage) return;
  // Size, mask and option count only here; later calls reuse the texture until DropIcon clears it.
  if (m_texture == nullptr) {
    (void)m_iconImage->SetDrawOption(static_cast<LONG>(option));
    HCANVAS work = CreateCanvas(m_iconWidth, m_iconHeight, nullptr);
    if (work == nullptr) return;
    (void)SetCanvasFilter(work, kAlphaFilter);
    ComposeIcon(work, m_iconImage, RECT{0, 0, m_iconWidth, m_iconHeight}, mask);
    m_texture = CanvasToTexture(work);
    // m_texture stays null on failure, so the next draw tries again.
    if (m_texture == nullptr) {
      (void)DeleteCanvas(work);
      return;
    }
    ++m_compositions;
  }
  // With a null canvas or destination the call still composes, which is enough for GetIconTexture.
  if (canvas != nullptr && destination != nullptr) (void)DrawTexture(canvas, destination, m_texture, kSmoothDraw);
}

void CItemIconPainterBase::ResetIcon() {
  m_iconPath.Empty();
  DropIcon();
}

RECT CItemIconPainterBase::MaskRect(const RECT& image) {
  // Centres a strip 48 wide: an image from 2 to 74 leaves (72 - 48) / 2 = 12 at each side, so the
  // mask runs from 14 to 62.
  const LONG narrow = (image.right - image.left - kMaskSide) / 2;
  return RECT{image.left + narrow, image.top, image.right - narrow, image.top + kMaskSide};
}

void CItemIconPainterBase::ComposeIcon(HCANVAS target, ILXImage* image, const RECT& r, BOOL mask) {
  if (image == nullptr) return;
  const LONG width = r.right - r.left;
  const LONG height = r.bottom - r.top;
  HCANVAS layer = CreateCanvas(width, height, target);
  if (layer == nullptr) return;
  (void)SetCanvasFilter(layer, kAlphaFilter);
  // The layer's own coordinates: r's top-left is its origin.
  const RECT whole{0, 0, width, height};
  // A 76 by 76 icon gets a 72 by 72 picture, with 2 pixels free at each side and 4 below; the
  // shadow uses the whole layer.
  const RECT inner{2, 0, width - 2, height - 4};
  (void)image->Draw(layer, &inner);
  if (mask) DrawMask(layer, inner);
  if (m_shadow) DrawShadow(layer, whole);
  HTEXTURE composed = CanvasToTexture(layer);
  if (composed == nullptr) {
    (void)DeleteCanvas(layer);
    return;
  }
  (void)DrawTexture(target, &r, composed, kSmoothDraw);
  (void)DeleteTexture(composed);
}

void CItemIconPainterBase::DrawMask(HCANVAS canvas, const RECT& image) {
  if (!m_maskImage) m_maskImage = LoadService(kMaskPicture);
  if (!m_maskImage) return;
  const RECT m = MaskRect(image);
  (void)m_maskImage->Draw(canvas, &m);
}

void CItemIconPainterBase::DrawShadow(HCANVAS canvas, const RECT& r) {
  if (!m_shadowImage) m_shadowImage = LoadService(kShadowPicture);
  if (!m_shadowImage) return;
  (void)m_shadowImage->Draw(canvas, &r);
}

void CItemIconPainterBase::DropIcon() {
  m_iconImage.Release();
  if (m_texture != nullptr) {
    (void)DeleteTexture(m_texture);
    // Null is what makes Draw compose again, and it stops a second delete.
    m_texture = nullptr;
  }
}

ATL::CComPtr<ILXImage> CItemIconPainterBase::LoadImage(LPCWSTR path) {
  ATL::CComPtr<ILXImage> image;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image))) ||
      !image) {
    LogWrite(u"file", __LINE__, u"func", 2, u"CItemIconPainter", u"no image object");
    return nullptr;
  }
  (void)image->LoadFromFile(path);
  // A failed file load is not reported: the object comes back either way.
  return image;
}

ATL::CComPtr<ILXImage> CItemIconPainterBase::LoadService(const char16_t* picture) {
  ATL::CComPtr<ILXImage> image;
  if (!Util::QueryPlatformService(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image)) ||
      !image) {
    image.Release();
    return nullptr;
  }
  (void)image->LoadFromFile(Util::GetResPrefix() + picture);
  return image;
}
