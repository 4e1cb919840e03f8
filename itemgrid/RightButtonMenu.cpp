/*
 * Builds a popup menu from a fixed command table, shows it at the cursor and reports the chosen
 * command to a listener. Callers run Create, then the Add methods, then ShowAtCursor. m_menu is
 * the menu under construction and m_shown the one on screen; showing moves it from the first to
 * the second, so further Add calls do nothing until the next Create. A chosen entry is identified
 * by its name attribute, which is looked up in the same table that named it.
 */
#include "itemgrid/RightButtonMenu.h"

#include <string>

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "winapi/input.h"

namespace {

// A row's index is its command number. Names must be unique, because CommandFromName returns the
// first row that matches.
struct CommandRow {
  const char16_t* name;
  const char16_t* textKey;
  const char16_t* icon;  // below the skin folder; null for none
};

// Row 13 stands for a separator and has nothing.
const CommandRow RightButtonMenuCommand[] = {
    {u"open", u"DESKTOP_MENU_OPEN", nullptr},
    {u"shareapp", u"OD_SHAREAPPS", u"NewDesktopFrame\\Addins\\AppScreen\\share.png"},
    {u"remove", u"DESKTOP_MENU_REMOVE", nullptr},
    {u"cut", u"OD_APPSCREEN_CUT", nullptr},
    {u"newfolder", u"DESKTOP_MENU_NEW_FOLDER", nullptr},
    {u"addlocal", u"DESKTOP_MENU_NEW_NATIVE", nullptr},
    {u"refresh", u"DESKTOP_MENU_REFRESH_DESKTOP", nullptr},
    {u"paste", u"OD_APPSCREEN_PASTE", nullptr},
    {u"changebk", u"DESKTOP_MENU_CHANGE_DESKTOP", u"NewDesktopFrame\\Addins\\AppScreen\\changebkg.png"},
    {u"msgcenter", u"OD_MESSAGE_CENTER", u"NewDesktopFrame\\Addins\\AppScreen\\messagecenter.png"},
    {u"sort", u"OD_APPSCREEN_SORT", u"NewDesktopFrame\\Addins\\AppScreen\\classify.png"},
    {u"rename", u"OD_RENAME", nullptr},
    {u"cancelsort", u"OD_APPSCREEN_CANCELSORT", u"NewDesktopFrame\\Addins\\AppScreen\\cancelclassify.png"},
    {nullptr, nullptr, nullptr},
};
// Ties the row count to kNone, so a command from 0 to kNone - 1 is a valid index. It cannot check
// the order: a new command needs its row at the matching position.
static_assert(sizeof(RightButtonMenuCommand) / sizeof(RightButtonMenuCommand[0]) == RightButtonMenu::kNone);

}  // namespace

RightButtonMenu::RightButtonMenu() = default;

RightButtonMenu::~RightButtonMenu() {
  // Goes before CloseMenu, so that closing cannot call OnMenuClosed on an object being destroyed.
  m_events.RemoveAll();
  // A menu still open would report to nobody.
  if (m_shown) (void)m_shown->CloseMenu();
}

void RightButtonMenu::Create(ILXElement* host, RightButtonMenuEventListener* listener) {
  // If no menu could be made, the listener stays unchanged and m_menu is empty, which turns the
  // Add methods and ShowAtCursor into no-ops.
  if (CreateMenuObject(host)) m_listener = listener;
}

bool RightButtonMenu::CreateMenuObject(ILXElement* host) {
  m_menu.Release();
  // The entries of menus that are gone are let go; a menu still open keeps
  // reporting until it closes.
  BOOL open = FALSE;
  // Stays FALSE when there is no shown menu, so leftover listeners are cleared in that case too.
  if (m_shown) (void)m_shown->IsOpen(&open);
  if (!open) {
    m_shown.Release();
    m_events.RemoveAll();
  }
  ATL::CComPtr<ILXPopupMenu> menu;
  if (!Util::NewLXPopupMenu(&menu) || !menu) {
    LogWrite(u"file", __LINE__, u"func", 3, u"RightButtonMenu", u"no popup menu object");
    return false;
  }
  if (FAILED(menu->Create(nullptr, 0))) {
    LogWrite(u"file", __LINE__, u"func", 3, u"RightButtonMenu", u"the popup menu could not be created");
    return false;
  }
  // The popup belongs to the host's window; a host without one is no matter.
  ATL::CComQIPtr<ILXFrame> hostFrame(host);
  ATL::CComPtr<ILXElement> window;
  if (hostFrame && SUCCEEDED(hostFrame->GetHostWindow(&window)) && window) {
    ATL::CComQIPtr<ILXFloatingWnd> hostWindow(window);
    HWND popup = nullptr;
    if (hostWindow && SUCCEEDED(menu->GetWindowHandle(&popup)) && popup != nullptr) {
      (void)hostWindow->AttachPopup(popup);
    }
  }
  // Set only after creation succeeded; each failure above leaves m_menu empty.
  m_menu = menu;
  return true;
}

void RightButtonMenu::AddCommand(int command, bool enabled) {
  if (command == kSeparator) {
    AddSeparator();
  } else if (command != kNone) {
    AddTableItem(command, enabled);
  }
}

void RightButtonMenu::AddTableItem(int command, bool enabled) {
  // Also rejects kNone and negative values, which would index outside the table.
  if (command < 0 || command >= kNone || !m_menu) return;
  const CommandRow& row = RightButtonMenuCommand[command];
  ATL::CComPtr<ILXMenuItem> entry;
  if (FAILED(m_menu->CreateItem(&entry)) || !entry || FAILED(m_menu->AppendItem(entry))) return;
  if (row.textKey != nullptr) (void)entry->SetText(LoadConfigString(row.textKey));
  if (row.name != nullptr) (void)entry->SetName(row.name);
  if (row.icon != nullptr) (void)entry->SetIcon((Util::GetResPrefix() + row.icon).GetString());
  (void)entry->SetEnabled(enabled ? TRUE : FALSE);
  // Added last, so only an entry that was really appended reports. The registration lasts until
  // RemoveAll.
  m_events.AddEventListener(entry, LXE_MENUITEM, &RightButtonMenu::OnMenuEvent);
}

// Separators get neither a name nor a listener, so they never lead to a command.
void RightButtonMenu::AddSeparator() {
  if (!m_menu) return;
  ATL::CComPtr<ILXMenuItem> entry;
  if (FAILED(m_menu->CreateItem(&entry)) || !entry || FAILED(m_menu->AppendItem(entry))) return;
  (void)entry->SetSeparator(TRUE);
  (void)entry->SetEnabled(TRUE);
}

void RightButtonMenu::ShowAtCursor() {
  if (!m_menu) return;
  (void)GetCursorPos(&m_cursor);
  (void)m_menu->SetMenuFlag(1);
  // Only one menu stays up: an earlier one is closed before its pointer is replaced.
  if (m_shown && !m_shown.IsEqualObject(m_menu)) (void)m_shown->CloseMenu();
  m_shown = m_menu;
  // Registered before PopupAt, so even a menu that closes during that call is noticed.
  m_events.AddEventListener(m_shown, LXE_MENUCLOSED, &RightButtonMenu::OnMenuClosed);
  ATL::CComPtr<ILXPopupMenu> menu;
  // Empties m_menu before the popup opens, so a handler may already build the next menu. The local
  // reference keeps this one alive if OnMenuClosed releases m_shown during the call.
  menu.Attach(m_menu.Detach());
  (void)menu->PopupAt(m_cursor.x, m_cursor.y, 0);
}

int RightButtonMenu::CommandFromName(LPCWSTR name) {
  if (name == nullptr) return kNone;
  const std::u16string_view wanted(name);
  for (int row = 0; row < kNone; ++row) {
    // The match is exact and case-sensitive: "sort" gives 10, "Sort" gives kNone. The separator
    // row has a null name and must be skipped.
    if (RightButtonMenuCommand[row].name != nullptr && wanted == RightButtonMenuCommand[row].name) return row;
  }
  return kNone;
}

void RightButtonMenu::GetCursorPoint(POINT* out) const {
  if (out != nullptr) *out = m_cursor;
}

HRESULT RightButtonMenu::OnMenuEvent(ILXElement* entry) {
  ATL::CComQIPtr<ILXFrame> frame(entry);
  if (!frame) return S_OK;
  ATL::CComBSTR name;
  if (FAILED(frame->GetAttributeText(u"name", &name))) return S_OK;
  if (m_listener != nullptr) {
    // The point saved when the menu was shown, not where the entry was clicked. An entry with an
    // empty name is still reported, as kNone.
    POINT point = m_cursor;
    (void)m_listener->OnMenuCommand(CommandFromName(name.m_str != nullptr ? name.m_str : u""), &point);
  }
  return S_OK;
}

HRESULT RightButtonMenu::OnMenuClosed(ILXElement* menu) {
  // The identity test keeps a late close report from an earlier menu from dropping the one now
  // shown.
  if (m_shown && m_shown.IsEqualObject(menu)) m_shown.Release();
  return S_OK;
}
