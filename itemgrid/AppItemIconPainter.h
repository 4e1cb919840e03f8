// CAppItemIconPainter: the icon of an application (and of a built-in one):
// its picture file, else the default application picture, under the mask
// and over the shadow.
#pragma once

#include "itemgrid/ItemIconPainterBase.h"

class CAppItemIconPainter : public CItemIconPainterBase {
 public:
  CAppItemIconPainter();
  ~CAppItemIconPainter() override;

  // A path that names no file (one that exists but is denied counts as
  // there) becomes the default picture first.
  void Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) override;
};
