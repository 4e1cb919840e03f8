// The objects behind pixmill's handles.
#pragma once

#include <memory>
#include <vector>

#include "DrawState.h"
#include "Objects.h"
#include "Surface.h"
#include "pixmill/pixmill.h"
#include "winapi_gdi/gdi.h"

namespace pixmill {

struct CanvasObject : Object {
  static constexpr Kind kKind = Kind::Canvas;
  CanvasObject() : Object(kKind) {}
  std::shared_ptr<Surface> surface;
  std::shared_ptr<DrawState> state = std::make_shared<DrawState>();
  DWORD filter = 0;
  uintptr_t dc = 0;  // its device context, made on the first GetCanvasHandle
};

struct TextureObject : Object {
  static constexpr Kind kKind = Kind::Texture;
  TextureObject() : Object(kKind) {}
  std::shared_ptr<Surface> surface;
  DWORD filter = 0;
  TEXTUREMODE mode{};
  int locks = 0;
  uintptr_t bitmap = 0;  // GetTextureHandle's bitmap
};

struct BitmapObject : Object {
  static constexpr Kind kKind = Kind::Bitmap;
  BitmapObject() : Object(kKind) {}
  std::shared_ptr<Surface> surface;  // null: the stock 1 x 1 bitmap
  bool ownedByTexture = false;       // DeleteObject leaves it to the texture
  bool dibSection = false;
};

struct FontObject : Object {
  static constexpr Kind kKind = Kind::Font;
  FontObject() : Object(kKind) {}
  LOGFONTW logFont{};
};

struct BrushObject : Object {
  static constexpr Kind kKind = Kind::Brush;
  BrushObject() : Object(kKind) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
};

struct PenObject : Object {
  static constexpr Kind kKind = Kind::Pen;
  PenObject() : Object(kKind) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

// What SaveDC keeps besides the mapping and the clip.
struct DcSelection {
  std::shared_ptr<FontObject> font;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BitmapObject> bitmap;  // memory device contexts
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
};

struct DcObject : Object {
  static constexpr Kind kKind = Kind::Dc;
  enum class Type { Canvas, Memory, Screen };
  explicit DcObject(Type t) : Object(kKind), type(t) {}
  const Type type;
  std::shared_ptr<DrawState> state = std::make_shared<DrawState>();
  uintptr_t canvas = 0;  // Type::Canvas
  DcSelection sel;
  struct Saved {
    DcSelection sel;
    DrawState::Saved draw;
  };
  std::vector<Saved> saved;

  // The pixels drawn on: the canvas's, or the selected bitmap's; null when
  // nothing is drawn.
  std::shared_ptr<Surface> surface;
};

// ---- helpers shared by the API files

std::shared_ptr<Object> StockObject(int index);
// The stock 1 x 1 bitmap of a new memory device context.
std::shared_ptr<BitmapObject> StockBitmap();
void InitSelection(DcSelection& sel, bool canvasDc);
// A brush handle, or a system colour index + 1 as window classes use it;
// null for neither.
std::shared_ptr<BrushObject> BrushOf(HBRUSH handle);

// The canvas's device context, made when missing.
std::shared_ptr<DcObject> CanvasDc(CanvasObject& canvas);
// Removes the canvas's device context from the table (the canvas is going).
void DropCanvasDc(CanvasObject& canvas);
// The texture's bitmap, made when missing.
std::shared_ptr<BitmapObject> TextureBitmap(TextureObject& texture);
void DropTextureBitmap(TextureObject& texture);

// A copy of the surface when it is the one being drawn on, else the surface.
std::shared_ptr<Surface> ReadableCopy(const std::shared_ptr<Surface>& source, const Surface* target);

inline bool KeepsAlpha(DWORD filter) { return (filter & PMF_ALPHA) != 0; }

}  // namespace pixmill
