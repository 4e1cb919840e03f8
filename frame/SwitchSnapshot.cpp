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
constexpr DWORD kRenderFlags = 0x3001E;

// Paints the element and its children into the canvas through the
// framework's renderer, the element's top-left at the canvas's origin.
void PaintTree(HCANVAS canvas, ILXFrame* element, const RECT& rect) {
  ILXRender* renderer = nullptr;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender), reinterpret_cast<void**>(&renderer))) ||
      !renderer) {
    return;
  }
  (void)renderer->Attach(element);
  SetViewportOrg(canvas, -rect.left, -rect.top, nullptr);
  (void)renderer->Render(canvas, kRenderFlags);
  (void)renderer->Attach(nullptr);
  renderer->Release();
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
