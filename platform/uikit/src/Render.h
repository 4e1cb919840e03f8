// The renderer: an element tree painted into a canvas, and the screen
// composed from the visible framework windows.
#pragma once

#include "ElementCore.h"
#include "pixmill/pixmill.h"
#include "uikit/LXObjects.h"

#include <string>
#include <vector>

namespace uikit {

// A PMF_ALPHA canvas of the window element's size with its tree painted;
// the caller deletes it. Null when the element has no size.
HCANVAS RenderWindowTree(ElementCore* root);

// The desktop colour, then every visible top-level framework window from
// the bottom of the z-order up; the caller deletes it.
HCANVAS ComposeScreenCanvas();
void SetDesktopColor(DWORD argb);
// The size of the text in the text element's font and format (one line
// unless it breaks words); 0 x 0 for no text.
SIZE MeasureText(ILXTextElement* text, const std::u16string& value);
DWORD DesktopColor();

// One run of a rich text as it is drawn: its colour and its font (null: the
// framework's Tahoma 9 pt).
struct TextRun {
  std::u16string text;
  DWORD argb = 0xFF000000;
  ComPtr<ILXFont> font;
};
// The runs side by side on one line: their widths added, as high as the
// tallest ascent and descent among their fonts; 0 x 0 for no runs.
SIZE MeasureRuns(const std::vector<TextRun>& runs);

}  // namespace uikit
