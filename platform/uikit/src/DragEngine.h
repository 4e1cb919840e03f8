// The framework's drag engine: a left press that moves past SM_CXDRAG or
// SM_CYDRAG asks the pressed element for something to drag (603), tells it
// the drag began (601), raises 701 to 704 on the elements under the cursor
// and ends with 602 to the source. Escape or a lost pointer cancels.
#pragma once

#include <string>
#include <vector>

#include "ElementCore.h"

namespace uikit::drag {

// The input layer's calls. Each On* answers whether the engine took the input.
void OnLeftDown(ElementCore* pressed, POINT point);
bool OnMove(POINT point, DWORD keys);
bool OnLeftUp(POINT point, DWORD keys);
bool OnKeyDown(UINT vk);
// The subtree leaves the input state: a drag whose source or dragged
// element is in it is cancelled.
void OnSubtreeGone(ElementCore* core);

bool IsDragging();
// The cursor a running drag shows, from the last answered effect.
std::u16string Cursor();
void Reset();

// Names of the drag cursors by DROPEFFECT.
std::u16string CursorForEffect(DWORD effect);

// The shared step of a framework drag and an OLE drag over framework
// windows: enter and leave along the path under the point, then 703 to the
// innermost element. words carries the data words (9 to 11). Answers the
// effect of the last answer.
struct HoverPath {
  std::vector<WeakElement> elements;  // window first
};
DWORD TrackPath(HoverPath& path, ElementCore* hit, POINT point, DWORD keys, const LXMessage& words);
DWORD DropOn(HoverPath& path, ElementCore* hit, POINT point, DWORD keys, const LXMessage& words);
void LeavePath(HoverPath& path, POINT point, DWORD keys, const LXMessage& words);

}  // namespace uikit::drag
