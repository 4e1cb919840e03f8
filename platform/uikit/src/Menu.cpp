#include "Menu.h"

#include <algorithm>

#include "Log.h"
#include "MenuLook.h"
#include "Window.h"
#include "sharedkit/ZRData.h"
#include "winapi/dispatch.h"
#include "winapi/rect.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

namespace uikit {

namespace {

std::vector<WeakElement>& OpenList() {
  static std::vector<WeakElement> list;
  return list;
}

void RaiseClosed(PopupMenuElement* menu) {
  ComPtr<ILXElement> keep(menu->PublicFace());
  menu->RaiseEvent(LXE_MENUCLOSED, nullptr);
}

// Is ancestor an owner (or the owner of an owner ...) of hwnd?
bool OwnsWindow(HWND ancestor, HWND hwnd) {
  for (HWND h = GetWindow(hwnd, GW_OWNER); h != nullptr; h = GetWindow(h, GW_OWNER)) {
    if (h == ancestor) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

HRESULT MenuItemElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXMenuItem>(this, iid, out)) return S_OK;
  return ControlFace<ILXMenuItem>::QueryFace(iid, out);
}

STDMETHODIMP MenuItemElement::SetIcon(LPCWSTR path) {
  m_icon = TextOf(path);
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP MenuItemElement::SetSeparator(BOOL separator) {
  m_separator = separator != FALSE;
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP MenuItemElement::IsSeparator(BOOL* separator) {
  return OutValue(m_separator ? TRUE : FALSE, separator);
}

STDMETHODIMP MenuItemElement::SetChecked(BOOL checked) {
  m_checked = checked != FALSE;
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP MenuItemElement::GetChecked(BOOL* checked) { return OutValue(m_checked ? TRUE : FALSE, checked); }

STDMETHODIMP MenuItemElement::SetSubMenu(ILXPopupMenu* menu) {
  if (menu != nullptr && dynamic_cast<PopupMenuElement*>(ElementCore::FromElement(menu)) == nullptr) {
    return E_INVALIDARG;
  }
  m_subMenu = menu;
  return S_OK;
}

PopupMenuElement* MenuItemElement::SubMenu() const {
  return m_subMenu ? dynamic_cast<PopupMenuElement*>(ElementCore::FromElement(m_subMenu)) : nullptr;
}

void MenuItemElement::PaintSelf(void* canvas, const RECT& rect) {
  menulook::Entry entry;
  entry.text = Text();
  entry.separator = m_separator;
  entry.enabled = IsEnabled();
  entry.checked = m_checked;
  entry.submenu = SubMenu() != nullptr;
  entry.hover = (ControlState() & LXSTATE_HOVER) != 0;
  menulook::PaintEntry(static_cast<HCANVAS>(canvas), rect, entry);
}

void MenuItemElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL*, LXWORD*) {
  if (sender == Self().PublicFace() && message.Id() == LXM_CLICK) (void)menu::Choose(this);
}

// ---------------------------------------------------------------------------
// Menu

PopupMenuElement::PopupMenuElement() : PopupWinFace<ILXPopupMenu>(clsid::PopupMenu) {
  m_window->SetAutoHide(true);
  (void)m_window->ModifyStyle(true, 0, WS_EX_TOPMOST | WS_EX_NOACTIVATE, 0);
  Self().SetStackMode(2, 0);
}

HRESULT PopupMenuElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXPopupMenu>(this, iid, out)) return S_OK;
  return PopupWinFace<ILXPopupMenu>::QueryFace(iid, out);
}

STDMETHODIMP PopupMenuElement::CreateItem(ILXMenuItem** item) {
  if (item == nullptr) return E_POINTER;
  *item = new MenuItemElement();
  return S_OK;
}

STDMETHODIMP PopupMenuElement::AppendItem(ILXMenuItem* item) {
  if (item == nullptr) return E_INVALIDARG;
  return Self().InsertChild(item, -1);
}

STDMETHODIMP PopupMenuElement::InsertItem(ILXMenuItem* item, LONG index) {
  if (item == nullptr) return E_INVALIDARG;
  return Self().InsertChild(item, index < 0 ? 0 : index);
}

STDMETHODIMP PopupMenuElement::RemoveItem(ILXMenuItem* item) {
  ElementCore* core = ElementCore::FromElement(item);
  if (core == nullptr) return E_INVALIDARG;
  return Self().RemoveChild(core);
}

std::vector<MenuItemElement*> PopupMenuElement::Items() {
  std::vector<MenuItemElement*> items;
  for (size_t i = 0; i < Self().ChildCount(); ++i) {
    if (auto* item = dynamic_cast<MenuItemElement*>(Self().ChildAt(i))) items.push_back(item);
  }
  return items;
}

STDMETHODIMP PopupMenuElement::GetItemCount(LONG* count) {
  return OutValue(static_cast<LONG>(Items().size()), count);
}

STDMETHODIMP PopupMenuElement::GetItemAt(LONG index, ILXMenuItem** item) {
  if (item == nullptr) return E_POINTER;
  *item = nullptr;
  const auto items = Items();
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return E_INVALIDARG;
  return OutInterfaceQuery(items[index]->PublicFace(), item);
}

STDMETHODIMP PopupMenuElement::FindItem(LPCWSTR name, ILXMenuItem** item) {
  if (item == nullptr) return E_POINTER;
  *item = nullptr;
  if (name == nullptr) return E_INVALIDARG;
  for (MenuItemElement* candidate : Items()) {
    if (candidate->Name() == name) return OutInterfaceQuery(candidate->PublicFace(), item);
  }
  return E_FAIL;
}

STDMETHODIMP PopupMenuElement::PopupAt(LONG x, LONG y, DWORD) {
  // A new menu closes the others (its own submenus open through OpenAt).
  for (PopupMenuElement* open : menu::OpenMenus()) {
    if (open == this) continue;
    ComPtr<ILXElement> keepOpen(open->PublicFace());
    open->CloseQuietly();
    RaiseClosed(open);
  }
  return OpenAt(x, y, nullptr);
}

HRESULT PopupMenuElement::OpenAt(LONG x, LONG y, HWND owner, LONG flipX) {
  ComPtr<ILXElement> keep(Self().PublicFace());
  LONG width = menu::kMinWidth;
  for (MenuItemElement* item : Items()) {
    if (!item->Separator()) width = std::max<LONG>(width, menulook::EntryWidth(item->Text()));
  }
  LONG height = 0;
  Self().SuspendLayout();
  for (MenuItemElement* item : Items()) {
    const LONG h = item->Separator() ? menu::kSeparatorHeight : menu::kItemHeight;
    item->SetRect(RECT{0, height, width, height + h});
    if (!item->IsHidden()) height += h;
  }
  // Kept on the screen and off the taskbar: a menu that would run past the
  // bottom of the work area opens upward from the point (from the work
  // area's bottom for a point below it, on the taskbar); a submenu moves up.
  const RECT screen = winapi::internal::DesktopRect();
  RECT work = screen;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || IsRectEmpty(&work)) work = screen;
  if (x + width > screen.right && flipX > 0) x = flipX - width;
  if (x + width > screen.right) x = std::max<LONG>(screen.left, screen.right - width);
  if (y + height > work.bottom) y = (flipX > 0 ? work.bottom : std::min<LONG>(y, work.bottom)) - height;
  if (x < screen.left) x = screen.left;
  if (y < screen.top) y = screen.top;
  if (owner != nullptr) m_window->SetOwnerWindow(owner);
  Self().SetRect(RECT{x, y, x + width, y + height});
  Self().ResumeLayout();
  if (Self().WindowHandle() == nullptr) return E_FAIL;
  m_window->SetTopMost(true);
  if (!m_open) {
    m_open = true;
    OpenList().push_back(Self().Weak());
  }
  Self().ShowCommand(SW_SHOWNA);
  return S_OK;
}

void PopupMenuElement::CloseQuietly() {
  if (!m_open) return;
  m_open = false;
  auto& list = OpenList();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const WeakElement& w) { return !w || w.Get() == this; }),
             list.end());
  // Its submenus go with it.
  for (MenuItemElement* item : Items()) {
    if (PopupMenuElement* sub = item->SubMenu()) sub->CloseQuietly();
  }
  Self().ShowCommand(SW_HIDE);
}

STDMETHODIMP PopupMenuElement::CloseMenu() {
  if (!m_open) return S_FALSE;
  CloseQuietly();
  RaiseClosed(this);
  return S_OK;
}

void PopupMenuElement::PaintSelf(void* canvas, const RECT& rect) {
  menulook::PaintPanel(static_cast<HCANVAS>(canvas), rect);
}

STDMETHODIMP PopupMenuElement::IsOpen(BOOL* open) { return OutValue(m_open ? TRUE : FALSE, open); }

STDMETHODIMP PopupMenuElement::SetMenuFlag(LONG flag) {
  m_flag = flag;
  return S_OK;
}

STDMETHODIMP PopupMenuElement::GetMenuFlag(LONG* flag) { return OutValue(m_flag, flag); }

STDMETHODIMP PopupMenuElement::SetMenuStyle(LONG style) {
  m_style = style;
  return S_OK;
}

STDMETHODIMP PopupMenuElement::GetMenuStyle(LONG* style) { return OutValue(m_style, style); }

void PopupMenuElement::OnHiddenChanged() {
  // Hidden by someone else (a press outside it): that closes it.
  if (m_open && Self().IsHidden()) {
    CloseQuietly();
    RaiseClosed(this);
  }
}

void PopupMenuElement::OnTearDown() {
  m_open = false;
  auto& list = OpenList();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const WeakElement& w) { return !w || w.Get() == this; }),
             list.end());
}

// ---------------------------------------------------------------------------

namespace menu {

std::vector<PopupMenuElement*> OpenMenus() {
  std::vector<PopupMenuElement*> menus;
  for (const auto& w : OpenList()) {
    if (auto* m = dynamic_cast<PopupMenuElement*>(w.Get())) menus.push_back(m);
  }
  return menus;
}

bool Choose(MenuItemElement* item) {
  if (item == nullptr || item->Separator() || !item->IsEnabled() || item->IsDestroyed()) {
    return false;
  }
  auto* owner = dynamic_cast<PopupMenuElement*>(item->Parent());
  ComPtr<ILXElement> keepItem(item->PublicFace());
  ComPtr<ILXElement> keepMenu(owner ? owner->PublicFace() : nullptr);
  if (PopupMenuElement* sub = item->SubMenu()) {
    const RECT r = item->ScreenRect();
    const RECT ownerRect = owner ? owner->ScreenRect() : r;
    return SUCCEEDED(sub->OpenAt(ownerRect.right, r.top, owner ? owner->WindowHandle() : nullptr, ownerRect.left));
  }
  // Every open menu closes before the item's events, so that a handler may
  // open another menu; 546 follows the events.
  std::vector<ComPtr<ILXElement>> closed;
  std::vector<PopupMenuElement*> menus = OpenMenus();
  for (PopupMenuElement* m : menus) closed.emplace_back(m->PublicFace());
  for (PopupMenuElement* m : menus) m->CloseQuietly();

  ComPtr<IZRData> data;
  if (Util::Data::CreateZRData(&data)) {
    (void)data->SetString(u"name", item->Name().c_str());
    if (owner != nullptr) (void)data->SetUnknown(u"frame", owner->PublicFace());
  }
  item->RaiseEvent(LXE_MENUITEM, data);
  item->RaiseEvent(LXE_CLICK, data);
  for (auto it = menus.rbegin(); it != menus.rend(); ++it) RaiseClosed(*it);
  return true;
}

void PressOutsideOf(ElementCore* root) {
  HWND pressed = root && root->Window() ? root->Window()->Handle() : nullptr;
  std::vector<ElementCore*> toHide;
  WindowState::ForEachRoot([&](HWND hwnd, ElementCore* core) {
    if (core == root || core->Window() == nullptr || !core->Window()->AutoHide()) return;
    if (core->IsHidden()) return;
    if (pressed != nullptr && OwnsWindow(hwnd, pressed)) return;
    toHide.push_back(core);
  });
  std::vector<ComPtr<ILXElement>> keep;
  for (ElementCore* core : toHide) keep.emplace_back(core->PublicFace());
  for (ElementCore* core : toHide) {
    if (auto* m = dynamic_cast<PopupMenuElement*>(core)) {
      if (m->Open()) (void)m->CloseMenu();
    } else {
      // A popup that answers hides itself its own way (a card folds away).
      LXMessage message = ElementCore::MakeMessage(LXM_PRESSOUTSIDE);
      if (core->RaiseMessage(message) == 0) core->SetHidden(true);
    }
  }
}

bool HandleKey(UINT vk) {
  std::vector<PopupMenuElement*> menus = OpenMenus();
  constexpr UINT kEscape = 0x1B;  // VK_ESCAPE
  if (menus.empty() || vk != kEscape) return false;
  ComPtr<ILXElement> keep(menus.back()->PublicFace());
  (void)menus.back()->CloseMenu();
  return true;
}

void Reset() {
  for (PopupMenuElement* m : OpenMenus()) m->CloseQuietly();
  OpenList().clear();
}

}  // namespace menu

}  // namespace uikit
