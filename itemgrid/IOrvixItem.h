// IOrvixItem: the interface of an icon cell (COrvixItem). Item managers,
// list strategies, selection sets, painters, the drag manager and the update
// manager reach cells through it before and apart from the implementation.
//
// Every operation returns an HRESULT; a getter writes its value through the
// pointer (a BSTR out is the caller's to free). UI thread only.
//
// Names other parts of the desktop use for the same operations are listed in
// docs/itemgrid.md; this declaration is the one name of each.
#pragma once

#include "pixmill/pixmill.h"
#include "uikit/LXElement.h"

struct IZRData;

struct IOrvixItem : ILXControl {
  // The item id; put_Id also files the cell with the item update manager.
  STDMETHOD(get_Id)(UINT32* id) PURE;
  STDMETHOD(put_Id)(UINT32 id) PURE;
  // The item kind (ItemType); setting it chooses the cell's item logic.
  STDMETHOD(get_Type)(UINT32* type) PURE;
  STDMETHOD(put_Type)(UINT32 type) PURE;
  // The icon picture's path, handed to the item logic's painter.
  STDMETHOD(get_IconPath)(BSTR* path) PURE;
  STDMETHOD(put_IconPath)(BSTR path) PURE;
  STDMETHOD(get_IconSize)(SIZE* size) PURE;
  STDMETHOD(put_IconSize)(LONG cx, LONG cy) PURE;
  STDMETHOD(get_MaskIcon)(UINT32* mask) PURE;
  STDMETHOD(put_MaskIcon)(UINT32 mask) PURE;
  STDMETHOD(get_FramedIcon)(UINT32* framed) PURE;
  STDMETHOD(put_FramedIcon)(UINT32 framed) PURE;
  STDMETHOD(get_Caption)(BSTR* caption) PURE;
  STDMETHOD(put_Caption)(BSTR caption) PURE;
  STDMETHOD(get_PlaceMode)(UINT32* mode) PURE;
  STDMETHOD(put_PlaceMode)(UINT32 mode) PURE;
  STDMETHOD(get_CaptionHidden)(UINT32* hidden) PURE;
  STDMETHOD(put_CaptionHidden)(UINT32 hidden) PURE;
  STDMETHOD(get_IconDrawOption)(UINT32* option) PURE;
  STDMETHOD(put_IconDrawOption)(UINT32 option) PURE;
  // The name of the cursor over the cell ("hand", "arrow").
  STDMETHOD(get_HoverCursor)(BSTR* cursor) PURE;
  STDMETHOD(put_HoverCursor)(BSTR cursor) PURE;
  STDMETHOD(get_Selected)(UINT32* selected) PURE;
  STDMETHOD(put_Selected)(UINT32 selected) PURE;
  STDMETHOD(get_ProgressVisible)(UINT32* visible) PURE;
  STDMETHOD(put_ProgressVisible)(UINT32 visible) PURE;
  STDMETHOD(get_Progress)(UINT32* progress) PURE;
  STDMETHOD(put_Progress)(UINT32 progress) PURE;
  STDMETHOD(get_Highlight)(UINT32* highlight) PURE;
  STDMETHOD(put_Highlight)(UINT32 highlight) PURE;
  STDMETHOD(get_Cut)(UINT32* cut) PURE;
  STDMETHOD(put_Cut)(UINT32 cut) PURE;
  STDMETHOD(get_Dimmed)(UINT32* dimmed) PURE;
  STDMETHOD(put_Dimmed)(UINT32 dimmed) PURE;
  STDMETHOD(get_SingleLineCaption)(UINT32* single) PURE;
  STDMETHOD(put_SingleLineCaption)(UINT32 single) PURE;
  STDMETHOD(get_TooltipEnabled)(UINT32* enabled) PURE;
  STDMETHOD(put_TooltipEnabled)(UINT32 enabled) PURE;
  STDMETHOD(get_StatusTip)(BSTR* tip) PURE;
  STDMETHOD(put_StatusTip)(BSTR tip) PURE;
  STDMETHOD(get_OverrideTip)(BSTR* tip) PURE;
  STDMETHOD(put_OverrideTip)(BSTR tip) PURE;
  STDMETHOD(get_CaptionTip)(BSTR* tip) PURE;
  STDMETHOD(put_CaptionTip)(BSTR tip) PURE;
  // The badge: kind and its data (a count, a grade).
  STDMETHOD(SetNotify)(UINT32 kind, IZRData* data) PURE;
  STDMETHOD(AnimateMove)(INT32 fromX, INT32 fromY, INT32 toX, INT32 toY) PURE;
  STDMETHOD(StopMoveAnimation)() PURE;
  STDMETHOD(GetIconTexture)(HTEXTURE* texture) PURE;
  STDMETHOD(GetIconRect)(RECT* rect) PURE;
  STDMETHOD(GetTextRect)(RECT* rect) PURE;
  STDMETHOD(DrawDragImage)(HCANVAS canvas, UINT32 multi, POINT* offset) PURE;
  STDMETHOD(ResetCaption)() PURE;
};
PANDREL_INTERFACE_ID(IOrvixItem, "331C841A-B92F-482E-B604-02F0A7030062")

// The cell's class id is its interface id: the platform core creates a new
// cell when asked for this service.
inline constexpr CLSID CLSID_OrvixItem = __uuidof(IOrvixItem);
