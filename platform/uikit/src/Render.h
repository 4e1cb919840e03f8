// The renderer: an element tree painted into a canvas, and the screen
// composed from the visible framework windows.
#pragma once

#include "ElementCore.h"
#include "pixmill/pixmill.h"
#include "uikit/LXObjects.h"

#include <string>
#include <string_view>
#include <vector>

namespace uikit {

// A PMF_ALPHA canvas of the window element's size with its tree painted, or
// of the part of it (window coordinates) when asked; the caller deletes it.
// Null when the element or the part has no size.
HCANVAS RenderWindowTree(ElementCore* root, const RECT* part = nullptr);

// The desktop colour, then every visible top-level framework window from
// the bottom of the z-order up; the caller deletes it.
HCANVAS ComposeScreenCanvas();
// The same for the screen's rows top .. top + rows only (cut at the bottom
// of the screen): a canvas of the screen's width; null for no rows.
HCANVAS ComposeScreenRows(int top, int rows);
// The same for a rectangle of the screen (cut at its edges): a canvas of
// that size; null when none of it is on the screen.
HCANVAS ComposeScreenArea(const RECT& area);
void SetDesktopColor(DWORD argb);
// The size of the text in the text element's font and format (one line
// unless it breaks words); 0 x 0 for no text.
SIZE MeasureText(ILXTextElement* text, const std::u16string& value);
// The same in a font (null: Tahoma 9 pt) and format; wrapped at wrapWidth
// when it is above 0 and the format breaks words.
SIZE MeasureTextIn(ILXFont* font, DWORD format, std::u16string_view value, LONG wrapWidth);
// The text in its colour (alpha 0 draws nothing), format and font into the
// rectangle of the canvas, as a text element paints itself.
void DrawTextInto(HCANVAS canvas, const RECT& rect, std::u16string_view value, DWORD argb, DWORD format,
                  ILXFont* font);
// The icon of an image fill, centred in the rectangle (nothing without one).
void DrawIconFillInto(HCANVAS canvas, const RECT& rect, ILXImageFill* fill);
// An image object into the rectangle, as an image element paints it.
void DrawImageInto(HCANVAS canvas, const RECT& rect, ILXImage* image, LONG drawMode);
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
