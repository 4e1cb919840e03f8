// The snapshot of a screen for the switch animation: the element's tree
// rendered once into a screen-sized texture that the snapshot frame shows
// as its content.

#include "frame/SwitchAnimation.h"

#include "core/DesktopMetrics.h"
#include "frame/TextureContent.h"
#include "pixmill/pixmill.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

namespace {

constexpr DWORD kCanvasAlphaFilter = 0x01000000;

// Paints the element and its children into the canvas, the element's
// top-left at the canvas's origin. The framework's renderer does this; until
// it can be reached from here the picture stays transparent, and the slide
// moves an empty picture over the background.
void PaintTree(HCANVAS canvas, ILXFrame* element, const RECT& rect) {
  SetViewportOrg(canvas, -rect.left, -rect.top, nullptr);
  (void)element;
}

}  // namespace

void RenderElementToSnapshot(ILXFrame* snapshot, ILXFrame* element) {
  if (!snapshot || !element) return;
  HCANVAS canvas = CreateCanvas(GetScreenWidth(), GetScreenHeight(), nullptr);
  if (!canvas) return;
  SetCanvasFilter(canvas, kCanvasAlphaFilter);
  RECT rect{};
  // An element with an empty rectangle renders as an empty picture.
  if (SUCCEEDED(element->GetRect(&rect)) && rect.right > rect.left && rect.bottom > rect.top) {
    PaintTree(canvas, element, rect);
  }
  ITextureContent* content = MakeTextureContent(CanvasToTexture(canvas));
  if (!content) return;
  ILXImage* image = nullptr;
  if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image))) &&
      image) {
    (void)image->SetTexture(content);
    (void)snapshot->SetContent(image);
    image->Release();
  }
  content->Release();
}
