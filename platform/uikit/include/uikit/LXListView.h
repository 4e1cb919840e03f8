// The framework's list view (class and interface {B3F779A2-...}): columns
// with a header, and a virtual count of rows whose cells (text, image,
// colour) it asks of its listener while it paints, or takes from texts set
// directly. It scrolls by rows (the wheel, ScrollToRow), keeps one selected
// row, and raises 1161 when the pointer comes over another cell and 1162 on
// a click, each with IZRData "nItem" (row, -1 outside the rows) and
// "nSubItem" (column).
//
// Layout of the element: the header (when not hidden) at the top, its
// height HeaderHeight; the rows below it, RowHeight each, from TopRow on;
// the vertical scroll bar at the right edge, ScrollBarWidth wide, while the
// rows do not fit.
#pragma once

#include "uikit/LXObjects.h"

// What a cell request asks for (LXListCell::mask).
inline constexpr DWORD LXLC_TEXT = 0x1;
inline constexpr DWORD LXLC_IMAGE = 0x2;
inline constexpr DWORD LXLC_COLOR = 0x4;

struct LXListCell {
  DWORD mask;
  LONG row;
  LONG column;
  // Out: a new BSTR the list frees; an ILXImage or ILXImageFill with a
  // reference the list releases; an ARGB colour (the item style's when not
  // given).
  BSTR text;
  IUnknown* image;
  DWORD color;
  // Out: which of the three the listener gave (LXLC_* bits).
  DWORD filled;
};

struct ILXListViewListener : IUnknown {
  // 0 when it filled the cell, 1 when not (the cell stays empty).
  STDMETHOD_(LONG, GetCellData)(ILXElement* list, LXListCell* cell) PURE;
  // The second list function; the framework never calls it.
  STDMETHOD_(LONG, OnListNotify)(ILXElement* list, LONG code) PURE;
};
PANDREL_INTERFACE_ID(ILXListViewListener, "6B1D5C42-8E0A-4F7B-A9D3-1C2E4F6A8B90")

inline constexpr DWORD LXE_LISTHOVER = 1161;
inline constexpr DWORD LXE_LISTCLICK = 1162;

struct ILXListView : ILXControl {
  // --- columns; index -1 (or past the end) appends.
  STDMETHOD(InsertColumn)(LONG index, LONG width, LPCWSTR title) PURE;
  STDMETHOD(GetColumnCount)(LONG* count) PURE;
  STDMETHOD(GetColumnWidth)(LONG column, LONG* width) PURE;
  STDMETHOD(GetColumnTitle)(LONG column, BSTR* title) PURE;
  // Flags kept for their callers (1 right-aligns the column's cells).
  STDMETHOD(SetColumnFlags)(LONG column, DWORD flags) PURE;
  STDMETHOD(GetColumnFlags)(LONG column, DWORD* flags) PURE;

  // --- the header
  STDMETHOD(SetHeaderHeight)(LONG height) PURE;
  STDMETHOD(GetHeaderHeight)(LONG* height) PURE;
  STDMETHOD(SetHeaderHidden)(BOOL hidden) PURE;
  STDMETHOD(GetHeaderHidden)(BOOL* hidden) PURE;
  // The titles' font, colour and format; null: Tahoma 9 pt, black, one line.
  STDMETHOD(SetHeaderTextStyle)(ILXTextObject* style) PURE;
  // Backgrounds stretched over the header, the hover one while the pointer
  // is over it; null clears.
  STDMETHOD(SetHeaderBackground)(ILXImage* normal, ILXImage* hover) PURE;
  STDMETHOD(SetHeaderSeparator)(ILXImage* separator) PURE;
  // The header's rectangle on the screen (empty when hidden).
  STDMETHOD(GetHeaderRect)(RECT* screen) PURE;

  // --- rows
  STDMETHOD(SetItemTextStyle)(ILXTextObject* style) PURE;
  // Referenced; null removes it.
  STDMETHOD(SetListener)(ILXListViewListener* listener) PURE;
  // Drops every row (selection, texts set) and shows count rows.
  STDMETHOD(SetItemCount)(LONG count) PURE;
  STDMETHOD(GetItemCount)(LONG* count) PURE;
  // A text that stands in place of asking the listener.
  STDMETHOD(SetItemText)(LONG row, LONG column, LPCWSTR text) PURE;
  // The cell's text: the one set, else the listener's (E_FAIL when none).
  STDMETHOD(GetItemText)(LONG row, LONG column, BSTR* text) PURE;
  STDMETHOD(SetRowHeight)(LONG height) PURE;
  STDMETHOD(GetRowHeight)(LONG* height) PURE;
  // The row under a screen point; -1 over the header, below the rows or
  // outside.
  STDMETHOD(HitTestRow)(POINT screen, LONG* row) PURE;
  STDMETHOD(RedrawItem)(LONG row) PURE;
  // -1: none.
  STDMETHOD(SetSelectedItem)(LONG row) PURE;
  STDMETHOD(GetSelectedItem)(LONG* row) PURE;
  STDMETHOD(SetSelectedBackground)(IUnknown* fill) PURE;

  // --- scrolling by rows
  STDMETHOD(ScrollToRow)(LONG row) PURE;
  STDMETHOD(GetTopRow)(LONG* row) PURE;
  // The named style of the bar (kept) and its width; a height of 0 leaves
  // it to the list.
  STDMETHOD(SetScrollBarStyle)(LPCWSTR style, LONG width, LONG height) PURE;
  STDMETHOD(GetScrollBarStyle)(BSTR* style, LONG* width) PURE;

  // --- settings the framework keeps for its callers: four numbers and a
  // style word.
  STDMETHOD(SetListSettings)(LONG first, LONG second, LONG third, LONG fourth) PURE;
  STDMETHOD(GetListSettings)(LONG* four) PURE;
  STDMETHOD(SetListStyle)(DWORD style) PURE;
  STDMETHOD(GetListStyle)(DWORD* style) PURE;
};
PANDREL_INTERFACE_ID(ILXListView, "B3F779A2-7C4E-4D21-9B65-3E8F1A2C5D70")

namespace uikit::clsid {
inline constexpr CLSID ListView = winapi::MakeGuid("{B3F779A2-7C4E-4D21-9B65-3E8F1A2C5D70}");
}  // namespace uikit::clsid
