/*
 * Draws an application's icon by settling the path first, then loading the picture, then leaving
 * the painting to the base class.
 */
#include "itemgrid/AppItemIconPainter.h"

#include "core/ConfigString.h"
#include "itemgrid/IconPathCheck.h"

CAppItemIconPainter::CAppItemIconPainter() = default;

CAppItemIconPainter::~CAppItemIconPainter() = default;

void CAppItemIconPainter::Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 /*option*/) {
  const CZRStringW fallback = Util::GetResPrefix() + kDefaultAppPicture;
  if (NeedsDefaultPicture(m_iconPath, m_iconPath, fallback)) SetIconPath(fallback);
  // A held image is reused, so the file isn't read on each paint.
  if (!m_iconImage) m_iconImage = LoadImage(m_iconPath);
  CItemIconPainterBase::Draw(canvas, destination, mask, framed, 0);
}
