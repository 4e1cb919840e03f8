// The scroll view: a control that shows one content child through its own
// rectangle and moves it by a scroll offset, with a vertical scroll bar.
//
//   <scrollview name="scroll" rect="0,0,640,480">
//     <element clsid="{...}" name="list" rect="0,0,640,2000"/>
//   </scrollview>
//
// The content is the view's first child that is not its scroll bar. The view
// gives the content its own width (the content keeps its height, which is
// what there is to scroll) and places it at (-x, -y) of the scroll offset;
// the offset stays within the content: 0 .. content height - view height
// (0 when the content fits). A change of the content's size (message 1101
// from the content) or of the view's keeps the offset within.
//
// After each scroll that moves the content, the content is told it will be
// repainted: message 901 is delivered to the content alone, with the content
// as sender, word 4 null (no canvas yet) and word 5 a const RECT* of its
// rectangle in the view. Lazy contents create what came into view there.
//
// The wheel (message 114 that reaches the view) scrolls by the wheel step
// per notch (WHEEL_DELTA), toward the start for a positive delta.
//
// The vertical scroll bar is a child of the view that stays on top of the
// content at the view's right edge (kScrollBarWidth pixels, over the
// content); it is hidden while the content fits. A press on the bar, and a
// move with the button held, scrolls so that the thumb's middle follows the
// pointer. UI thread only.
#pragma once

#include "uikit/LXElement.h"

inline constexpr LONG kScrollBarWidth = 8;
// Pixels scrolled per wheel notch unless the view is given another step.
inline constexpr LONG kScrollWheelStep = 48;

struct ILXScrollBar : ILXControl {
  // The position: pixels of the content scrolled out at the top.
  STDMETHOD(GetScrollPos)(LONG* pos) PURE;
  // Scrolls the view to that position (clamped).
  STDMETHOD(SetScrollPos)(LONG pos) PURE;
  // The largest position (0 while the content fits) and the visible height.
  STDMETHOD(GetScrollRange)(LONG* maxPos) PURE;
  STDMETHOD(GetPageSize)(LONG* page) PURE;
};
PANDREL_INTERFACE_ID(ILXScrollBar, "5E0B7D4A-2C61-4F3B-9E84-6A1D0C7F3B25")

struct ILXScrollView : ILXControl {
  // Makes element the content: it becomes the view's first child (the
  // previous content, when there is one, stays a child behind it).
  STDMETHOD(SetScrollContent)(ILXElement* element) PURE;
  STDMETHOD(GetScrollContent)(ILXElement** element) PURE;
  // Moves the view over the content: a negative dy toward the end (the
  // content goes up), a positive one toward the start; each axis clamped.
  // S_FALSE when nothing moved.
  STDMETHOD(ScrollBy)(LONG dx, LONG dy) PURE;
  // The offset of the view's top-left corner in the content (clamped).
  STDMETHOD(ScrollTo)(LONG x, LONG y) PURE;
  STDMETHOD(GetScrollOffset)(POINT* offset) PURE;
  STDMETHOD(GetVScrollBar)(ILXScrollBar** bar) PURE;
  // Pixels per wheel notch; 0 or less turns the wheel off.
  STDMETHOD(SetWheelStep)(LONG pixels) PURE;
};
PANDREL_INTERFACE_ID(ILXScrollView, "CB4897C9-C0C8-415D-8ECC-901BA31B870F")
