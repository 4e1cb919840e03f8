// The rectangle and point helpers of user32, with its rules: a rectangle is
// empty when its right is not beyond its left or its bottom not beyond its
// top; the right and bottom edges are outside it.
#pragma once

#include "winapi/types.h"

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI CopyRect(LPRECT dst, const RECT* src);
BOOL WINAPI IsRectEmpty(const RECT* rect);
BOOL WINAPI EqualRect(const RECT* a, const RECT* b);
BOOL WINAPI PtInRect(const RECT* rect, POINT point);
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
// dst is the overlap; an empty overlap sets dst to (0, 0, 0, 0) and answers FALSE.
BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle holding both; an empty source is left out.
BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b);
