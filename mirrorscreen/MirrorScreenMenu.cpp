// The mirror screen's own right-click menu: which menu a right click opens,
// and the rows of the screen menu with their states.
#include <string>

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MirrorContacts.h"
#include "mirrorscreen/MirrorScreen.h"
#include "mirrorscreen/MirrorScreenLogic.h"
#include "mirrorscreen/NewMenu.h"
#include "mirrorscreen/ShellContextMenu.h"
#include "uikit/LXEdit.h"
#include "uikit/LXMenu.h"
#include "winapi/clipboard.h"
#include "winapi/input.h"

namespace {

// One table row ties what the user sees to the code that runs. The name is used twice: AddMenuItem
// stores it on the item, and OnMenuItemChosen searches the table for it, so every non-empty name
// must be unique or the first match wins.
struct MenuRow {
  const char16_t* name;
  const char16_t* captionKey;
  const char16_t* icon;  // below the resource prefix; null for none
  // Null for a row that only opens a submenu; AddMenuItem then attaches no listener.
  void (CMirrorScreen::*handler)(UINT32);
};

// BuildMenu picks rows by literal index, so inserting or moving one shifts every number there.
// Rows 0, 7 and 15 open submenus, filled from rows 1-6, 8-11 and 16-21; rows 12-14 and 22 sit
// directly in the main menu.
const MenuRow kMenuRows[] = {
    {u"", u"MIRROR_SCREEN_FENCES", nullptr, &CMirrorScreen::OnMenuHeader},
    {u"new_fences", u"MIRROR_SCREEN_FENCES_NEW", nullptr, &CMirrorScreen::OnMenuNewFence},
    {u"fences_lock", u"MIRROR_SCREEN_FENCES_LOCK", nullptr, &CMirrorScreen::OnMenuLockRegion},
    {u"autohide_title", u"MIRROR_SCREEN_FENCES_AUTO_HIDEN", nullptr, &CMirrorScreen::OnMenuHideTitle},
    {u"hide_pelopanel", u"MIRROR_PELOPANEL_HIDE_ICON", nullptr, &CMirrorScreen::OnMenuHideContacts},
    {u"hide_icon", u"MIRROR_SCREEN_HIDE_ICON", nullptr, &CMirrorScreen::OnMenuShowDesk},
    {u"restore_fences", u"MIRROR_SCREEN_FENCES_RESTORE", nullptr, &CMirrorScreen::OnMenuRestoreDesktop},
    {u"", u"MIRROR_SCREEN_SORT", nullptr, nullptr},
    {u"sort_name", u"MIRROR_SCREEN_SORT_NAME", nullptr, &CMirrorScreen::OnMenuSort1},
    {u"sort_size", u"MIRROR_SCREEN_SORT_SIZE", nullptr, &CMirrorScreen::OnMenuSort2},
    {u"sort_type", u"MIRROR_SCREEN_SORT_TYPE", nullptr, &CMirrorScreen::OnMenuSort3},
    {u"sort_modifytime", u"MIRROR_SCREEN_SORT_MODIFYTIME", nullptr, &CMirrorScreen::OnMenuSort4},
    {u"refresh", u"MIRROR_SCREEN_REFRESH", nullptr, &CMirrorScreen::OnMenuRefresh},
    {u"paste", u"MIRROR_SCREEN_PASTE", nullptr, &CMirrorScreen::OnMenuPaste},
    {u"paste_shortcut", u"MIRROR_SCREEN_PASTE_SHORTCUT", nullptr, &CMirrorScreen::OnMenuPasteShortcut},
    {u"", u"MIRROR_SCREEN_NEW", nullptr, nullptr},
    {u"new_folder", u"MIRROR_SCREEN_NEW_FOLDER", nullptr, &CMirrorScreen::OnMenuNewFolder},
    {u"new_shortcut", u"MIRROR_SCREEN_NEW_SHORTCUT", nullptr, &CMirrorScreen::OnMenuNewShortcut},
    {u"new_doc", u"MIRROR_SCREEN_NEW_DOC", nullptr, &CMirrorScreen::OnMenuNewWord},
    {u"new_excel", u"MIRROR_SCREEN_NEW_EXCEL", nullptr, &CMirrorScreen::OnMenuNewExcel},
    {u"new_ppt", u"MIRROR_SCREEN_NEW_PPT", nullptr, &CMirrorScreen::OnMenuNewPowerPoint},
    {u"new_txt", u"MIRROR_SCREEN_NEW_TXT", nullptr, &CMirrorScreen::OnMenuNewText},
    {u"change_bkg", u"DESKTOP_MENU_CHANGE_DESKTOP", u"pandrel\\mirrorscreen\\changebkg.png",
     &CMirrorScreen::OnMenuChangeBackground},
};
constexpr int kRowCount = static_cast<int>(sizeof(kMenuRows) / sizeof(kMenuRows[0]));
// Stops the build when a row is added or dropped, as a reminder to recheck the indexes in
// BuildMenu. It cannot notice two rows that swapped places.
static_assert(kRowCount == 23);

bool IsEditBox(ILXElement* sender) {
  if (sender == nullptr) return false;
  ATL::CComPtr<ILXEdit> edit;
  return SUCCEEDED(sender->QueryInterface(__uuidof(ILXEdit), reinterpret_cast<void**>(&edit))) && edit;
}

// Right and bottom edges are excluded, so two rectangles that touch never both claim a point. With
// left 0 and right 100, x = 99 is inside and x = 100 is not.
bool InRect(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

// Returns a reference, so a caller can assign a replacement object that Contacts() then prefers;
// null restores the default. The pointer is not owned here, so whoever sets it must keep the
// object alive.
MirrorContacts*& CMirrorScreen::ContactsOverride() {
  static MirrorContacts* contacts = nullptr;
  return contacts;
}

MirrorContacts* CMirrorScreen::Contacts() {
  return ContactsOverride() != nullptr ? ContactsOverride() : FriendsData::GetInstance();
}

HWND CMirrorScreen::OwnerWindow() {
  HWND hwnd = nullptr;
  (void)GetWindowHandle(&hwnd);
  return hwnd;
}

// True tells OnRightClick that this click was spent on the tip, so no menu follows it.
bool CMirrorScreen::ShowTipIfPending() {
  if (m_model == nullptr || !m_model->GetTipsState()) return false;
  (void)Util::ShowODMessageBox(OwnerWindow(), WideToUtf8(LoadConfigString(u"MIRROR_SCREEN_TIPS_MESSAGE")).c_str(),
                               WideToUtf8(LoadConfigString(u"OD_TIP")).c_str(), 0x40);
  m_model->ClearTipsState();
  return true;
}

// Chooses between three outcomes: the shell's menu for selected items, nothing over the contacts
// area, or the screen's own menu from BuildMenu.
HRESULT CMirrorScreen::OnRightClick(ILXElement* sender, POINT point) {
  if (IsEditBox(sender) || m_model == nullptr) return S_OK;
  if (ShowTipIfPending()) return S_OK;
  // Comes before the hit test and before item paths are read, so both work on the state after
  // pending renames are committed.
  CommitRenames();
  const INT32 fenceId = GetFenceIdAt(point.x, point.y);
  // The clicked fence is recorded in the model and in the screen before any menu opens. Menu
  // handlers run from a later event and receive only 0, so the click's place must be stored, not
  // passed.
  m_model->m_nCurrentFencesId = fenceId;
  m_currentFenceId = fenceId;
  LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", u"Get m_nCurrentFencesId : %d", fenceId);
  if (fenceId == FencesData::kDesktopFenceId) {
    if (ShowShellContextMenu(m_desktopList, point)) return S_OK;
  } else if (fenceId == FencesData::kContactsFenceId) {
    return S_OK;
  } else {
    FenceInfo fence;
    if (!m_model->GetFenceInfo(fenceId, &fence) || !fence.frame) return E_FAIL;
    if (ShowShellContextMenu(fence.frame->GetItemList(), point)) return S_OK;
  }
  BuildMenu();
  return S_OK;
}

// Tests fences in map order, then the contacts area, then falls back to the desktop, so every
// point yields an id. Where fences overlap, the first in the map wins. The point must be in screen
// coordinates, like the rectangles it is compared with.
INT32 CMirrorScreen::GetFenceIdAt(int x, int y) {
  const POINT point{x, y};
  if (m_model != nullptr) {
    for (const auto& [id, fence] : m_model->GetFenceMap()) {
      RECT rect{};
      if (fence.frame && SUCCEEDED(fence.frame->GetScreenRect(&rect)) && InRect(rect, point)) return id;
    }
  }
  RECT contacts{};
  if (MirrorContacts* seam = Contacts(); seam != nullptr && seam->GetShownRect(&contacts) &&
                                                   PtInRect(&contacts, point)) {
    return FencesData::kContactsFenceId;
  }
  return FencesData::kDesktopFenceId;
}

// False means the click was not on the focused item, or there is none, and the caller goes on to
// BuildMenu. True means the shell menu was requested, whatever Show returned, so a second menu
// never follows.
bool CMirrorScreen::ShowShellContextMenu(IItemListCtrl* list, POINT point) {
  if (list == nullptr || m_logic == nullptr) return false;
  SelectSet* selection = list->GetSelectSet();
  IOrvixItem* focus = selection != nullptr ? selection->GetFocusItem() : nullptr;
  if (focus == nullptr) return false;
  RECT cell{};
  // Only the focused item's cell is tested, yet the menu then covers the whole selection.
  if (FAILED(focus->GetScreenRect(&cell)) || !InRect(cell, point)) return false;
  OrvixItemVector cells;
  selection->GetItems(&cells, true, true);
  std::vector<std::u16string> paths;
  for (IOrvixItem* item : cells) {
    UINT32 id = 0;
    DesktopItemInfo info;
    // Items whose id or details cannot be read are left out, so there may be fewer paths than
    // selected cells.
    if (item != nullptr && SUCCEEDED(item->get_Id(&id)) && m_logic->GetItemInfo(id, &info)) {
      paths.push_back(info.wsFullPath);
    }
  }
  HWND owner = nullptr;
  (void)list->GetWindowHandle(&owner);
  (void)ShellContextMenu::Show(owner, paths, point);
  return true;
}

// Reads the registry on first use and keeps the result, so later menus reuse the same list of
// document types.
NewMenu* CMirrorScreen::LoadedNewMenu() {
  if (!m_newMenu) {
    m_newMenu = NewMenu::Create();
    if (m_newMenu) m_newMenu->Load();
  }
  return m_newMenu.get();
}

// Empty when the popup cannot be created. Attaching it to the host window is optional: a failure
// there still returns a usable menu.
ATL::CComPtr<ILXPopupMenu> CMirrorScreen::NewPopup() {
  ATL::CComPtr<ILXPopupMenu> menu;
  if (!Util::NewLXPopupMenu(&menu) || !menu || FAILED(menu->Create(nullptr, 0))) return {};
  ATL::CComPtr<ILXElement> window;
  if (SUCCEEDED(GetHostWindow(&window)) && window) {
    ATL::CComQIPtr<ILXFloatingWnd> host(window);
    HWND popup = nullptr;
    if (host && SUCCEEDED(menu->GetWindowHandle(&popup)) && popup != nullptr) (void)host->AttachPopup(popup);
  }
  return menu;
}

// Appends one table row and returns its item, or null on a bad index or when the item cannot be
// created or appended. Failures while setting text, state or icon are ignored. A non-null caption
// replaces the configured one.
ATL::CComPtr<ILXMenuItem> CMirrorScreen::AddMenuItem(ILXPopupMenu* menu, int row, bool enabled, bool separatorAfter,
                                                     bool checked, const std::u16string* caption) {
  if (menu == nullptr || row < 0 || row >= kRowCount) return {};
  const MenuRow& table = kMenuRows[row];
  ATL::CComPtr<ILXMenuItem> item;
  if (FAILED(menu->CreateItem(&item)) || !item || FAILED(menu->AppendItem(item))) return {};
  (void)item->SetText(caption != nullptr ? caption->c_str() : LoadConfigString(table.captionKey));
  (void)item->SetName(table.name);
  (void)item->SetEnabled(enabled ? TRUE : FALSE);
  if (table.icon != nullptr) (void)item->SetIcon((Util::GetResPrefix() + table.icon).GetString());
  if (checked) (void)item->SetChecked(TRUE);
  // All rows share one listener; OnMenuItemChosen finds the row's own handler by name.
  if (table.handler != nullptr) m_menuEvents.AddEventListener(item, LXE_MENUITEM, &CMirrorScreen::OnMenuItemChosen);
  // The separator is a further menu item; failing to add it does not change the returned result.
  if (separatorAfter) {
    ATL::CComPtr<ILXMenuItem> separator;
    if (SUCCEEDED(menu->CreateItem(&separator)) && separator && SUCCEEDED(menu->AppendItem(separator))) {
      (void)separator->SetSeparator(TRUE);
      (void)separator->SetEnabled(TRUE);
    }
  }
  return item;
}

// Retires the previous menu, creates the popups, fills them, and only then shows the result. A
// failure in a required row abandons the menu before it is shown.
void CMirrorScreen::BuildMenu() {
  if (m_model == nullptr) return;
  FencesData& model = *m_model;
  // Bindings of a closed menu go; a menu still open keeps them.
  BOOL open = FALSE;
  if (m_shownMenu) (void)m_shownMenu->IsOpen(&open);
  if (open) (void)m_shownMenu->CloseMenu();
  m_shownMenu.Release();
  m_menuEvents.RemoveAll();

  ATL::CComPtr<ILXPopupMenu> menu = NewPopup();
  ATL::CComPtr<ILXPopupMenu> fences = NewPopup();
  ATL::CComPtr<ILXPopupMenu> sort = NewPopup();
  ATL::CComPtr<ILXPopupMenu> create = NewPopup();
  // All four popups are checked before any row is added, so this exit leaves no listener behind.
  if (!menu || !fences || !sort || !create) {
    LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", u"CMirrorScreen::BuildMenu() -- no popup menu");
    return;
  }
  const bool shown = m_showDesk;
  MirrorContacts* contacts = Contacts();
  const bool contactsShown = contacts != nullptr && contacts->IsShowWindow();
  // CF_HDROP means that files were copied; without it both paste rows are shown disabled.
  const bool files = IsClipboardFormatAvailable(CF_HDROP) != FALSE;

  // Adds a main menu row and hangs a submenu on it; false if either step fails.
  auto header = [&](int row, ILXPopupMenu* submenu) {
    ATL::CComPtr<ILXMenuItem> item = AddMenuItem(menu, row, true, false, false);
    return item && SUCCEEDED(item->SetSubMenu(submenu));
  };
  bool ok = header(0, fences);
  // These calls give the display order 1, 3, 4, 5, 2, 6, which differs from the table. Rows 4 and
  // 5 are "hide" rows, so their tick is the negated visible state. Row 5 stays enabled while the
  // desk is hidden, so that it can be shown again. A row that fails here is simply missing.
  if (ok) {
    (void)AddMenuItem(fences, 1, shown, true, false);
    (void)AddMenuItem(fences, 3, shown, false, model.IsHideTitle());
    (void)AddMenuItem(fences, 4, shown, false, !contactsShown);
    (void)AddMenuItem(fences, 5, true, true, !shown);
    (void)AddMenuItem(fences, 2, shown, true, model.IsLockRegion());
    (void)AddMenuItem(fences, 6, shown, false, false);
    ok = header(7, sort);
  }
  // From here one failure turns ok false, and the short-circuit skips all remaining required rows.
  for (int row = 8; ok && row <= 11; ++row) ok = AddMenuItem(sort, row, true, false, false) != nullptr;
  ok = ok && AddMenuItem(menu, 12, true, false, false) != nullptr;
  ok = ok && AddMenuItem(menu, 13, files, false, false) != nullptr;
  ok = ok && AddMenuItem(menu, 14, files, true, false) != nullptr;
  ok = ok && header(15, create);
  ok = ok && AddMenuItem(create, 16, true, false, false) != nullptr;
  ok = ok && AddMenuItem(create, 17, true, true, false) != nullptr;
  if (!ok) {
    LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", u"CMirrorScreen::BuildMenu() -- a row failed");
    // Drops the listeners of rows already added to the abandoned menu.
    m_menuEvents.RemoveAll();
    return;
  }
  if (NewMenu* templates = LoadedNewMenu()) {
    const struct {
      int row;
      const char16_t* extension;
      const char16_t* older;
    } documents[] = {{18, u".docx", u".doc"}, {19, u".xlsx", u".xls"}, {20, u".pptx", u".ppt"}};
    for (const auto& document : documents) {
      // Either format is enough: with only ".doc" registered, row 18 still appears and takes the
      // ".doc" name.
      if (!templates->HasEntry(document.extension) && !templates->HasEntry(document.older)) continue;
      const std::u16string* name = templates->GetEntryName(document.extension);
      // HasEntry demands a non-empty name, so when the newer one is absent or empty the older one
      // is certain to supply a caption.
      if (name == nullptr || name->empty()) name = templates->GetEntryName(document.older);
      (void)AddMenuItem(create, document.row, true, false, false, name);
    }
    if (templates->HasEntry(u".txt")) (void)AddMenuItem(create, 21, true, false, false);
  }
  (void)AddMenuItem(menu, 22, true, false, false);

  POINT cursor{};
  (void)GetCursorPos(&cursor);
  (void)menu->SetMenuFlag(1);
  // Keeps a reference so the menu outlives this function and the next BuildMenu can close it.
  m_shownMenu = menu;
  m_menuEvents.AddEventListener(menu, LXE_MENUCLOSED, &CMirrorScreen::OnMenuClosed);
  (void)menu->PopupAt(cursor.x, cursor.y, 0);
}

// Reads the item's name back and runs the handler of the matching row. Items without a name, such
// as submenu headers, do nothing.
HRESULT CMirrorScreen::OnMenuItemChosen(ILXElement* item) {
  ATL::CComQIPtr<ILXFrame> frame(item);
  ATL::CComBSTR name;
  if (!frame || FAILED(frame->GetAttributeText(u"name", &name)) || name.m_str == nullptr) return S_OK;
  const std::u16string chosen(name.m_str);
  for (const MenuRow& row : kMenuRows) {
    if (row.handler != nullptr && !chosen.empty() && chosen == row.name) {
      (this->*row.handler)(0);
      break;
    }
  }
  return S_OK;
}

HRESULT CMirrorScreen::OnMenuClosed(ILXElement*) { return S_OK; }
