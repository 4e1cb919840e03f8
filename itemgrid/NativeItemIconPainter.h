// CNativeItemIconPainter: a local program's icon, the Windows shell's icon
// of its path (or of the special folder the path names) without a shadow:
// from the 48-pixel system image list, 40 pixels with a white frame when the
// cell asks for a framed icon, centred in a 48 x 48 picture; on systems
// without the list a 32-pixel icon over the default local-program picture.
// The framed flag of the first draw after the icon was (re)set counts.
#pragma once

#include "itemgrid/ItemIconPainterBase.h"

class CNativeItemIconPainter : public CItemIconPainterBase {
 public:
  static constexpr const char16_t* kDefaultPicture = u"Controls\\Item\\nativeapp_default_icon.png";
  static constexpr int kPictureSide = 48;

  CNativeItemIconPainter();
  ~CNativeItemIconPainter() override;

  // Builds the picture from the shell when there is none (nothing is drawn
  // while the shell gives no icon; the next paint tries again).
  void Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) override;

 private:
  bool CreateIconImage(ATL::CComPtr<ILXImage>& out);

  BOOL m_framed = FALSE;
};
