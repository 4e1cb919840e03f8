#include "MenuLook.h"

#include <algorithm>

#include "Render.h"
#include "winapi_gdi/gdi.h"

namespace uikit::menulook {

namespace {

constexpr DWORD kSingleLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

void Fill(HCANVAS canvas, LONG left, LONG top, LONG right, LONG bottom, DWORD argb) {
  const RECT r{left, top, right, bottom};
  (void)FillSolidRect(canvas, &r, argb);
}

// A check mark of 2-pixel squares: a short stroke down to the right, then a
// long one up to the right, centred on (x, y).
void PaintCheck(HCANVAS canvas, LONG x, LONG y, DWORD argb) {
  for (LONG i = 0; i < 3; ++i) Fill(canvas, x - 5 + i, y - 1 + i, x - 3 + i, y + 1 + i, argb);
  for (LONG i = 0; i < 6; ++i) Fill(canvas, x - 2 + i, y + 1 - i, x + i, y + 3 - i, argb);
}

// A triangle pointing right, 4 pixels wide and 7 high, its tip at (x, y).
void PaintArrow(HCANVAS canvas, LONG x, LONG y, DWORD argb) {
  for (LONG i = 0; i < 4; ++i) Fill(canvas, x - 4 + i, y - 3 + i, x - 3 + i, y + 4 - i, argb);
}

}  // namespace

void PaintPanel(HCANVAS canvas, const RECT& rect) {
  (void)FillSolidRect(canvas, &rect, kPanelColor);
  (void)FrameSolidRect(canvas, &rect, kBorderColor, 1);
}

void PaintEntry(HCANVAS canvas, const RECT& rect, const Entry& entry) {
  const LONG middle = (rect.top + rect.bottom) / 2;
  if (entry.separator) {
    Fill(canvas, rect.left + 4, middle, rect.right - 4, middle + 1, kSeparatorColor);
    return;
  }
  if (entry.hover && entry.enabled) Fill(canvas, rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 1, kHoverColor);
  const DWORD text = entry.enabled ? kTextColor : kGreyTextColor;
  if (entry.checked) PaintCheck(canvas, rect.left + 13, middle, entry.enabled ? kMarkColor : kGreyTextColor);
  const size_t tab = entry.text.find(u'\t');
  const RECT label{rect.left + kTextLeft, rect.top, rect.right - kRightColumn, rect.bottom};
  DrawTextInto(canvas, label, entry.text.substr(0, tab), text, DT_LEFT | DT_END_ELLIPSIS | kSingleLine, nullptr);
  if (entry.submenu) {
    PaintArrow(canvas, rect.right - 10, middle, entry.enabled ? kMarkColor : kGreyTextColor);
  } else if (tab != std::u16string_view::npos) {
    DrawTextInto(canvas, label, entry.text.substr(tab + 1), text, DT_RIGHT | kSingleLine, nullptr);
  }
}

LONG EntryWidth(std::u16string_view text) {
  const size_t tab = text.find(u'\t');
  LONG width = kTextLeft + MeasureTextIn(nullptr, kSingleLine, text.substr(0, tab), 0).cx + kRightColumn;
  if (tab != std::u16string_view::npos) width += 16 + MeasureTextIn(nullptr, kSingleLine, text.substr(tab + 1), 0).cx;
  return width;
}

}  // namespace uikit::menulook
