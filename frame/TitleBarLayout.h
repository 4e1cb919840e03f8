// Where the title bar goes: the band of 40 pixels right above the work area,
// from a left edge that centres the navigation container on the work area
// to the work area's right edge. When the navigation container and the
// right container would come closer than 60 pixels, the left edge moves
// left (past the work area's left edge if it must).
//
// Plain arithmetic, so that it is tested as a table; CTitleBarWin::Relayout
// (TitleBarLayout.cpp) applies it.
#pragma once

#include "winapi/types.h"

struct TitleBarPlacement {
  // The bar's left edge relative to the work area's left edge.
  LONG offset = 0;
  // The window, in screen coordinates.
  RECT bar{};
  // Each of the four bar-filling containers, in the bar's own coordinates.
  RECT container{};
};

inline constexpr LONG kTitleBarBarHeight = 40;
inline constexpr LONG kTitleBarMinGap = 60;

// workWidth is the work area's width as the desktop metrics answer it
// (right minus left).
TitleBarPlacement ComputeTitleBarPlacement(const RECT& workArea, LONG workWidth, LONG navigateWidth,
                                           LONG rightWidth);
