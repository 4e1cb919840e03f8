/*
 * Adds to the shared app-screen list logic what is particular to a folder: its own menu, pasting
 * into it and the empty text. OnContextMenu picks a menu by focus and selection; a paste command
 * goes through OnMenuCommand to OnPaste, which turns the point into a target id, sorts out what
 * may not enter and leaves the move to the clipboard helper. The overrides that change the ids
 * call the base first and FollowCount after, so the frame sees the new count.
 */
#include "appscreen/FolderItemListCtrlLogic.h"

#include <algorithm>

#include "appscreen/ClipBoardHelper.h"
#include "appscreen/FolderFrame.h"
#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/ShellAidBinding.h"
#include "iconplace/iconplace.h"
#include "itemgrid/ItemGridLayout.h"
#include "itemgrid/RightButtonMenu.h"
#include "itemgrid/SelectSet.h"
#include "winapi/window.h"

using appscreen::BundleText;
using appscreen::kNoId;
using appscreen::NameOf;

FolderItemListCtrlLogic::FolderItemListCtrlLogic() = default;

FolderItemListCtrlLogic::~FolderItemListCtrlLogic() { SetOwnerFrame(nullptr); }

void FolderItemListCtrlLogic::SetOwnerFrame(FolderFrame* frame) {
  if (frame == m_ownerFrame) return;
  if (frame != nullptr) frame->AddRef();
  // The member is replaced before the old frame is released, because Release may destroy that
  // frame, whose teardown comes back here and must find nullptr. Release stays last: the frame
  // contains this object.
  FolderFrame* old = m_ownerFrame;
  m_ownerFrame = frame;
  if (old != nullptr) old->Release();
}

bool FolderItemListCtrlLogic::OnMenuCommand(int command, POINT* point) {
  if (command == RightButtonMenu::kRefresh) {
    // Only replays the effect; the ids are not reloaded.
    if (m_list != nullptr) m_list->PlayItemsEffect();
    return true;
  }
  if (command == RightButtonMenu::kPaste) {
    OnPaste(point != nullptr ? *point : POINT{-1, -1});
    return true;
  }
  return AppScreenItemListCtrlLogic::OnMenuCommand(command, point);
}

bool FolderItemListCtrlLogic::OnContextMenu(POINT) {
  SelectSet* set = GetSelectSet();
  if (set == nullptr) return false;
  // The focus item decides first: without one the folder's own menu opens, whatever the selection
  // count.
  if (set->GetFocusItem() == nullptr) {
    ShowFolderMenu();
  } else if (set->GetCount() > 1) {
    ShowSelectionMenu();
  } else {
    ShowItemMenu();
  }
  return true;
}

bool FolderItemListCtrlLogic::OnDragLeave() {
  if (m_list == nullptr) return false;
  // The card's window goes at once; the card is not told.
  HWND hwnd = nullptr;
  if (SUCCEEDED(m_list->GetWindowHandle(&hwnd)) && hwnd != nullptr) (void)ShowWindow(hwnd, SW_HIDE);
  return true;
}

bool FolderItemListCtrlLogic::CreateFolderMenu() {
  if (m_list == nullptr) return false;
  if (!m_folderMenu) m_folderMenu = std::make_unique<RightButtonMenu>();
  ATL::CComPtr<ILXElement> window;
  if (FAILED(m_list->GetHostWindow(&window)) || !window) return false;
  m_folderMenu->Create(window, this);
  return true;
}

void FolderItemListCtrlLogic::ShowFolderMenu() {
  if (!appscreen::IsActiveLogin() || !CreateFolderMenu()) return;
  const bool canPaste = m_clipBoard != nullptr && m_clipBoard->HasItems() && m_containerId != kSystemFolderId;
  m_folderMenu->AddCommand(RightButtonMenu::kPaste, canPaste);
  m_folderMenu->AddCommand(RightButtonMenu::kRefresh, true);
  m_folderMenu->ShowAtCursor();
}

POINT FolderItemListCtrlLogic::ScreenToListPoint(POINT point) {
  HWND hwnd = nullptr;
  RECT window{};
  if (m_list != nullptr && SUCCEEDED(m_list->GetWindowHandle(&hwnd)) && IsWindow(hwnd) && GetWindowRect(hwnd, &window)) {
    // With the window at (400, 300), screen point (450, 380) becomes (50, 80). Without a window
    // the point is returned unchanged.
    point.x -= window.left;
    point.y -= window.top;
  }
  return point;
}

void FolderItemListCtrlLogic::ShowTip(const std::u16string& text) {
  if (m_list == nullptr) return;
  (void)Util::ShowODMessageBox(nullptr, text.c_str(), LoadConfigString(u"OD_TIP"), 0x30);
}

void FolderItemListCtrlLogic::OnPaste(POINT point) {
  (void)ReportClick("0x8001dd9");
  if (m_list == nullptr || m_list->GetGridLayout() == nullptr) return;
  // The system folder takes nothing from elsewhere; its menu greys paste too.
  if (m_containerId == kSystemFolderId) return;
  const int index = m_list->GetGridLayout()->IndexFromPoint(ScreenToListPoint(point));
  ATL::CComPtr<IOrvixItem> under;
  m_list->GetItemAt(index, &under);
  UINT32 target = kNoId;
  if (under) (void)under->get_Id(&target);
  if (m_clipBoard == nullptr) return;
  ItemIdVector ids;
  m_clipBoard->GetItems(&ids);
  if (ids.empty()) return;
  // Pasting onto one of the cut items calls the cut off: listeners are told of an empty set and
  // nothing moves.
  if (target != kNoId && target != 0 && std::find(ids.begin(), ids.end(), target) != ids.end()) {
    m_clipBoard->SetCutItems({});
    return;
  }
  bool hasFolder = false;
  bool refused = false;
  std::u16string refusal = BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_PREFIX");
  DWORD applications = 0;
  for (UINT32 id : ids) {
    if (appscreen::IsUserFolderId(id)) {
      hasFolder = true;
    } else if (appscreen::IsSpecialAppId(id)) {
      // Names are joined by the ideographic comma between the prefix and the suffix added below.
      if (refused) refusal += u"\u3001";
      refusal += NameOf(id);
      refused = true;
    } else {
      ++applications;
    }
  }
  // Applications cut from this same folder never hit the limit.
  if (OXGetFolderIdOfApp(ids.front()) != m_containerId &&
      OXGetAppCountInFolder(m_containerId) + applications > appscreen::kMaxAppsInFolder) {
    ShowTip(BundleText(u"DESKTOP_ALERT_FOLDER_ITEM_EXCEED"));
    return;
  }
  // The folder tip takes precedence over the refused names; after either one the paste still goes
  // on with the rest.
  if (hasFolder) {
    ShowTip(BundleText(u"APP_SCREEN_DRAG_FOLDER_INTO_FOLDER"));
  } else if (refused) {
    ShowTip(refusal + BundleText(u"DESKTOP_ALERT_CANNOT_REMOVE_SUFFIX"));
  }
  // Paste counts every held id, so it can refuse what passed above: with 19 applications in the
  // folder, one application and one folder from elsewhere make 20 there but 21 here. The cut then
  // stays, while the selection is cleared all the same.
  if (m_clipBoard->Paste(target, m_containerId) == CClipBoardHelper::kPasted) {
    if (m_list != nullptr) m_list->ClearCutMarks();
    FollowCount();
  }
  if (SelectSet* set = GetSelectSet()) set->Clear();
}

void FolderItemListCtrlLogic::RegisterAppPosCallbacks() { AppScreenItemListCtrlLogic::RegisterAppPosCallbacks(); }

void FolderItemListCtrlLogic::UnregisterAppPosCallbacks() {
  // The menu was given this object, so it goes first. SetOwnerFrame may drop the frame's last
  // reference, and the base call still follows, so the caller must hold one of its own.
  m_folderMenu.reset();
  SetOwnerFrame(nullptr);
  AppScreenItemListCtrlLogic::UnregisterAppPosCallbacks();
}

void FolderItemListCtrlLogic::FollowCount() {
  // The owner is null until CreateList sets it and again after unregistering; id changes then
  // leave the text alone.
  if (m_ownerFrame != nullptr) m_ownerFrame->UpdateEmptyText();
}

bool FolderItemListCtrlLogic::InsertItemIds(const ItemIdVector& ids, UINT32 beforeId, bool locate) {
  const bool changed = AppScreenItemListCtrlLogic::InsertItemIds(ids, beforeId, locate);
  // Runs whatever the base returned: the text is set from the current count, so a repeat changes
  // nothing.
  FollowCount();
  return changed;
}

bool FolderItemListCtrlLogic::RemoveItemIds(const ItemIdVector& ids, bool purge) {
  const bool changed = AppScreenItemListCtrlLogic::RemoveItemIds(ids, purge);
  FollowCount();
  return changed;
}

void FolderItemListCtrlLogic::Clear(bool purge) {
  AppScreenItemListCtrlLogic::Clear(purge);
  FollowCount();
}
