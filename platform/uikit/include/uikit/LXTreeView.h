// The tree view over an item model, and what goes with it: model indexes and
// their helpers, the framework's variant values, the item-model service with
// its callback, the item delegate with its paint callback, the row renderer
// and the selection model.
//
//   <treeview name="treeview" rect="0,0,250,400"/>
//
// The view asks the model for rows only (column 0): the rows under the
// invalid index are the top level; an expanded row shows its children below
// it, one level deeper. A row's height is the size of its data role 13
// (kLXRoleSizeHint), 20 without one. The view scrolls by the wheel (message
// 114, kTreeWheelStep pixels a notch) and by its child "vertScrollBar", which
// stays at the right edge (its width and right margin its own) and hides
// while the rows fit.
//
// Painting: for every row in view the item delegate's paint callback gets
// the canvas, the row's index, the state flags (kLXItemStateHover while the
// pointer is over the row) and the row's rectangle on the canvas. Without a
// delegate nothing is drawn for the rows.
//
// Events (ILXEventSupporter, raised on the view): 1345 a row was expanded,
// 1344 a row was collapsed, each with an IZRData whose Int64 "ModelIndex" is
// the address of the row's LXModelIndex, valid while the event is handled
// (read it with LXModelIndexFromData). UI thread only.
#pragma once

#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"

struct IZRData;

namespace uikit::clsid {
inline constexpr CLSID TreeView = winapi::MakeGuid("{7B3E9D14-2A68-4F0C-91B5-E4C2A8D06F37}");
inline constexpr CLSID ItemModel = winapi::MakeGuid("{FE846FCD-EFB6-4ADF-9963-2BD43203871A}");
inline constexpr CLSID ItemDelegate = winapi::MakeGuid("{D04A145B-4212-4DD8-8326-800022780D0E}");
inline constexpr CLSID RowRenderer = winapi::MakeGuid("{FFAE37A0-6E78-4C25-841A-B7480A72768C}");
}  // namespace uikit::clsid

inline constexpr UINT LXE_TREE_COLLAPSED = 1344;
inline constexpr UINT LXE_TREE_EXPANDED = 1345;
inline constexpr LONG kLXRoleSizeHint = 13;
inline constexpr DWORD kLXItemStateHover = 0x2000;
inline constexpr LONG kTreeDefaultRowHeight = 20;
inline constexpr LONG kTreeWheelStep = 44;

// A model index: a row, a column and the model's item pointer. The invalid
// index is (-1, -1, null).
struct LXModelIndex {
  LONG row = -1;
  LONG column = -1;
  void* item = nullptr;
};

// The model-index helpers.
inline bool ModelIndexIsValid(const LXModelIndex& index) { return index.row >= 0 && index.column >= 0; }
inline void* ModelIndexInternalPointer(const LXModelIndex& index) { return index.item; }
inline LONG ModelIndexColumn(const LXModelIndex& index) { return index.column; }
inline LONG ModelIndexRow(const LXModelIndex& index) { return index.row; }
// The index named by an event's "ModelIndex"; false when there is none.
bool LXModelIndexFromData(IZRData* data, LXModelIndex* index);

// The framework's variant value: a payload pointer, a word left 0, the type
// word and a word left 0. Type bit 31: empty; bit 30: the payload is shared,
// with its reference count in the payload's second word. Types: 10 a data
// array, 21 a size.
inline constexpr DWORD kLXVariantEmpty = 0x80000000u;
inline constexpr DWORD kLXVariantShared = 0x40000000u;
inline constexpr DWORD kLXVariantArray = 10;
inline constexpr DWORD kLXVariantSize = 21;
struct LXVariant {
  void* payload = nullptr;
  DWORD reserved1 = 0;
  DWORD type = kLXVariantEmpty;
  DWORD reserved2 = 0;
};
DWORD LXVariantType(const LXVariant& value);
// Stores a size (type 21, shared); the previous value is cleared.
void LXVariantSetSize(LXVariant* value, SIZE size);
bool LXVariantGetSize(const LXVariant& value, SIZE* size);
// Stores a copy of the bytes (type 10, shared).
void LXVariantSetArray(LXVariant* value, const void* bytes, size_t size);
bool LXVariantGetArray(const LXVariant& value, const void** bytes, size_t* size);
// A shared payload gains a reference; the target is cleared first.
void LXVariantCopy(LXVariant* target, const LXVariant& source);
// Drops the payload's reference (frees it at 0) and empties the value.
void LXVariantClear(LXVariant* value);

// The model's seven callbacks, answered by the user of the service. Each
// answers an HRESULT; the service passes E_FAIL on for a null argument.
struct ILXItemModelCallback : IUnknown {
  STDMETHOD(Index)(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index) PURE;
  STDMETHOD(Data)(const LXModelIndex* index, LONG role, LXVariant* value) PURE;
  STDMETHOD(Flags)(const LXModelIndex* index, DWORD* flags) PURE;
  STDMETHOD(RowCount)(const LXModelIndex* parent, LONG* count) PURE;
  STDMETHOD(ColumnCount)(const LXModelIndex* parent, LONG* count) PURE;
  STDMETHOD(Parent)(const LXModelIndex* index, LXModelIndex* parent) PURE;
  STDMETHOD(HasChildren)(const LXModelIndex* index, BOOL* has) PURE;
};
PANDREL_INTERFACE_ID(ILXItemModelCallback, "5C3F7D20-8B14-4C6A-A0D2-91E4B7F31A60")

// The item-model service (class FE846FCD): the view's side of a model whose
// answers come from its callback. Without a callback the model has no rows.
struct ILXItemModel : ILXElement {
  STDMETHOD(SetModelCallback)(ILXItemModelCallback* callback) PURE;
  STDMETHOD(CreateIndex)(LONG row, LONG column, void* item, LXModelIndex* index) PURE;
  STDMETHOD(Index)(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index) PURE;
  STDMETHOD(Data)(const LXModelIndex* index, LONG role, LXVariant* value) PURE;
  STDMETHOD(Flags)(const LXModelIndex* index, DWORD* flags) PURE;
  STDMETHOD(RowCount)(const LXModelIndex* parent, LONG* count) PURE;
  STDMETHOD(ColumnCount)(const LXModelIndex* parent, LONG* count) PURE;
  STDMETHOD(Parent)(const LXModelIndex* index, LXModelIndex* parent) PURE;
  STDMETHOD(HasChildren)(const LXModelIndex* index, BOOL* has) PURE;
};
PANDREL_INTERFACE_ID(ILXItemModel, "FE846FCD-EFB6-4ADF-9963-2BD43203871A")

// Paints one row: canvas, the row's index, state flags, row rectangle.
struct ILXCustomStyleCallback : IUnknown {
  STDMETHOD(PaintItem)(HCANVAS canvas, const LXModelIndex* index, DWORD state, const RECT* rect) PURE;
};
PANDREL_INTERFACE_ID(ILXCustomStyleCallback, "9E1A4B3C-6D25-4F07-8C19-2B7D5E0A4F81")

struct ILXTreeView;

// The item delegate service (class D04A145B): paints the rows of the view it
// is attached to through its paint callback.
struct ILXItemDelegate : ILXElement {
  STDMETHOD(AttachView)(ILXTreeView* view) PURE;
  STDMETHOD(SetPaintCallback)(ILXCustomStyleCallback* callback) PURE;
  STDMETHOD(PaintItem)(HCANVAS canvas, const LXModelIndex* index, DWORD state, const RECT* rect) PURE;
};
PANDREL_INTERFACE_ID(ILXItemDelegate, "D04A145B-4212-4DD8-8326-800022780D0E")

// The row renderer service (class FFAE37A0): draws an element that has no
// parent (a row's element) and its subtree into a rectangle of a canvas;
// the element takes the rectangle's size.
struct ILXRowRenderer : ILXElement {
  STDMETHOD(AttachView)(ILXTreeView* view) PURE;
  STDMETHOD(DrawElement)(HCANVAS canvas, ILXElement* element, const RECT* rect) PURE;
};
PANDREL_INTERFACE_ID(ILXRowRenderer, "FFAE37A0-6E78-4C25-841A-B7480A72768C")

// Told when the current row changes (a press on a row makes it current).
struct ILXItemSelectionModelCallback : IUnknown {
  STDMETHOD(OnCurrentChanged)(const LXModelIndex* current, const LXModelIndex* previous) PURE;
};
PANDREL_INTERFACE_ID(ILXItemSelectionModelCallback, "3A8D2F61-7E04-4B9C-B5A3-C0F1E2D49B17")

struct ILXItemSelectionModel : IUnknown {
  STDMETHOD(AddCallback)(ILXItemSelectionModelCallback* callback) PURE;
  STDMETHOD(RemoveCallback)(ILXItemSelectionModelCallback* callback) PURE;
  STDMETHOD(GetCurrent)(LXModelIndex* index) PURE;
};
PANDREL_INTERFACE_ID(ILXItemSelectionModel, "6F42C8B1-0D3E-4A57-9E26-B8A1D7C3E054")

struct ILXTreeView : ILXControl {
  // Null detaches: the view shows no rows and forgets which were expanded.
  STDMETHOD(SetModel)(ILXItemModel* model) PURE;
  STDMETHOD(GetModel)(ILXItemModel** model) PURE;
  STDMETHOD(SetItemDelegate)(ILXItemDelegate* delegate) PURE;
  STDMETHOD(SetRowRenderer)(ILXRowRenderer* renderer) PURE;
  STDMETHOD(GetRowRenderer)(ILXRowRenderer** renderer) PURE;
  // Raise 1345 / 1344 when the state changes (S_FALSE when it did not).
  STDMETHOD(Expand)(const LXModelIndex* index) PURE;
  STDMETHOD(Collapse)(const LXModelIndex* index) PURE;
  // E_FAIL for an invalid index or without a model.
  STDMETHOD(IsExpanded)(const LXModelIndex* index, BOOL* expanded) PURE;
  // The row under a point in the view's client coordinates: S_OK with its
  // index, S_FALSE with the invalid index below the last row, E_FAIL
  // outside the view or without a model.
  STDMETHOD(HitTestIndex)(POINT clientPoint, LXModelIndex* index) PURE;
  // The row's rectangle in the view's client coordinates (scrolled);
  // E_FAIL when the row is not shown.
  STDMETHOD(GetIndexRect)(const LXModelIndex* index, RECT* rect) PURE;
  STDMETHOD(GetSelectionModel)(ILXItemSelectionModel** selection) PURE;
  STDMETHOD(GetScrollOffset)(LONG* offset) PURE;
  STDMETHOD(ScrollTo)(LONG offset) PURE;
  // The height of every shown row.
  STDMETHOD(GetContentHeight)(LONG* height) PURE;
};
PANDREL_INTERFACE_ID(ILXTreeView, "7B3E9D14-2A68-4F0C-91B5-E4C2A8D06F37")
