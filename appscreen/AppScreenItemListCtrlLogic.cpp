/*
 * Turns menu commands, drags, drops and clipboard gestures on a list of cells into calls on the
 * application-position service. A gesture reads the selection's cells, maps them to ids, checks
 * them against the rules for folders and protected items, and hands the ids to an OX function
 * without editing the list itself. The service answers through the static OnApps callbacks, which
 * take the strategy from their user pointer and insert, remove or move ids in its list if the
 * change names its container. m_containerId ties both halves together: it picks which reports
 * apply, which menu entries are offered and where a drop goes. UnregisterAppPosCallbacks resets it
 * along with the helpers, so they must be set again before the strategy is reused.
 */
#include "appscreen/AppScreenItemListCtrlLogic.h"

#include <algorithm>

#include "appscreen/ClipBoardHelper.h"
#include "appscreen/FolderPopupHolder.h"
#include "appscreen/ShareBroker.h"
#include "core/AppInfo.h"
#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/Log.h"
#include "core/NotifyBridgeBinding.h"
#include "core/OrvixCoreBinding.h"
#include "core/ShellAid.h"
#include "core/ShellAidBinding.h"
#include "iconplace/iconplace.h"
#include "itemgrid/ItemGridLayout.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/RightButtonMenu.h"
#include "itemgrid/SelectSet.h"
#include "sharedkit/ZRBSTR.h"
#include "winapi/wcrt.h"

using appscreen::BundleText;
using appscreen::kNoId;
using appscreen::NameOf;

namespace {

bool Contains(const ItemIdVector& ids, UINT32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// A null cell and a failed get_Id both give kNoId, the value that callers also use for "no item
// here".
UINT32 IdOf(IOrvixItem* cell) {
  UINT32 id = kNoId;
  if (cell == nullptr || FAILED(cell->get_Id(&id))) return kNoId;
  return id;
}

// A null cell or a failed get_Type gives 0, so callers can switch on the result without a check of
// their own.
UINT32 KindOf(IOrvixItem* cell) {
  UINT32 kind = 0;
  if (cell == nullptr || FAILED(cell->get_Type(&kind))) return 0;
  return kind;
}

// "startSource=<source>", bounded by the start parameter's buffer.
void StartWithSource(UINT32 id, const char16_t* source) {
  // Zero-filled and printed with one character less than its size, because _snwprintf adds no
  // terminator when the text fills the count. With 260 characters at most 259 are written and the
  // last zero ends the string.
  char16_t parameter[AppScreenItemListCtrlLogic::kRunParamChars] = {};
  (void)_snwprintf(parameter, AppScreenItemListCtrlLogic::kRunParamChars - 1, u"startSource=%s", source);
  (void)RunApp(id, parameter);
}

AppScreenItemListCtrlLogic* Receiver(void* user) { return static_cast<AppScreenItemListCtrlLogic*>(user); }

// A null array gives an empty vector whatever the count says. Otherwise the ids are copied, so the
// list works on its own vector and not on the service's array.
ItemIdVector IdsOf(const DWORD* ids, DWORD count) {
  return ids != nullptr ? ItemIdVector(ids, ids + count) : ItemIdVector();
}

}  // namespace

AppScreenItemListCtrlLogic::AppScreenItemListCtrlLogic() = default;

// The helper delivers messages to this object, so it is detached before the members go away.
AppScreenItemListCtrlLogic::~AppScreenItemListCtrlLogic() { m_messages.Detach(); }

bool AppScreenItemListCtrlLogic::OnMenuCommand(int command, POINT* point) {
  // A null point becomes (-1, -1), which OpenSelected takes as the sign to report the click.
  const POINT at = point != nullptr ? *point : POINT{-1, -1};
  switch (command) {
    case RightButtonMenu::kOpen:
      OpenSelected(at);
      return true;
    case RightButtonMenu::kShareApp:
      ShareSelected();
      return true;
    case RightButtonMenu::kRemove:
      RemoveSelected();
      return true;
    case RightButtonMenu::kCut:
      OnCut();
      return true;
    case RightButtonMenu::kNewFolder:
      NewFolder(at);
      return true;
    case RightButtonMenu::kRefresh:
      RefreshView();
      return true;
    case RightButtonMenu::kRename:
      RenameSelected();
      return true;
    // The base class still gets a command not known here, but its own result is dropped and the
    // caller sees false.
    default:
      (void)ItemListCtrlLogic::OnMenuCommand(command, point);
      return false;
  }
}

int AppScreenItemListCtrlLogic::ShowBox(const std::u16string& text, UINT flags, const char16_t* caption) {
  // Stays null when there is no list, and the box then has no owner window.
  HWND owner = nullptr;
  if (m_list != nullptr) (void)m_list->GetWindowHandle(&owner);
  const std::u16string title = caption != nullptr ? std::u16string(caption) : BundleText(u"OD_TIP");
  return Util::ShowODMessageBox(owner, text.c_str(), title.c_str(), flags);
}

// ---- opening

void AppScreenItemListCtrlLogic::OpenSelected(POINT point) {
  SelectSet* set = GetSelectSet();
  if (set == nullptr || set->GetFocusItem() == nullptr) return;
  // Holds a reference, so the cell outlives whatever opening it does to the selection.
  ATL::CComPtr<IOrvixItem> cell = set->GetFocusItem();
  const UINT32 id = IdOf(cell);
  // Only an open without a position is reported here; a real point, such as (40, 80), skips the
  // report.
  if (point.x == -1 && point.y == -1) ReportOpenClick(id);
  switch (static_cast<ItemType>(KindOf(cell))) {
    case ItemType::App:
      OpenApp(id);
      break;
    case ItemType::Folder:
      // Scrolling comes before OpenFolder because that reads the cell's screen rectangle as the
      // popup's anchor; a rectangle read earlier could be out of date.
      m_list->EnsureItemVisible(cell);
      OpenFolder(cell, id);
      break;
    case ItemType::BuiltInApp:
      m_list->EnsureItemVisible(cell);
      OpenBuiltInApp(id);
      break;
    default:
      break;
  }
  // Runs for every kind of cell, even when OpenApp gave up for want of a run address.
  if (m_itemMgr != nullptr) m_itemMgr->OnItemOpened(id);
  set->Clear();
}

void AppScreenItemListCtrlLogic::ReportOpenClick(UINT32 id) {
  (void)ReportClick(DLW_ODIsAppDown(id) == 1 ? "0x8001e72" : "0x8001c70");
}

// An id without a run address ends here with no click report, no start and no log entry. The last
// argument of the click report is 1 when the id has unread pushes and 0 otherwise.
void AppScreenItemListCtrlLogic::OpenApp(UINT32 id) {
  // The run address is only tested for being there; the platform core starts
  // the application by its id.
  if (!AppHasRunUrl(id)) return;
  (void)DLW_ODAPPClickReport(id, 0, 0, 3, 0, GetPushUnreadCount(id) != 0 ? 1 : 0);
  StartWithSource(id, u"app_screen");
  LogWrite(u"file", __LINE__, u"func", 3, u"appscreen", u"Open App ID = %d", static_cast<int>(id));
}

// Two ids return early with a start of their own; the rest share the start at the end. For
// example, 200000006 starts with "startSource=app_screen", while 200000005 reports a click, breaks
// out of the switch and starts with "startSource=desktop". An id not listed also starts from
// "desktop", without a report.
void AppScreenItemListCtrlLogic::OpenBuiltInApp(UINT32 id) {
  switch (id) {
    case 200000002:
      (void)RunApp(id, u"mode=app");
      return;
    case 200000006:
      StartWithSource(id, u"app_screen");
      return;
    case 200000005:
      (void)ReportClick("0x8001caa");
      break;
    case 200000003:
      (void)ReportClick("0x8001cab");
      break;
    default:
      break;
  }
  StartWithSource(id, u"desktop");
}

void AppScreenItemListCtrlLogic::OpenFolder(IOrvixItem* cell, UINT32 folderId) {
  if (m_folderPopup == nullptr || cell == nullptr || m_list == nullptr) return;
  // Stays an empty rectangle at the origin if the cell can't give its position; the popup is
  // opened all the same.
  RECT anchor{};
  (void)cell->GetScreenRect(&anchor);
  // Drops the watch on a folder opened before, so at most one folder cell is listened to at a
  // time.
  m_messages.Detach();
  // A failed attach does not stop the popup from opening; it only means that the cell's close
  // message won't arrive here.
  if (SUCCEEDED(m_messages.Attach(m_list))) {
    (void)m_messages.AddMessageListener(cell, kCloseFolderMessage, &AppScreenItemListCtrlLogic::OnFolderCellMessage);
  }
  (void)m_folderPopup->Open(&anchor, folderId, true);
}

// Ends the watch that OpenFolder began. The listener is detached before the popup is hidden, so
// one opening answers one close message, and the next OpenFolder attaches again.
HRESULT AppScreenItemListCtrlLogic::OnFolderCellMessage(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  FolderPopupHolder* popup = m_folderPopup;
  m_messages.Detach();
  if (popup != nullptr) popup->HidePopup();
  return S_OK;
}

// ---- menus

void AppScreenItemListCtrlLogic::ShowItemMenu() {
  if (!appscreen::IsActiveLogin() || !CreateRightButtonMenu()) return;
  SelectSet* set = GetSelectSet();
  if (set == nullptr || set->GetFocusItem() == nullptr) return;
  IOrvixItem* cell = set->GetFocusItem();
  // True when this list shows the inside of the system folder, where cut is withheld for every
  // kind of cell. It is a different question from "system" in the folder case, which asks whether
  // the cell itself is the system folder.
  const bool inSystemFolder = m_containerId == kSystemFolderId;
  // m_menu may be dereferenced because CreateRightButtonMenu has succeeded above.
  RightButtonMenu& menu = *m_menu;
  switch (static_cast<ItemType>(KindOf(cell))) {
    case ItemType::App:
      menu.AddCommand(RightButtonMenu::kOpen, true);
      menu.AddCommand(RightButtonMenu::kShareApp, true);
      menu.AddCommand(RightButtonMenu::kRemove, true);
      menu.AddCommand(RightButtonMenu::kCut, !inSystemFolder);
      menu.AddCommand(RightButtonMenu::kSeparator, true);
      menu.AddCommand(RightButtonMenu::kRefresh, true);
      (void)ReportClick("0x8001c8a");
      break;
    case ItemType::Folder: {
      // The system folder's own cell on the page gets false for rename and remove but true for
      // cut, since the list around it is the page.
      const bool system = IdOf(cell) == kSystemFolderId;
      menu.AddCommand(RightButtonMenu::kOpen, true);
      menu.AddCommand(RightButtonMenu::kRename, !system);
      menu.AddCommand(RightButtonMenu::kRemove, !system);
      menu.AddCommand(RightButtonMenu::kSeparator, true);
      menu.AddCommand(RightButtonMenu::kCut, !inSystemFolder);
      (void)ReportClick("0x8001c81");
      break;
    }
    case ItemType::BuiltInApp:
      menu.AddCommand(RightButtonMenu::kOpen, true);
      menu.AddCommand(RightButtonMenu::kShareApp, false);
      menu.AddCommand(RightButtonMenu::kRemove, false);
      menu.AddCommand(RightButtonMenu::kCut, !inSystemFolder);
      menu.AddCommand(RightButtonMenu::kSeparator, true);
      menu.AddCommand(RightButtonMenu::kRefresh, true);
      break;
    default:
      break;
  }
  menu.ShowAtCursor();
}

void AppScreenItemListCtrlLogic::ShowSelectionMenu() {
  if (!appscreen::IsActiveLogin()) return;
  SelectSet* set = GetSelectSet();
  if (set == nullptr || !CreateRightButtonMenu()) return;
  RightButtonMenu& menu = *m_menu;
  // One unprotected cell is enough to offer remove for the whole selection; ConfirmRemoveApps
  // later leaves the protected ones out.
  menu.AddCommand(RightButtonMenu::kRemove, !AreAllProtected(set));
  menu.AddCommand(RightButtonMenu::kCut, m_containerId != kSystemFolderId);
  menu.AddCommand(RightButtonMenu::kSeparator, true);
  menu.AddCommand(RightButtonMenu::kRefresh, true);
  menu.ShowAtCursor();
}

bool AppScreenItemListCtrlLogic::AreAllProtected(SelectSet* selection) {
  if (selection == nullptr) return false;
  OrvixItemVector cells;
  selection->GetItems(&cells, false, true);
  // all_of is true for an empty range, so without this test an empty selection would count as
  // fully protected.
  if (cells.empty()) return false;
  return std::all_of(cells.begin(), cells.end(),
                     [](IOrvixItem* cell) { return appscreen::IsSpecialAppId(IdOf(cell)); });
}

// ---- removal

void AppScreenItemListCtrlLogic::RemoveSelected() {
  if (ShellAid::ODOfflineLogic(2, 0, nullptr, nullptr) == 0) return;
  SelectSet* set = GetSelectSet();
  if (set == nullptr) return;
  // With the focus cell: a right click on a cell that is not selected
  // clears the selection and leaves that cell the focus, which its menu's
  // "remove" means.
  OrvixItemVector cells;
  set->GetItems(&cells, true, true);
  if (cells.empty()) return;
  // The cells stay alive while boxes run and the service reports.
  std::vector<ATL::CComPtr<IOrvixItem>> held(cells.begin(), cells.end());
  // A single cell gets the box that suits its kind; several cells share one question.
  if (cells.size() == 1) {
    RemoveItem(cells.front());
  } else {
    ConfirmRemoveApps(cells);
  }
  // The set is asked for again and not taken from before the boxes, as the selection may have
  // changed while they ran. It is cleared even when the user declined.
  if (SelectSet* after = GetSelectSet()) after->Clear();
}

void AppScreenItemListCtrlLogic::RemoveItem(IOrvixItem* cell) {
  const UINT32 kind = KindOf(cell);
  if (static_cast<ItemType>(kind) == ItemType::Folder) {
    ConfirmRemoveFolder(cell);
  } else {
    ConfirmRemoveApp(cell, kind);
  }
}

void AppScreenItemListCtrlLogic::ConfirmRemoveFolder(IOrvixItem* cell) {
  (void)ReportClick("0x8001c83");
  const UINT32 id = IdOf(cell);
  // The system folder is refused before any question or removal; the box only tells the user so,
  // and its result is not used.
  if (id == kSystemFolderId) {
    (void)ShowBox(BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_SYS_PREFIX") + NameOf(id) +
                      BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_SYS_SUFFIX"),
                  0x31);
    return;
  }
  (void)ReportClick("0x8001c82");
  // An empty folder goes without a question, because a count of 0 skips the box. With three
  // applications inside the box appears, and any answer but 1 keeps the folder.
  if (OXGetAppCountInFolder(id) != 0 && ShowBox(BundleText(u"DESKTOP_ALERT_REMOVE_FOLDER"), 0x31) != 1) return;
  (void)ReportClick("0x8001dfe");
  const DWORD ids[] = {id};
  (void)OXRemoveApp(ids, 1);
}

void AppScreenItemListCtrlLogic::ConfirmRemoveApp(IOrvixItem* cell, UINT32 kind) {
  (void)ReportClick("0x8001cda");
  const UINT32 id = IdOf(cell);
  // The kind comes from RemoveItem, which has already sent folders elsewhere. A built-in
  // application gets a notice and never reaches the question below.
  if (static_cast<ItemType>(kind) == ItemType::BuiltInApp) {
    (void)ShowBox(BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_PREFIX") + NameOf(id) +
                      BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_SUFFIX"),
                  0x30);
    return;
  }
  (void)ReportClick("0x8001c8c");
  if (ShowBox(BundleText(u"DESKTOP_ALERT_REMOVE_APP"), 0x31) != 1) return;
  (void)ReportClick("0x8001c8d");
  const DWORD ids[] = {id};
  (void)OXRemoveApp(ids, 1);
  (void)DLW_ODIsAppDown(id);
}

void AppScreenItemListCtrlLogic::ConfirmRemoveApps(const OrvixItemVector& cells) {
  (void)ReportClick("0x8001dd5");
  // Single cells belong to RemoveItem, so this path takes two or more.
  if (cells.size() < 2) return;
  std::u16string names;
  std::vector<DWORD> removal;
  bool anyProtected = false;
  // Splits the cells into names that stay and ids that go. For cells A, B and C with A and C
  // protected, names holds A and C with a separator between them and removal holds only B. The
  // flag places the separator, so it is right even if a name is empty.
  for (IOrvixItem* cell : cells) {
    const UINT32 id = IdOf(cell);
    if (appscreen::IsSpecialAppId(id)) {
      if (anyProtected) names += u"\u3001";
      names += NameOf(id);
      anyProtected = true;
    } else {
      removal.push_back(id);
    }
  }
  // With protected cells present the text lists what cannot go, yet confirming it still removes
  // the others.
  const std::u16string text = anyProtected ? BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_SYS_PREFIX") + names +
                                                 BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_SYS_SUFFIX")
                                           : BundleText(u"DESKTOP_ALERT_REMOVE_APPS");
  if (ShowBox(text, 0x31) != 1) return;
  // Removal is empty when every cell was protected, and then the service is not called.
  if (!removal.empty()) (void)OXRemoveApp(removal.data(), static_cast<DWORD>(removal.size()));
}

// A single unremovable cell refuses the whole group, unlike AreAllProtected, which needs all of
// them to be protected. A folder is judged by its contents too: one built-in application inside is
// enough to refuse. A null or empty group is refused as well.
bool AppScreenItemListCtrlLogic::CanRemoveItems(IOrvixItem* const* cells, int count) {
  if (cells == nullptr || count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    const UINT32 id = IdOf(cells[i]);
    if (static_cast<ItemType>(KindOf(cells[i])) == ItemType::BuiltInApp || id == kSystemFolderId) return false;
    if (appscreen::IsFolderId(id) && FolderHasBuiltIn(id)) return false;
  }
  return true;
}

// Stops at the first built-in application found; an empty folder gives false.
bool AppScreenItemListCtrlLogic::FolderHasBuiltIn(UINT32 folderId) {
  const DWORD n = OXGetAppCountInFolder(folderId);
  for (DWORD i = 0; i < n; ++i) {
    if (appscreen::IsBuiltInId(OXGetAppIdInFolder(folderId, i))) return true;
  }
  return false;
}

// ---- folders, rename, share

void AppScreenItemListCtrlLogic::NewFolder(POINT point) {
  (void)ReportClick("0x8001c7d");
  if (m_list == nullptr) return;
  // Tested before anything is created: with one folder fewer than kMaxFolders the last one can
  // still be added, and at the limit the request ends with a notice.
  if (OXGetFolderCount() >= appscreen::kMaxFolders) {
    (void)ShowBox(u"文件夹数目已达上限", 0x30, u"添加失败");
    return;
  }
  // The cell under the pointer is turned into an id before the folder exists, so changes in the
  // list caused by adding it cannot alter the chosen place. Empty space gives kNoId, and the
  // folder is then appended.
  ATL::CComPtr<IOrvixItem> under;
  m_list->GetItemAt(m_list->HitTest(&point), &under);
  const UINT32 target = under ? IdOf(under) : kNoId;
  const UINT32 folder = OXAddFolder(0);
  if (folder == kNoId) return;
  if (target == kNoId) {
    (void)OXAppendToPage(folder);
  } else {
    (void)OXInsertToPage(folder, target);
  }
  if (m_itemMgr == nullptr) return;
  ATL::CComPtr<IOrvixItem> cell;
  m_itemMgr->GetItem(folder, &cell, false);
  // Renaming starts only if the item manager already has a cell for the new folder. Without one
  // the folder still exists under the name NameOf gives.
  if (cell) m_list->BeginRename(cell, CZRBSTR(NameOf(folder).c_str()));
}

void AppScreenItemListCtrlLogic::RenameSelected() {
  (void)ReportClick("0x8001cb0");
  SelectSet* set = GetSelectSet();
  if (set == nullptr || m_list == nullptr) return;
  IOrvixItem* cell = set->GetFocusItem();
  // Only folders can be renamed; any other focus cell makes the command do nothing.
  if (cell == nullptr || static_cast<ItemType>(KindOf(cell)) != ItemType::Folder) return;
  m_list->BeginRename(cell, CZRBSTR(NameOf(IdOf(cell)).c_str()));
}

void AppScreenItemListCtrlLogic::ShareSelected() {
  SelectSet* set = GetSelectSet();
  // Sharing concerns the focus cell alone, even when several cells are selected.
  if (set == nullptr || set->GetFocusItem() == nullptr) return;
  const UINT32 id = IdOf(set->GetFocusItem());
  if (id == kNoId) return;
  ShareRecord record;
  record.appId = id;
  record.flag = 1;
  ShareBroker::ODShowMBlogShareWindowEx(record, 0, 0, 1);
}

// Replays the items' effect without reading ids from the service again; that happens in
// OnAppsReload.
void AppScreenItemListCtrlLogic::RefreshView() {
  if (m_list != nullptr) m_list->PlayItemsEffect();
}

// ---- cut and paste

int AppScreenItemListCtrlLogic::GetIdsInListOrder(const OrvixItemVector& cells, ItemIdVector* out) {
  if (out == nullptr) return 0;
  // Cells may come in the order of selection, so each id is paired with its list index and sorted
  // by it. Cells at indexes 5, 2 and 3 with ids 11, 12 and 13 come out as 12, 13, 11.
  std::vector<std::pair<int, UINT32>> ordered;
  for (IOrvixItem* cell : cells) {
    ordered.emplace_back(m_list != nullptr ? m_list->GetItemIndex(cell) : 0, IdOf(cell));
  }
  // Without a list every index is 0, and the stable sort then keeps the order in which the cells
  // were given.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  out->clear();
  for (const auto& entry : ordered) out->push_back(entry.second);
  return static_cast<int>(out->size());
}

void AppScreenItemListCtrlLogic::OnCut() {
  if (!appscreen::IsActiveLogin() || m_clipBoard == nullptr) return;
  SelectSet* set = GetSelectSet();
  if (set == nullptr) return;
  OrvixItemVector cells;
  set->GetItems(&cells, false, true);
  ItemIdVector ids;
  // With nothing selected an earlier cut stays on the clipboard.
  if (GetIdsInListOrder(cells, &ids) == 0) return;
  (void)ReportClick(ids.size() == 1 ? "0x8001dd2" : "0x8001dd6");
  // Only the ids are stored; no item changes place until OnPaste.
  m_clipBoard->SetCutItems(ids);
  if (m_list != nullptr) m_list->MarkSelectionCut();
}

void AppScreenItemListCtrlLogic::OnPaste(POINT point) {
  (void)ReportClick("0x8001dd9");
  if (!appscreen::IsActiveLogin() || m_list == nullptr || m_clipBoard == nullptr) return;
  ATL::CComPtr<IOrvixItem> under;
  m_list->GetItemAt(m_list->HitTest(&point), &under);
  const UINT32 target = under ? IdOf(under) : kNoId;
  ItemIdVector held;
  m_clipBoard->GetItems(&held);
  // Pasting onto one of the cut items cancels the cut, since an item cannot be placed relative to
  // itself. With 101 and 102 cut and the pointer on 102, the clipboard is emptied and nothing
  // moves.
  if (target != kNoId && target != 0 && Contains(held, target)) {
    m_clipBoard->SetCutItems({});
    return;
  }
  (void)m_clipBoard->Paste(target, kNoId);
  if (SelectSet* set = GetSelectSet()) set->Clear();
}

// ---- drag and drop

bool AppScreenItemListCtrlLogic::CanDropOn(SelectSet* source, IOrvixItem* target) {
  // Answers only whether the target is a folder. Which folder it is and what is being dragged are
  // judged in OnDragOver and OnDrop.
  return source != nullptr && target != nullptr && static_cast<ItemType>(KindOf(target)) == ItemType::Folder;
}

// Judges a drag while it hovers. Into a folder applies only when intoCell is 1 and the cell is a
// folder; everything else counts as a place between cells.
bool AppScreenItemListCtrlLogic::OnDragOver(SelectSet* source, IOrvixItem* cell, int intoCell) {
  if (intoCell != 1 || cell == nullptr || static_cast<ItemType>(KindOf(cell)) != ItemType::Folder) {
    // Between the system folder's cells only its own applications move.
    if (m_containerId == kSystemFolderId && source != nullptr && source != GetSelectSet()) return false;
    return true;
  }
  // Nothing may be dropped into the system folder, whatever is dragged.
  if (IdOf(cell) == kSystemFolderId) return false;
  if (source == nullptr) return false;
  OrvixItemVector dragged;
  source->GetItems(&dragged, true, true);
  // A lone item must be able to move itself, so a folder or a built-in application is refused at
  // once.
  if (dragged.size() == 1) {
    const UINT32 id = IdOf(dragged.front());
    return !appscreen::IsFolderId(id) && !appscreen::IsBuiltInId(id);
  }
  // For several items one ordinary application is enough, because DropIntoFolder sorts out the
  // others. A folder, a built-in application and one ordinary application together are accepted;
  // an empty drag is not.
  return std::any_of(dragged.begin(), dragged.end(),
                     [](IOrvixItem* c) { return appscreen::IsOrdinaryAppId(IdOf(c)); });
}

void AppScreenItemListCtrlLogic::SortForFolder(const ItemIdVector& ids, ItemIdVector* move, bool* hasFolder,
                                               std::u16string* protectedNames) {
  // Results are added to the outputs without clearing them, so the caller passes fresh ones, as
  // DropIntoFolder does. The order of ids is kept in move.
  bool named = false;
  for (UINT32 id : ids) {
    if (appscreen::IsUserFolderId(id)) {
      *hasFolder = true;
    } else if (appscreen::IsSpecialAppId(id)) {
      if (named) *protectedNames += u"\u3001";
      *protectedNames += NameOf(id);
      named = true;
    } else {
      move->push_back(id);
    }
  }
}

// The first id's folder speaks for the rest, as the ids of a drag come from one selection. For
// items from elsewhere the sum may reach the limit but not pass it: a folder two short of it takes
// two ids and refuses three.
bool AppScreenItemListCtrlLogic::FitsInFolder(const ItemIdVector& ids, UINT32 folderId) {
  // Items that come from this same folder are never refused for its room.
  return ids.empty() || OXGetFolderIdOfApp(ids.front()) == folderId ||
         OXGetAppCountInFolder(folderId) + ids.size() <= appscreen::kMaxAppsInFolder;
}

bool AppScreenItemListCtrlLogic::DropIntoFolder(const ItemIdVector& ids, UINT32 folderId) {
  ItemIdVector move;
  bool hasFolder = false;
  std::u16string names;
  SortForFolder(ids, &move, &hasFolder, &names);
  // Only the ids that can move are counted. With three places free, three applications dragged
  // along with a folder still fit, and the folder is left behind with a notice.
  if (!FitsInFolder(move, folderId)) {
    (void)ShowBox(BundleText(u"DESKTOP_ALERT_FOLDER_ITEM_EXCEED"), 0x30);
    return false;
  }
  // At most one of these notices is shown, and the folder notice wins when both apply. Neither
  // stops the movable ids from moving.
  if (hasFolder) {
    (void)ShowBox(BundleText(u"APP_SCREEN_DRAG_FOLDER_INTO_FOLDER"), 0x30);
  } else if (!names.empty()) {
    (void)ShowBox(BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_PREFIX") + names + BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_SUFFIX"),
                  0x30);
  }
  // Nothing is left when the drag held only folders and protected items, and the service is not
  // called.
  if (move.empty()) return false;
  (void)OXMoveToFolder(move.data(), static_cast<DWORD>(move.size()), folderId, kNoId);
  (void)ReportClick(move.size() == 1 ? "0x8001c73" : "0x8001dd7");
  return true;
}

bool AppScreenItemListCtrlLogic::OnDrop(SelectSet* source, IOrvixItem* target, int mode) {
  if (source == nullptr || m_list == nullptr) return false;
  const UINT32 targetId = target != nullptr ? IdOf(target) : kNoId;
  OrvixItemVector dragged;
  source->GetItems(&dragged, true, true);
  if (dragged.empty()) return false;
  ItemIdVector ids;
  (void)GetIdsInListOrder(dragged, &ids);
  // Dropping onto one of the dragged items changes nothing, and the test comes before both kinds
  // of drop.
  if (Contains(ids, targetId)) return false;
  // Mode 1 means into the target cell, which must be a user folder; other modes place the items
  // among the list's cells.
  if (mode == 1) {
    if (target == nullptr || !appscreen::IsUserFolderId(targetId)) return false;
    return DropIntoFolder(ids, targetId);
  }
  // The cell just before the drop place, or the last cell when there is no target. If it is itself
  // being dragged, the drop counts as done without a call. In A, B, C, dropping B before C finds B
  // as the previous cell, so nothing moves.
  ATL::CComPtr<IOrvixItem> previous;
  if (target != nullptr) {
    m_list->GetPrevItem(target, &previous);
  } else if (m_list->GetItemCount() > 0) {
    m_list->GetItemAt(m_list->GetItemCount() - 1, &previous);
  }
  if (previous && std::find(dragged.begin(), dragged.end(), previous.p) != dragged.end()) return true;
  // kNoId as container means the page. targetId is kNoId here when the drop had no target cell.
  if (m_containerId == kNoId) {
    (void)OXMoveToPage(ids.data(), static_cast<DWORD>(ids.size()), targetId);
    return true;
  }
  // Between an open folder's cells the service decides: it refuses folders
  // and keeps no limit of its own.
  if (m_containerId == kSystemFolderId &&
      !std::all_of(ids.begin(), ids.end(), [](UINT32 id) { return OXGetFolderIdOfApp(id) == kSystemFolderId; })) {
    // A single id from outside the system folder refuses the whole drop, so two of its own
    // applications dragged with one from the page all stay put.
    return false;
  }
  (void)OXMoveToFolder(ids.data(), static_cast<DWORD>(ids.size()), m_containerId, targetId);
  // True tells that the request was sent; the service's own answer is not looked at.
  return true;
}

// Only reports the gesture, by whether fewer than two items were dragged; OnDrop has already dealt
// with the move.
bool AppScreenItemListCtrlLogic::OnDragEnd(SelectSet* source, int, int) {
  if (source == nullptr) return false;
  (void)ReportClick(source->GetCount() < 2 ? "0x8001c76" : "0x8001dd8");
  return true;
}

// ---- the service's callbacks

void AppScreenItemListCtrlLogic::RegisterAppPosCallbacks() {
  (void)OXRegisterAPAddAppCallback(&OnAppsAdded, this);
  (void)OXRegisterAPRemoveAppCallback(&OnAppsRemoved, this);
  (void)OXRegisterAPMoveAppCallback(&OnAppsMoved, this);
  (void)OXRegisterAPReloadCallback(&OnAppsReload, this);
  (void)OXRegisterAPUpdateAppCallback(&OnAppsUpdated, this);
}

// Each call repeats the function and user pointer used to register. It must run while the object
// is alive, since the callbacks use that pointer directly.
void AppScreenItemListCtrlLogic::UnregisterAppPosCallbacks() {
  (void)OXUnRegisterAPAddAppCallback(&OnAppsAdded, this);
  (void)OXUnRegisterAPRemoveAppCallback(&OnAppsRemoved, this);
  (void)OXUnRegisterAPMoveAppCallback(&OnAppsMoved, this);
  (void)OXUnRegisterAPReloadCallback(&OnAppsReload, this);
  (void)OXUnRegisterAPUpdateAppCallback(&OnAppsUpdated, this);
  m_messages.Detach();
  m_clipBoard = nullptr;
  m_folderPopup = nullptr;
  // Back to the page's id, so a folder's list needs SetContainerId again before it can match its
  // folder.
  m_containerId = kNoId;
}

// The page takes part like any folder, with kNoId as its entry in the array. A null or empty array
// names nobody.
bool AppScreenItemListCtrlLogic::IsNamed(const DWORD* containers, DWORD count) const {
  if (containers == nullptr) return false;
  return std::find(containers, containers + count, m_containerId) != containers + count;
}

// Static because the service takes plain function pointers. Every registered strategy is told of
// every change, so a list that isn't named has to drop the report here.
void CALLBACK AppScreenItemListCtrlLogic::OnAppsAdded(const DWORD* containers, DWORD containerCount,
                                                      const DWORD* items, DWORD itemCount, DWORD beforeId,
                                                      void* user) {
  AppScreenItemListCtrlLogic* self = Receiver(user);
  if (self == nullptr || containerCount == 0 || itemCount == 0 || !self->IsNamed(containers, containerCount)) return;
  (void)self->InsertItemIds(IdsOf(items, itemCount), beforeId, true);
}

// Needs no count checks: without containers IsNamed is false, and without items there is nothing
// to remove.
void CALLBACK AppScreenItemListCtrlLogic::OnAppsRemoved(const DWORD* containers, DWORD containerCount,
                                                        const DWORD* items, DWORD itemCount, void* user) {
  AppScreenItemListCtrlLogic* self = Receiver(user);
  if (self == nullptr || !self->IsNamed(containers, containerCount)) return;
  (void)self->RemoveItemIds(IdsOf(items, itemCount), true);
}

void CALLBACK AppScreenItemListCtrlLogic::OnAppsMoved(const DWORD* containers, DWORD containerCount,
                                                      const DWORD* items, DWORD itemCount, DWORD beforeId,
                                                      void* user) {
  AppScreenItemListCtrlLogic* self = Receiver(user);
  if (self == nullptr || containerCount == 0 || itemCount == 0 || !self->IsNamed(containers, containerCount)) return;
  (void)self->MoveItemIds(IdsOf(items, itemCount), beforeId);
}

void CALLBACK AppScreenItemListCtrlLogic::OnAppsReload(void* user) {
  AppScreenItemListCtrlLogic* self = Receiver(user);
  if (self == nullptr) return;
  // The list is emptied first because the loading below only inserts; otherwise the old items
  // would still be there beside the new ones.
  self->Clear(true);
  if (self->m_containerId == kNoId) {
    self->LoadPage();
    return;
  }
  // A folder's list reloads its folder, not the page.
  ItemIdVector ids;
  // The count is read once and the ids are taken by position, so the list gets the folder's order
  // from the service.
  const DWORD n = OXGetAppCountInFolder(self->m_containerId);
  for (DWORD i = 0; i < n; ++i) ids.push_back(OXGetAppIdInFolder(self->m_containerId, i));
  (void)self->InsertItemIds(ids, kNoId, false);
}

void CALLBACK AppScreenItemListCtrlLogic::OnAppsUpdated(const DWORD*, DWORD, const DWORD*, DWORD, void*) {}

// Inserts the page's ids in the service's order and clears nothing, so a list that already holds
// items must be cleared first, as OnAppsReload does.
void AppScreenItemListCtrlLogic::LoadPage() {
  const DWORD n = OXGetAppCountInPage();
  LogWrite(u"file", __LINE__, u"func", 3, u"AppScreen", u"App count in page, Count = %d", static_cast<int>(n));
  ItemIdVector ids;
  ids.reserve(n);
  for (DWORD i = 0; i < n; ++i) ids.push_back(OXGetAppIdInPage(i));
  (void)InsertItemIds(ids, kNoId, false);
}
