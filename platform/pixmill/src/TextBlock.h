// One text laid out as DrawTextW lays it out: lines at the font's line
// pitch, aligned inside a rectangle, wrapped, cut and ellipsised by the
// format flags. Built and drawn under the text engine's lock.
#pragma once

#include "TextEngine.h"  // before pango: see there

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "winapi/types.h"

namespace pixmill::text {

struct Line {
  PangoLayoutLine* line;  // owned by the layout
  int x;                  // left edge, relative to the rectangle
  int logicalX;           // pango's own offset of the line's extents
  int width;
};

class TextBlock {
 public:
  // measureOnly: DT_CALCRECT (no line limit from the rectangle's height).
  // Null when the engine cannot lay text out.
  static std::unique_ptr<TextBlock> Build(Engine& engine, const LOGFONTW& font, std::u16string_view text, UINT format,
                                          int rectWidth, int rectHeight, bool measureOnly);
  // A single line at its natural width, without prefix or line-break rules
  // (TextOutW, GetTextExtentPoint32W).
  static std::unique_ptr<TextBlock> BuildRun(Engine& engine, const LOGFONTW& font, std::u16string_view text);
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  PangoLayout* Layout() const { return m_layout; }
  const std::vector<Line>& Lines() const { return m_lines; }
  int Width() const { return m_width; }
  int Height() const { return static_cast<int>(m_lines.size()) * m_lineHeight; }
  int LineHeight() const { return m_lineHeight; }
  int Ascent() const { return m_ascent; }
  // Offset of the first line from the rectangle's top (single-line
  // DT_VCENTER and DT_BOTTOM).
  int Top() const { return m_top; }

  // Where the lines stand, relative to the rectangle's top-left.
  RECT Bounds() const;

  // The lines with their top-left at (left, top) + each line's place; the
  // source colour of cr is used.
  void Show(cairo_t* cr, int left, int top) const;
  // The lines' background boxes (OPAQUE mode).
  void AddLineBoxes(cairo_t* cr, int left, int top) const;

 private:
  TextBlock() = default;

  PangoLayout* m_layout = nullptr;
  std::vector<Line> m_lines;
  int m_width = 0;
  int m_lineHeight = 0;
  int m_ascent = 0;
  int m_top = 0;
};

// Removes the '&' prefixes of a DrawTextW text: "&&" stays one '&', "&x"
// becomes "x" with its index in underlined (unless hide).
std::u16string StripPrefixes(std::u16string_view text, bool hide, std::vector<size_t>* underlined);

}  // namespace pixmill::text
