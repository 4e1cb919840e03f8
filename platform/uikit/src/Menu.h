// The popup menu and its items (LXMenu.h), and the list of open menus that
// input and the sim controls use.
#pragma once

#include <vector>

#include "Faces.h"
#include "uikit/LXMenu.h"
#include "uikit/LXUtil.h"

namespace uikit {

class PopupMenuElement;

class MenuItemElement final : public ControlFace<ILXMenuItem> {
 public:
  MenuItemElement() : ControlFace<ILXMenuItem>(clsid::MenuItem, ElementLevel::Control) {}
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP SetIcon(LPCWSTR path) override;
  STDMETHODIMP GetIcon(BSTR* path) override { return OutText(m_icon, path); }
  STDMETHODIMP SetSeparator(BOOL separator) override;
  STDMETHODIMP IsSeparator(BOOL* separator) override;
  STDMETHODIMP SetChecked(BOOL checked) override;
  STDMETHODIMP GetChecked(BOOL* checked) override;
  STDMETHODIMP SetSubMenu(ILXPopupMenu* menu) override;
  STDMETHODIMP GetSubMenu(ILXPopupMenu** menu) override { return OutInterface(m_subMenu.p, menu); }

  bool Separator() const { return m_separator; }
  bool Checked() const { return m_checked; }
  const std::u16string& Icon() const { return m_icon; }
  PopupMenuElement* SubMenu() const;
  // The menus' own look (MenuLook.h), unless a paint handler took over.
  void PaintSelf(void* canvas, const RECT& rect) override;

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                        LXWORD* result) override;

 private:
  std::u16string m_icon;
  bool m_separator = false;
  bool m_checked = false;
  ComPtr<ILXPopupMenu> m_subMenu;
};

class PopupMenuElement final : public PopupWinFace<ILXPopupMenu> {
 public:
  PopupMenuElement();
  HRESULT QueryFace(REFIID iid, void** out) override;

  STDMETHODIMP CreateItem(ILXMenuItem** item) override;
  STDMETHODIMP AppendItem(ILXMenuItem* item) override;
  STDMETHODIMP InsertItem(ILXMenuItem* item, LONG index) override;
  STDMETHODIMP RemoveItem(ILXMenuItem* item) override;
  STDMETHODIMP GetItemCount(LONG* count) override;
  STDMETHODIMP GetItemAt(LONG index, ILXMenuItem** item) override;
  STDMETHODIMP FindItem(LPCWSTR name, ILXMenuItem** item) override;
  STDMETHODIMP PopupAt(LONG x, LONG y, DWORD flags) override;
  STDMETHODIMP CloseMenu() override;
  STDMETHODIMP IsOpen(BOOL* open) override;
  STDMETHODIMP SetMenuFlag(LONG flag) override;
  STDMETHODIMP GetMenuFlag(LONG* flag) override;
  STDMETHODIMP SetMenuStyle(LONG style) override;
  STDMETHODIMP GetMenuStyle(LONG* style) override;

  bool Open() const { return m_open; }
  std::vector<MenuItemElement*> Items();
  // Shows the menu at (x, y) under an owner window (a submenu's owner is
  // its parent menu).
  // With flipX above 0 a menu that would pass the screen's right edge has
  // its right edge at flipX instead (a submenu goes to its parent's left).
  HRESULT OpenAt(LONG x, LONG y, HWND owner, LONG flipX = 0);
  void PaintSelf(void* canvas, const RECT& rect) override;
  // Closes it: hidden, out of the open list; event 546 when notify.
  void CloseQuietly();

 protected:
  void OnHiddenChanged() override;
  void OnTearDown() override;

 private:
  bool m_open = false;
  LONG m_flag = 0;
  LONG m_style = 0;
};

namespace menu {

// Item height, separator height and the smallest width of a menu.
inline constexpr LONG kItemHeight = 24;
inline constexpr LONG kSeparatorHeight = 7;
inline constexpr LONG kMinWidth = 140;

// Chooses an item as a click does: false for a disabled item or a separator.
bool Choose(MenuItemElement* item);
// The open menus, the first opened first.
std::vector<PopupMenuElement*> OpenMenus();
// A press at a framework window (null: at none) closes the menus and the
// self-hiding popups it does not land in.
void PressOutsideOf(ElementCore* root);
// Escape closes the last opened menu; true when a menu took the key.
bool HandleKey(UINT vk);
// Every open menu closes without events (sim::uikit::Reset).
void Reset();

}  // namespace menu

}  // namespace uikit
