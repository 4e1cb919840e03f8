// The snapshot of a screen for the switch animation: the element's tree
// rendered once into a screen-sized texture that the snapshot frame shows.

#include "frame/SwitchAnimation.h"

#include "uikit/LXElement.h"

void RenderElementToSnapshot(ILXFrame* snapshot, ILXFrame* element) {
  if (!snapshot || !element) return;
  RECT rect{};
  if (FAILED(element->GetRect(&rect)) || rect.right <= rect.left || rect.bottom <= rect.top) return;
}
