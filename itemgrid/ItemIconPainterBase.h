// CItemIconPainterBase: the painter every item kind shares. The item's
// image, the 48-pixel mask over it and a shadow over both are composed once
// into one texture, which every draw then paints; setting or resetting the
// icon path drops it.
//
// The image fills the composed picture less 2 pixels on the left and right
// and 4 at the bottom; the mask is 48 pixels wide centred on it (one pixel
// off when the difference is odd); the shadow covers the whole picture.
// Mask and shadow pictures are loaded once, on first use.
#pragma once

#include "atl/atlbase.h"
#include "itemgrid/IItemIconPainter.h"
#include "uikit/uikit.h"

class CItemIconPainterBase : public IItemIconPainter {
 public:
  // Below Util::GetResPrefix().
  static constexpr const char16_t* kMaskPicture = u"48_mask.png.lxt";
  static constexpr const char16_t* kShadowPicture = u"48_shadow.png";
  static constexpr const char16_t* kDefaultAppPicture = u"Controls\\Item\\app_default_icon.png";

  CItemIconPainterBase();
  virtual ~CItemIconPainterBase();
  CItemIconPainterBase(const CItemIconPainterBase&) = delete;
  CItemIconPainterBase& operator=(const CItemIconPainterBase&) = delete;

  void SetItem(IOrvixItem* cell) override;
  void SetItemId(UINT32 id) override;
  void SetIconWidth(int width) override;
  void SetIconHeight(int height) override;
  void SetIconPath(CZRStringW path) override;
  CZRStringW GetIconPath() override;
  bool GetIconTexture(HTEXTURE* texture) override;
  // Paints the composed picture, composing it first when there is none. The
  // derived painters prepare the image and then call this.
  void Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) override;
  void ResetIcon() override;

  // How many times a picture was composed.
  int CompositionCount() const { return m_compositions; }
  IOrvixItem* Cell() const { return m_cell; }
  UINT32 ItemId() const { return m_itemId; }

  // The mask's rectangle for the image's rectangle: 48 pixels wide centred
  // on it (half the difference, truncated toward zero, taken off each side),
  // 48 high from its top.
  static RECT MaskRect(const RECT& image);

 protected:
  // The image, the mask and the shadow into rectangle r of the target.
  void ComposeIcon(HCANVAS target, ILXImage* image, const RECT& r, BOOL mask);
  void DrawMask(HCANVAS canvas, const RECT& image);
  void DrawShadow(HCANVAS canvas, const RECT& r);
  // Drops the image and the composed texture.
  void DropIcon();
  // A new image object loaded from path, or null.
  static ATL::CComPtr<ILXImage> LoadImage(LPCWSTR path);

  IOrvixItem* m_cell = nullptr;
  UINT32 m_itemId = 0xFFFFFFFF;
  int m_iconHeight = 0;
  int m_iconWidth = 0;
  BOOL m_shadow = TRUE;
  CZRStringW m_iconPath;
  ATL::CComPtr<ILXImage> m_iconImage;
  ATL::CComPtr<ILXImage> m_maskImage;
  ATL::CComPtr<ILXImage> m_shadowImage;
  HTEXTURE m_texture = nullptr;

 private:
  static ATL::CComPtr<ILXImage> LoadService(const char16_t* picture);

  int m_compositions = 0;
};
