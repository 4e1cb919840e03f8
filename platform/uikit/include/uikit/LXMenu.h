// The popup menu service: a popup window of items, asked of the platform
// core (QueryPlatformService with class and interface {99191728-...}).
//
//   menu->Create(nullptr, 0);
//   menu->CreateItem(&item); item->SetName(u"open"); item->SetText(u"Open");
//   menu->AppendItem(item);
//   menu->PopupAt(x, y, 0);
//
// PopupAt returns at once; the menu stays open until an item is chosen (a
// click on it, or sim::uikit::ChooseMenuItem), a press lands outside it,
// Escape is pressed or CloseMenu is called. Choosing an enabled item that is
// no separator closes the menu, raises event 102 (LXE_MENUITEM) and then
// 0x1003 (LXE_CLICK) on the item, both with an IZRData argument holding
// "name" (the item's name) and "frame" (the menu), and last event 546
// (LXE_MENUCLOSED) on the menu. Events of the items bubble to the menu, so a
// listener on the menu hears every item. An item with a submenu opens the
// submenu beside it instead.
#pragma once

#include "uikit/LXWindow.h"

struct ILXPopupMenu;

struct ILXMenuItem : ILXControl {
  STDMETHOD(SetIcon)(LPCWSTR path) PURE;
  STDMETHOD(GetIcon)(BSTR* path) PURE;
  STDMETHOD(SetSeparator)(BOOL separator) PURE;
  STDMETHOD(IsSeparator)(BOOL* separator) PURE;
  STDMETHOD(SetChecked)(BOOL checked) PURE;
  STDMETHOD(GetChecked)(BOOL* checked) PURE;
  STDMETHOD(SetSubMenu)(ILXPopupMenu* menu) PURE;
  STDMETHOD(GetSubMenu)(ILXPopupMenu** menu) PURE;
};
PANDREL_INTERFACE_ID(ILXMenuItem, "5928D9B1-18F4-417B-B688-64058662E768")

struct ILXPopupMenu : ILXPopupWin {
  // A new item, not yet in the menu.
  STDMETHOD(CreateItem)(ILXMenuItem** item) PURE;
  STDMETHOD(AppendItem)(ILXMenuItem* item) PURE;
  STDMETHOD(InsertItem)(ILXMenuItem* item, LONG index) PURE;
  STDMETHOD(RemoveItem)(ILXMenuItem* item) PURE;
  STDMETHOD(GetItemCount)(LONG* count) PURE;
  STDMETHOD(GetItemAt)(LONG index, ILXMenuItem** item) PURE;
  // The first item of that name, submenus not searched; E_FAIL when none.
  STDMETHOD(FindItem)(LPCWSTR name, ILXMenuItem** item) PURE;
  // Shows the menu with its top-left corner at the screen point (moved
  // inside the screen when it would stand out), above every other window.
  STDMETHOD(PopupAt)(LONG x, LONG y, DWORD flags) PURE;
  // Closes it without a choice (event 546); S_FALSE when it is not open.
  STDMETHOD(CloseMenu)() PURE;
  STDMETHOD(IsOpen)(BOOL* open) PURE;
  // Two settings kept for callers (the flag set before popping up, the
  // style set before the items); the stand-in does not interpret them.
  STDMETHOD(SetMenuFlag)(LONG flag) PURE;
  STDMETHOD(GetMenuFlag)(LONG* flag) PURE;
  STDMETHOD(SetMenuStyle)(LONG style) PURE;
  STDMETHOD(GetMenuStyle)(LONG* style) PURE;
};
PANDREL_INTERFACE_ID(ILXPopupMenu, "99191728-BEDC-4D94-ADB2-B530E6CA691B")
