// The popup menus' own look, shared by the framework's menus and the Win32
// menus that the screen composer draws: a white panel with a 1-pixel grey
// border, entries in the UI font with the text on the left and the
// accelerator (the text after a tab) or a submenu arrow on the right, a
// check mark in the left column, grey text for a disabled entry, a thin line
// for a separator. A menu whose owner paints it (an LXM_PAINT handler) keeps
// its own look.
#pragma once

#include <string_view>

#include "pixmill/pixmill.h"
#include "winapi/types.h"

namespace uikit::menulook {

inline constexpr DWORD kPanelColor = 0xFFFFFFFF;
inline constexpr DWORD kBorderColor = 0xFF8C8C8C;
inline constexpr DWORD kTextColor = 0xFF1A1A1A;
inline constexpr DWORD kGreyTextColor = 0xFFA0A0A0;
inline constexpr DWORD kSeparatorColor = 0xFFD4D4D4;
inline constexpr DWORD kHoverColor = 0xFFDCE8F7;
inline constexpr DWORD kMarkColor = 0xFF1A1A1A;  // check marks and arrows
// The left column holds the check mark; the text starts after it.
inline constexpr LONG kTextLeft = 28;
inline constexpr LONG kRightColumn = 24;

struct Entry {
  std::u16string_view text;  // with the accelerator after a tab
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  bool submenu = false;
  bool hover = false;
};

void PaintPanel(HCANVAS canvas, const RECT& rect);
void PaintEntry(HCANVAS canvas, const RECT& rect, const Entry& entry);
// The width an entry's text and accelerator need with both columns.
LONG EntryWidth(std::u16string_view text);

}  // namespace uikit::menulook
