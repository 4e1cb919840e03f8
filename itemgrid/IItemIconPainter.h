// IItemIconPainter: what composes and draws one cell's icon. Each item
// logic owns one painter, chosen by item kind (application, folder, local
// program); the cell reaches it only through its logic.
//
// A painter holds a plain pointer to its cell: the cell owns the logic, the
// logic owns the painter, and the cell destroys both before it goes.
//
// UI thread only.
#pragma once

#include "itemgrid/IOrvixItem.h"
#include "pixmill/pixmill.h"
#include "sharedkit/ZRString.h"

class IItemIconPainter {
 public:
  // The cell served (not referenced).
  virtual void SetItem(IOrvixItem* cell) = 0;
  virtual void SetItemId(UINT32 id) = 0;
  // The size of the composed picture (the cell's icon box).
  virtual void SetIconWidth(int width) = 0;
  virtual void SetIconHeight(int height) = 0;
  // A new picture: the composed one is dropped and made again at the next draw.
  virtual void SetIconPath(CZRStringW path) = 0;
  virtual CZRStringW GetIconPath() = 0;
  // The composed texture (null before the first draw); false for a null out.
  virtual bool GetIconTexture(HTEXTURE* texture) = 0;
  // Paints the icon into the destination rectangle. The mask flag counts
  // when the picture is composed; the framed flag is the local-program
  // painter's; the option is passed through.
  virtual void Draw(HCANVAS canvas, const RECT* destination, BOOL mask, BOOL framed, UINT32 option) = 0;
  // The path emptied and the composed picture dropped.
  virtual void ResetIcon() = 0;

 protected:
  // Not destroyed through this interface.
  ~IItemIconPainter() = default;
};
