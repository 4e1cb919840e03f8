/*
 * Shows applications sorted by class into stacked blocks and keeps their order in a file. Ids from
 * a load or a service callback first collect in the pending list of their category;
 * ApplyChangeCommand then hands each list to its container, empties it and hides blocks left
 * without items. Create builds the blocks, loads them, registers for changes and starts the save
 * timer, in that order. Teardown stops those sources first, saves, and only then drops the
 * containers that hold the ids.
 */
#include "appscreen/ClassModeView.h"

#include <map>
#include <unordered_set>

#include "appscreen/AppScreenItemMgr.h"
#include "appscreen/AppScreenRules.h"
#include "appscreen/ClassContainer.h"
#include "appscreen/ClassifyViewFile.h"
#include "core/BatchInfoFetcher.h"
#include "core/ConfigString.h"
#include "core/JsonValue.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "iconplace/iconplace.h"
#include "infohub/infohub.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/JointSelector.h"
#include "itemgrid/RightButtonMenu.h"
#include "itemgrid/SelectSet.h"
#include "uikit/LXScrollView.h"
#include "uikit/LXUtil.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/input.h"

namespace {

constexpr LPCWSTR kTag = u"AppScreen";

// user is the this pointer given in RegisterCallbacks, which has to be passed as a CClassModeView
// pointer for this cast to hold.
CClassModeView* Receiver(void* user) { return static_cast<CClassModeView*>(user); }

// A value outside the enum gives null, and ApplyChangeCommand then logs nothing.
const char16_t* CommandText(CClassModeView::ChangeCommand code) {
  switch (code) {
    case CClassModeView::ChangeCommand::Add:
      return u"CHANGE_CMD_ADD";
    case CClassModeView::ChangeCommand::Remove:
      return u"CHANGE_CMD_REMOVE";
    case CClassModeView::ChangeCommand::Move:
      return u"CHANGE_CMD_MOVE";
    case CClassModeView::ChangeCommand::Update:
      return u"CHANGE_CMD_UPDATE";
    case CClassModeView::ChangeCommand::Reload:
      return u"CHANGE_CMD_RELOAD";
  }
  return nullptr;
}

ItemIdVector AllApps() {
  const DWORD count = OXGetAllAppCount();
  if (count == 0) return {};
  ItemIdVector ids(count);
  const DWORD filled = OXGetAllAppList(reinterpret_cast<DWORD*>(ids.data()), count);
  // The service is asked twice and its list may differ between the calls. If 12 were counted and
  // 10 filled, the two spare entries are cut off; a larger answer is capped at the buffer's size.
  ids.resize(std::min(filled, count));
  return ids;
}

}  // namespace

CClassModeView::CClassModeView() {
  // The rows exist from the start, but their containers come only in BuildCategories. Row order is
  // also the order of the blocks on screen and of the lists in the saved file.
  for (int row = 0; row < AppClass::kCount; ++row) m_categories.push_back(std::make_unique<AppClass>(row));
}

CClassModeView::~CClassModeView() {
  if (m_element && !m_tornDown) {
    DestroyLists();
    // Destroy runs Teardown through the destroy listener, and Teardown releases m_element; this
    // extra reference keeps the element alive until Destroy returns.
    ATL::CComPtr<ILXFrame> element(m_element);
    (void)element->Destroy();
  }
  // Without an element destroy (a failed create) the teardown still runs.
  if (!m_tornDown) (void)Teardown(nullptr);
}

void CClassModeView::DestroyLists() {
  for (const auto& category : m_categories) {
    ClassContainer* container = category->Container();
    if (container == nullptr) continue;
    // Holds a reference of its own, so the list outlives its Destroy call.
    ATL::CComPtr<IItemListCtrl> list;
    container->GetItemList(&list);
    if (list) (void)list->Destroy();
  }
}

bool CClassModeView::Create(ILXFrame* parent, AppScreenItemMgr* mgr) {
  if (parent == nullptr || mgr == nullptr) return false;
  m_itemMgr = mgr;
  const CZRStringW layout = Util::GetXtmlPrefix() + u"appscreen.xml|ClassModeView";
  // CComPtr's address operator expects an empty pointer, so an earlier element is let go before
  // the create call writes a new one.
  m_element.Release();
  if (FAILED(CreateLXElementByXtmlAs(layout.GetString(), &m_element, parent, nullptr)) || !m_element) return false;
  m_destroy.SetMethod(&CClassModeView::Teardown);
  (void)m_element->AddDestroyListener(m_destroy.Get());
  // Blocks have to exist before the load, because ApplyChangeCommand passes over a category
  // without a container. Callbacks are registered last, so that a change finds the lists already
  // filled.
  BuildCategories();
  LoadApps();
  RegisterCallbacks();
  m_timer.SetMethod(&CClassModeView::OnTimer);
  (void)m_timer.SetInterval(kSaveTimerMs, kSaveTimer);
  return true;
}

bool CClassModeView::GetScrollView(ILXScrollView** out) {
  return m_element && GetChildScrollView(m_element, kScrollViewName, out);
}

// Each part is made only if it is not there yet, so a repeated call fills gaps and keeps existing
// containers with their items.
void CClassModeView::BuildCategories() {
  if (m_itemMgr == nullptr) return;
  ATL::CComPtr<ILXScrollView> scroll;
  if (!GetScrollView(&scroll)) return;
  if (!m_jointSelector) {
    m_jointSelector = std::make_unique<JointSelector>();
    ATL::CComPtr<ILXFrame> parentFrame;
    ATL::CComPtr<ILXFrame> host;
    // The selector's host frame is two levels above this view's element; if either parent is
    // missing, the selector goes on without one.
    if (SUCCEEDED(m_element->GetParentFrame(&parentFrame)) && parentFrame &&
        SUCCEEDED(parentFrame->GetParentFrame(&host)) && host) {
      m_jointSelector->SetHostFrame(host);
    }
    m_jointSelector->SetScrollContainer(scroll);
  }
  if (!m_column) {
    ATL::CComPtr<ILXFrame> column;
    if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Panel, __uuidof(ILXFrame),
                                         reinterpret_cast<void**>(&column))) &&
        column) {
      // Blocks one under another, hidden ones taking no room; the column as
      // tall as they are, so the scroll view knows its content.
      (void)column->SetStackMode(2, 0);
      (void)column->SetLayoutRecord(LXLayoutRecord{LXLAYOUT_FIXED, 0, LXLAYOUT_CONTENT, 0});
      (void)column->SetAnchor(u"TOPLEFT,RIGHT");
      // m_column is set only once the panel is created, so after a failure no blocks are built
      // under a dead column.
      if (SUCCEEDED(column->Create(scroll, 0))) m_column = column;
    }
  }
  if (m_column) {
    for (const auto& category : m_categories) {
      if (category->Container() != nullptr) continue;
      auto container = std::make_unique<ClassContainer>();
      // Ownership passes to the category on the next line, so the rest of the loop works through
      // this plain pointer.
      ClassContainer* raw = container.get();
      category->SetContainer(std::move(container));
      (void)raw->BuildLayout(m_column, category->IconPath(), scroll, m_itemMgr);
      raw->SetFolderPopup(m_folderPopup);
      raw->SetClipBoardHelper(m_clipBoard);
      ATL::CComPtr<IItemListCtrl> list;
      raw->GetItemList(&list);
      // A failed BuildLayout shows up here as a missing list; the container stays in its category
      // but takes no part in joint selection.
      if (list) {
        (void)list->SetOption(ItemListCtrl::kCellFrameSwitch, 1);
        m_jointSelector->AddItemList(list, -1);
      }
    }
  }
  UpdateCategoryVisibility();
}

// An unmatched class ends at the kOtherId category. The search stops there, so a category placed
// after it would never be reached.
AppClass* CClassModeView::FindCategory(int classId) {
  for (const auto& category : m_categories) {
    if (category->Matches(classId) || category->Id() == AppClass::kOtherId) return category.get();
  }
  return nullptr;
}

void CClassModeView::LoadApps() {
  // The flag belongs to the file of the previous load; a reload may be for another account and
  // judges its own file afresh.
  m_moveAsideBeforeSave = false;
  m_savePath = ClassifyViewPath(GetCurrentAccount());
  const ItemIdVector all = AllApps();
  // A load that found nothing has nothing to keep: the file stays as it was.
  if (all.empty()) m_savePath.clear();
  // Only status 2 restores the saved order; with any other status the applications come in service
  // order.
  if (GetLoginStatus() == 2) {
    LoadClassifyView(all);
  } else {
    LoadAllApps(all);
  }
  // Reload also visits categories with nothing pending, which is how applications from an earlier
  // load disappear.
  ApplyChangeCommand(ChangeCommand::Reload);
}

// An empty result turns off both reading and saving, since LoadClassifyView and SaveClassifyView
// test the path. Account 0 goes straight to the per-user folder.
std::u16string CClassModeView::ClassifyViewPath(DWORD account) {
  std::u16string dir = account != 0 ? PathUtil::GetAccountDataDir(account) : std::u16string();
  // Without an account folder the per-user data folder holds the file;
  // never the process's current folder.
  if (dir.empty()) dir = PathUtil::GetUserDataDir();
  if (dir.empty()) {
    LogWrite(u"file", __LINE__, u"func", 3, kTag, u"%s", u"classify view: no data folder, not read or saved");
    return {};
  }
  return dir + ClassifyViewFile::kFileName;
}

void CClassModeView::LoadAllApps(const ItemIdVector& all) {
  if (all.empty()) return;
  (void)SortIntoCategories(reinterpret_cast<const DWORD*>(all.data()), static_cast<DWORD>(all.size()));
}

// Only fills pending lists; the caller has to follow with ApplyChangeCommand. Ids of 0 and ids
// without a class are dropped, yet the result is still true, as false means only a null or empty
// input.
bool CClassModeView::SortIntoCategories(const DWORD* ids, DWORD count) {
  if (ids == nullptr || count < 1) return false;
  for (DWORD i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;
    int classId = -1;
    if (!AppClass::GetAppClassId(ids[i], &classId)) continue;
    if (AppClass* category = FindCategory(classId)) category->Pending().push_back(ids[i]);
  }
  return true;
}

// Merges the saved order with what the service lists now. If the service has 1, 2, 3, 4, the file
// holds 3, 9, 1, 3, and all share a class id equal to their category's id, the result is 3, 1, 2,
// 4: the unknown 9 and the second 3 fall out, and the unsaved 2 and 4 follow.
void CClassModeView::LoadClassifyView(const ItemIdVector& all) {
  if (all.empty()) return;
  std::string bytes;
  if (m_savePath.empty() || !JsonUtil::ReadWholeFile(m_savePath.c_str(), bytes)) {
    // A file that doesn't exist keeps the path, so the first save can create it; only one that
    // exists but can't be read turns saving off.
    if (!m_savePath.empty() && GetFileAttributesW(m_savePath.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // There but unreadable: never replaced by a save of service order.
      LogWrite(u"file", __LINE__, u"func", 3, kTag, u"%s", u"classify view: file unreadable, not saved");
      m_savePath.clear();
    }
    (void)SortIntoCategories(reinterpret_cast<const DWORD*>(all.data()), static_cast<DWORD>(all.size()));
    return;
  }
  ItemIdVector fileIds;
  const ClassifyViewFile::ReadResult result = ClassifyViewFile::Parse(bytes, &fileIds);
  if (result == ClassifyViewFile::ReadResult::Malformed || result == ClassifyViewFile::ReadResult::NoArray) {
    LogWrite(u"file", __LINE__, u"func", 3, kTag, u"%s", u"classify view: file does not parse; kept aside on save");
    m_moveAsideBeforeSave = true;
  }
  // Ids are erased as the file claims them, which both rejects repeats and leaves the applications
  // the file doesn't know.
  std::unordered_set<UINT32> remaining(all.begin(), all.end());
  std::map<int, ItemIdVector> groups;
  bool systemFolderTaken = false;
  for (UINT32 id : fileIds) {
    if (remaining.erase(id) == 0) {
      // The system folder stands even when the service does not list it;
      // once, as a list holds an id only once.
      if (id != kSystemFolderId || systemFolderTaken) continue;
    }
    if (id == kSystemFolderId) systemFolderTaken = true;
    int classId = -1;
    if (!AppClass::GetAppClassId(id, &classId)) continue;
    if (AppClass* category = FindCategory(classId)) groups[category->Id()].push_back(id);
  }
  // Walks the service's list rather than the set, because an unordered set would lose the service
  // order of the new applications.
  for (UINT32 id : all) {
    if (remaining.count(id) == 0) continue;
    if (id == kSystemFolderId && systemFolderTaken) continue;
    int classId = -1;
    if (AppClass::GetAppClassId(id, &classId)) groups[classId].push_back(id);
  }
  for (auto& [key, ids] : groups) {
    if (AppClass* category = FindCategory(key)) {
      // Several keys can lead to one category, as unmatched classes share kOtherId, so the ids are
      // appended instead of assigned.
      category->Pending().insert(category->Pending().end(), ids.begin(), ids.end());
    }
  }
}

// The one place where pending ids reach the containers. Every category with a container leaves
// with an empty pending list, so no id is carried into the next command.
void CClassModeView::ApplyChangeCommand(ChangeCommand code) {
  if (const char16_t* text = CommandText(code)) LogWriteText(u"file", __LINE__, u"func", 3, kTag, text);
  for (const auto& category : m_categories) {
    ClassContainer* container = category->Container();
    if (container == nullptr) continue;
    ItemIdVector& pending = category->Pending();
    // An empty list means no work for the other commands, but Reload must still clear the
    // container.
    if (code != ChangeCommand::Reload && pending.empty()) continue;
    switch (code) {
      case ChangeCommand::Add:
        for (UINT32 id : pending) LogFormat(u"file", __LINE__, u"func", 3, u"appscreen", u"Add App ID = %d", id);
        (void)container->InsertItemIds(pending, appscreen::kNoId, false);
        break;
      case ChangeCommand::Remove:
        (void)container->RemoveItemIds(pending, true);
        break;
      case ChangeCommand::Move:
        (void)container->MoveItemIds(pending, appscreen::kNoId);
        break;
      case ChangeCommand::Update:
        (void)container->RefreshItems(pending);
        break;
      case ChangeCommand::Reload:
        if (container->GetItemList() != nullptr) container->Clear(true);
        if (!pending.empty()) (void)container->InsertItemIds(pending, appscreen::kNoId, false);
        break;
    }
    category->ClearPending();
  }
  // Adding the first item or removing the last one changes whether a block should show, so
  // visibility is worked out again after each command.
  UpdateCategoryVisibility();
}

void CClassModeView::UpdateCategoryVisibility() {
  for (const auto& category : m_categories) {
    if (ClassContainer* container = category->Container()) container->SetBlockHidden(container->GetIdCount() == 0);
  }
}

// The same application can be reported by the add, install, info and batch callbacks, so ids that
// any container already holds are filtered out before sorting. If none are left,
// SortIntoCategories returns false and no command runs.
void CClassModeView::AddApps(const DWORD* ids, DWORD count) {
  if (ids == nullptr || count == 0) return;
  std::vector<DWORD> kept;
  for (DWORD i = 0; i < count; ++i) {
    bool held = false;
    for (const auto& category : m_categories) {
      ClassContainer* container = category->Container();
      if (container != nullptr && container->FindId(ids[i])) {
        held = true;
        break;
      }
    }
    if (!held) kept.push_back(ids[i]);
  }
  if (SortIntoCategories(kept.data(), static_cast<DWORD>(kept.size()))) ApplyChangeCommand(ChangeCommand::Add);
}

void CClassModeView::RemoveApps(const DWORD* ids, DWORD count) {
  if (ids == nullptr || count < 1) return;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD id = ids[i];
    // An application the service still knows is kept, so a removal notice alone does not take it
    // off the screen.
    if (id == 0 || id == appscreen::kNoId || OXIsExist(id) != 0) continue;
    for (const auto& category : m_categories) {
      // The id is queued for every category instead of being looked up by class, so removal
      // doesn't depend on the service still giving a class for it. Categories without a container
      // are left out because ApplyChangeCommand would never empty their lists.
      if (category->Container() != nullptr) category->Pending().push_back(id);
    }
  }
  ApplyChangeCommand(ChangeCommand::Remove);
}

void CClassModeView::RequestAppInfo(UINT32 id) {
  // Made on first use and reports back to this view, so Teardown destroys it before the lists go.
  if (!m_fetcher) m_fetcher = std::make_unique<CBatchInfoFetcher>(this);
  m_fetcher->FetchApps({id}, 1);
}

void CClassModeView::OnBatchInfoFetched(uint32_t appId) {
  const DWORD id = appId;
  // Gives an application that had no class when it was first added another try; one already shown
  // is filtered out by AddApps.
  AddApps(&id, 1);
}

void CALLBACK CClassModeView::OnAppsAdded(const DWORD*, DWORD, const DWORD* items, DWORD itemCount, DWORD,
                                          void* user) {
  CClassModeView* view = Receiver(user);
  if (view == nullptr || items == nullptr || itemCount == 0) return;
  for (DWORD i = 0; i < itemCount; ++i) {
    // New applications get their details requested as well, and the answer comes back through
    // OnBatchInfoFetched.
    if (OXIsNewApp(items[i]) != 0) view->RequestAppInfo(items[i]);
  }
  view->AddApps(items, itemCount);
}

void CALLBACK CClassModeView::OnAppsRemoved(const DWORD*, DWORD, const DWORD* items, DWORD itemCount, void* user) {
  if (CClassModeView* view = Receiver(user)) view->RemoveApps(items, itemCount);
}

void CALLBACK CClassModeView::OnReload(void* user) {
  if (CClassModeView* view = Receiver(user)) view->LoadApps();
}

void CALLBACK CClassModeView::OnAppsUpdated(const DWORD*, DWORD, const DWORD* items, DWORD itemCount, void* user) {
  CClassModeView* view = Receiver(user);
  // Updated ids take the same path through the pending lists as added ones, but end in
  // RefreshItems, so nothing is inserted.
  if (view != nullptr && view->SortIntoCategories(items, itemCount)) view->ApplyChangeCommand(ChangeCommand::Update);
}

void CALLBACK CClassModeView::OnAppInfoUpdated(DWORD appId, DWORD, void* user) {
  if (CClassModeView* view = Receiver(user)) view->AddApps(&appId, 1);
}

void CALLBACK CClassModeView::OnAppInstalled(DWORD appId, DWORD, DWORD success, void* user) {
  CClassModeView* view = Receiver(user);
  // Only the low byte of success counts: 0x101 adds the application, 0x100 does not.
  if (view != nullptr && (success & 0xFF) != 0) view->AddApps(&appId, 1);
}

// The service gets a raw pointer to this view, so each registration here needs its counterpart,
// with the same function and pointer, in UnregisterCallbacks. The flag keeps both from running
// twice.
void CClassModeView::RegisterCallbacks() {
  if (m_callbacksRegistered) return;
  m_callbacksRegistered = true;
  (void)OXRegisterAPAddAppCallback(&OnAppsAdded, this);
  (void)OXRegisterAPRemoveAppCallback(&OnAppsRemoved, this);
  (void)OXRegisterAPReloadCallback(&OnReload, this);
  (void)OXRegisterAPUpdateAppCallback(&OnAppsUpdated, this);
  (void)DLW_OXAddSimpleAppInfoUpdatedCallback(&OnAppInfoUpdated, this);
  (void)DLW_ODRegisterAppInstallCallback(&OnAppInstalled, this);
}

void CClassModeView::UnregisterCallbacks() {
  if (!m_callbacksRegistered) return;
  m_callbacksRegistered = false;
  (void)OXUnRegisterAPAddAppCallback(&OnAppsAdded, this);
  (void)OXUnRegisterAPRemoveAppCallback(&OnAppsRemoved, this);
  (void)OXUnRegisterAPReloadCallback(&OnReload, this);
  (void)OXUnRegisterAPUpdateAppCallback(&OnAppsUpdated, this);
  (void)DLW_OXDelSimpleAppInfoUpdatedCallback(&OnAppInfoUpdated, this);
  (void)DLW_ODUnRegisterAppInstallCallback(&OnAppInstalled, this);
}

HRESULT CClassModeView::OnTimer(UINT timerId) {
  if (timerId == kSaveTimer) (void)SaveClassifyView();
  return S_OK;
}

// Writes one id list per container in category order. The timer and Teardown both come here, and
// an empty path means there is nothing to write to.
bool CClassModeView::SaveClassifyView() {
  // Whatever the login status: the lists go to the file they were loaded for.
  if (m_savePath.empty()) return false;
  std::vector<ItemIdVector> lists;
  for (const auto& category : m_categories) {
    ClassContainer* container = category->Container();
    if (container == nullptr) continue;
    ItemIdVector ids;
    container->GetItemIds(&ids);
    lists.push_back(std::move(ids));
  }
  const std::string text = ClassifyViewFile::Serialize(lists);
  if (m_moveAsideBeforeSave) {
    const std::u16string aside = m_savePath + u".bad";
    // On failure the flag stays set, so the damaged file is not overwritten and the next timer
    // tick tries again.
    if (!MoveFileExW(m_savePath.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      LogWrite(u"file", __LINE__, u"func", 3, kTag, u"%s", u"classify view: file not kept aside; not saved");
      return false;
    }
    // Cleared after the first successful move; otherwise the next save would replace the kept copy
    // with the file just written.
    m_moveAsideBeforeSave = false;
  }
  return WriteFileReplacing(m_savePath, text.data(), text.size());
}

// Reached from the element's destroy notice or straight from the destructor, whichever comes
// first; the flag is set at once so that a nested call returns immediately.
HRESULT CClassModeView::Teardown(ILXElement*) {
  if (m_tornDown) return S_OK;
  m_tornDown = true;
  // Callbacks, fetcher and timer all hold a way back into this view, so they stop before anything
  // they use is released.
  UnregisterCallbacks();
  m_fetcher.reset();
  m_timer.Erase(kSaveTimer);
  m_timer.SetMethod(nullptr);
  (void)SaveClassifyView();
  if (m_element && m_destroy.Get() != nullptr) (void)m_element->RemoveDestroyListener(m_destroy.Get());
  m_column.Release();
  m_element.Release();
  // The selector lets go of its lists while their containers still exist, and is itself deleted
  // after them.
  if (m_jointSelector) m_jointSelector->Detach();
  m_categories.clear();
  m_jointSelector.reset();
  return S_OK;
}

// A nonzero hide always hides the bar. Zero shows it only if the content overflows: a column of
// 900 in a view of 600 shows it, while one of 400 leaves the bar as it was.
void CClassModeView::UpdateScrollBar(int hide) {
  ATL::CComPtr<ILXScrollView> scroll;
  if (!GetScrollView(&scroll)) return;
  ATL::CComPtr<ILXScrollBar> bar;
  if (FAILED(scroll->GetVScrollBar(&bar)) || !bar) return;
  if (hide != 0) {
    (void)bar->SetHidden(hide);
    return;
  }
  if (!m_column) return;
  SIZE column{};
  SIZE view{};
  (void)m_column->GetSize(&column);
  (void)scroll->GetSize(&view);
  if (column.cy > view.cy) (void)bar->SetHidden(FALSE);
}

// Gives the keyboard focus to the first list that has a focus item, or failing that to the first
// list with items. If the first block has items and the third has the focus item, the third wins.
// With all lists empty, the focus stays where it is.
void CClassModeView::RelayControlOperation() {
  IItemListCtrl* target = nullptr;
  for (const auto& category : m_categories) {
    ClassContainer* container = category->Container();
    IItemListCtrl* list = container != nullptr ? container->GetItemList() : nullptr;
    if (list == nullptr) continue;
    SelectSet* set = list->GetSelectSet();
    if (set != nullptr && set->GetFocusItem() != nullptr) {
      target = list;
      break;
    }
    if (target == nullptr && container->GetIdCount() > 0) target = list;
  }
  if (target != nullptr) (void)target->SetFocus();
}

void CClassModeView::SetActive(int active) {
  // The selector is switched along with the lists, so a hidden view doesn't go on selecting.
  if (m_jointSelector) m_jointSelector->SetEnabled(active != 0);
  // The views share the item manager's cells: a hidden view's lists make and
  // place none, and take theirs back when shown.
  for (const auto& category : m_categories) {
    ClassContainer* container = category->Container();
    if (container != nullptr && container->GetItemList() != nullptr) {
      (void)container->GetItemList()->SetEnabled(active != 0 ? TRUE : FALSE);
    }
  }
}

ClassContainer* CClassModeView::FindContainerUnderCursor() {
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return nullptr;
  for (const auto& category : m_categories) {
    ClassContainer* container = category->Container();
    if (container != nullptr && container->HitTest(cursor)) return container;
  }
  return nullptr;
}

// The background menu is refused only when the cursor is over a block that has a focus item;
// outside all blocks it is allowed.
bool CClassModeView::IsBackgroundMenuAllowed() {
  ClassContainer* container = FindContainerUnderCursor();
  return container == nullptr || container->HasNoFocusItem();
}

void CClassModeView::PrepareBackgroundMenu(RightButtonMenu* menu) {
  if (menu == nullptr) return;
  // Lets the block under the cursor work on the menu; outside all blocks the menu stays as the
  // caller made it.
  if (ClassContainer* container = FindContainerUnderCursor()) container->OnItemOpened(menu);
}

bool CClassModeView::OnBackgroundMenuCommand(int command, POINT) {
  // Refresh is the only command acted on; the others return true without effect.
  if (command == RightButtonMenu::kRefresh) RefreshAll();
  return true;
}

// Replays the item effect in each block and doesn't ask the service again; a real reload goes
// through OnReload.
void CClassModeView::RefreshAll() {
  for (const auto& category : m_categories) {
    if (ClassContainer* container = category->Container()) container->PlayItemsEffect();
  }
}
