/*
 * Turns callbacks from the install, push and icon placement services into calls on the cells filed
 * under an item id. Each C-style callback gets the manager back from its user value and forwards
 * to a member handler, which looks the id up in m_items and sets captions, icons, progress or
 * badges through IOrvixItem. Handlers loop over counted copies of the cell lists, not the map
 * itself, because a call on a cell may lead back into RegisterItem or UnregisterItem. Cells can be
 * filed before Init and after Uninit; those two only switch the callbacks on and off.
 */
#include "itemgrid/OrvixItemUpdateMgr.h"

#include <cmath>

#include "core/AppInfo.h"
#include "core/ConfigString.h"
#include "core/Log.h"
#include "core/NotifyMgr.h"
#include "iconplace/iconplace.h"
#include "infohub/infohub.h"
#include "itemgrid/ItemType.h"
#include "sharedkit/ZRBSTR.h"
#include "sharedkit/ZRData.h"

namespace {

// Badge kinds for IOrvixItem::SetNotify. Here only kCountBadge comes with a data object; the other
// kinds pass null.
constexpr UINT32 kNoBadge = 0;
constexpr UINT32 kCountBadge = 1;
constexpr UINT32 kRedPoint = 2;
constexpr UINT32 kDownloadedMark = 4;
// The only first word OnNotify acts on; pushes with another value are logged and then dropped.
constexpr DWORD kPushRefresh = 1;

COrvixItemUpdateMgr* ManagerOf(void* user) { return static_cast<COrvixItemUpdateMgr*>(user); }

void CALLBACK OnInstallProgressCallback(DWORD appId, DWORD /*value*/, double progress, void* user) {
  if (user != nullptr) ManagerOf(user)->OnInstallProgress(appId, progress);
}
void CALLBACK OnAppInfoUpdatedCallback(DWORD appId, DWORD /*value*/, void* user) {
  if (user != nullptr) ManagerOf(user)->OnAppInfoUpdated(appId);
}
void CALLBACK OnAppInstalledCallback(DWORD appId, DWORD /*value*/, DWORD success, void* user) {
  // Only the low byte carries the result, so 0x00000001 is a success and 0x00000100 is not.
  if (user != nullptr) ManagerOf(user)->OnAppInstalled(appId, (success & 0xFF) != 0);
}
void CALLBACK OnAppUninstalledCallback(DWORD appId, BYTE success, void* user) {
  if (user != nullptr) ManagerOf(user)->OnAppUninstalled(appId, success != 0);
}
void OnPushCommandCallback(DWORD word0, DWORD word1, DWORD word2, DWORD word3, void* user) {
  if (user != nullptr) ManagerOf(user)->OnNotify(word0, word1, word2, word3);
}
void CALLBACK OnAppsDownloadedCallback(DWORD count, const DWORD* appIds, void* user) {
  if (user != nullptr) ManagerOf(user)->OnAppDownloaded(static_cast<int>(count), appIds);
}
// Shared by the added, removed and moved callbacks. A container's badge is computed afresh from
// its unread count, so the ids of the items that moved are not needed; a container named twice is
// simply refreshed twice.
void PositionsChanged(const DWORD* containerIds, DWORD containerCount, void* user) {
  if (user == nullptr || containerIds == nullptr || containerCount < 1) return;
  for (DWORD i = 0; i < containerCount; ++i) ManagerOf(user)->OnAppPositionChanged(containerIds[i]);
}
void CALLBACK OnAppsAddedCallback(const DWORD* containerIds, DWORD containerCount, const DWORD* /*itemIds*/,
                                  DWORD /*itemCount*/, DWORD /*insertedBeforeId*/, void* user) {
  PositionsChanged(containerIds, containerCount, user);
}
void CALLBACK OnAppsRemovedCallback(const DWORD* containerIds, DWORD containerCount, const DWORD* /*itemIds*/,
                                    DWORD /*itemCount*/, void* user) {
  PositionsChanged(containerIds, containerCount, user);
}
void CALLBACK OnAppsMovedCallback(const DWORD* containerIds, DWORD containerCount, const DWORD* /*itemIds*/,
                                  DWORD /*itemCount*/, DWORD /*movedBeforeId*/, void* user) {
  PositionsChanged(containerIds, containerCount, user);
}

// A count badge with its data object; the cell keeps its badge when no data
// object can be made.
void ShowCount(IOrvixItem* cell, DWORD count) {
  ATL::CComPtr<IZRData> data;
  if (!Util::Data::CreateZRData(&data) || !data) return;
  (void)data->SetDword(u"dwNotifyNum", count);
  (void)cell->SetNotify(kCountBadge, data);
}

DWORD UnreadCount(UINT32 id) {
  // Stays 0 when the lookup writes nothing, so an id without a result shows as having nothing
  // unread.
  DWORD count = 0;
  (void)Singlton<NotifyMgr>::Instance()->GetItemUnreadCount(id, &count);
  return count;
}

// A service's progress as the cell's percentage: 0 to 100, truncated;
// anything that is not a number counts as 0.
UINT32 ProgressPercent(double progress) {
  // NaN needs its own test: it fails both range comparisons and would reach the cast, where
  // converting it to an integer is undefined. Examples: -3 gives 0, 45.9 gives 45, 250 gives 100.
  if (std::isnan(progress) || progress < 0) return 0;
  if (progress > 100) return 100;
  return static_cast<UINT32>(progress);
}

}  // namespace

void COrvixItemUpdateMgr::Init() {
  // Keeps a second call from registering the same function and user value twice.
  if (m_started) return;
  m_started = true;
  (void)DLW_ODRegisterAppInstallProgressCallback(&OnInstallProgressCallback, this);
  (void)DLW_OXAddSimpleAppInfoUpdatedCallback(&OnAppInfoUpdatedCallback, this);
  (void)DLW_ODRegisterAppInstallCallback(&OnAppInstalledCallback, this);
  (void)DLW_ODRegisterAppUnInstallCallback(&OnAppUninstalledCallback, this);
  Singlton<NotifyMgr>::Instance()->AddCallback(&OnPushCommandCallback, this);
  (void)DLW_ODRegisterAppDownNotifyCallback(&OnAppsDownloadedCallback, this);
  (void)OXRegisterAPAddAppCallback(&OnAppsAddedCallback, this);
  (void)OXRegisterAPRemoveAppCallback(&OnAppsRemovedCallback, this);
  (void)OXRegisterAPMoveAppCallback(&OnAppsMovedCallback, this);
}

void COrvixItemUpdateMgr::Uninit() {
  // Makes a repeated call harmless, as when both the desktop's shut-down and the unload step get
  // here. Each removal below must name the same function and user value that Init registered.
  if (!m_started) return;
  m_started = false;
  (void)DLW_ODUnRegisterAppInstallProgressCallback(&OnInstallProgressCallback, this);
  (void)DLW_OXDelSimpleAppInfoUpdatedCallback(&OnAppInfoUpdatedCallback, this);
  (void)DLW_ODUnRegisterAppInstallCallback(&OnAppInstalledCallback, this);
  (void)DLW_ODUnRegisterAppUnInstallCallback(&OnAppUninstalledCallback, this);
  // At the library's unload the push registry may be gone already.
  if (NotifyMgr* pushes = Singlton<NotifyMgr>::InstanceIfCreated()) pushes->RemoveCallback(&OnPushCommandCallback, this);
  (void)DLW_ODUnRegisterAppDownNotifyCallback(&OnAppsDownloadedCallback, this);
  (void)OXUnRegisterAPAddAppCallback(&OnAppsAddedCallback, this);
  (void)OXUnRegisterAPRemoveAppCallback(&OnAppsRemovedCallback, this);
  (void)OXUnRegisterAPMoveAppCallback(&OnAppsMovedCallback, this);
}

COrvixItemUpdateMgr::~COrvixItemUpdateMgr() {
  // A cell released here may reach the manager again: empty it first.
  std::map<UINT32, std::map<IOrvixItem*, ATL::CComPtr<IOrvixItem>>> items;
  // With the map swapped out, an UnregisterItem call made while the cells are released finds
  // nothing and returns, instead of changing a map that is being torn down.
  items.swap(m_items);
  items.clear();
}

void COrvixItemUpdateMgr::RegisterItem(UINT32 id, IOrvixItem* cell) {
  if (cell == nullptr) return;
  // Creates the set for a new id. The null test has to come first, or an empty set would stay
  // behind and ItemIdCount would count an id without cells.
  auto& cells = m_items[id];
  if (cells.count(cell) == 0) cells.emplace(cell, ATL::CComPtr<IOrvixItem>(cell));
}

void COrvixItemUpdateMgr::UnregisterItem(UINT32 id, IOrvixItem* cell) {
  auto entry = m_items.find(id);
  if (entry == m_items.end()) return;
  auto found = entry->second.find(cell);
  if (found == entry->second.end()) return;
  // The registry's reference may be the cell's last: let it go after the map
  // no longer names the cell.
  ATL::CComPtr<IOrvixItem> going;
  // Detach and Attach hand the reference over without changing the count, so the erase below
  // releases nothing. The release comes when this pointer goes out of scope, after both erases,
  // and a cell that dies then meets a consistent map.
  going.Attach(found->second.Detach());
  entry->second.erase(found);
  if (entry->second.empty()) m_items.erase(entry);
}

bool COrvixItemUpdateMgr::FindItems(UINT32 id, std::vector<ATL::CComPtr<IOrvixItem>>* cells) const {
  auto entry = m_items.find(id);
  if (entry == m_items.end()) return false;
  // An unknown id has already returned false by now, leaving the caller's vector as it was.
  if (cells != nullptr) *cells = CellsOf(id);
  return true;
}

// Copies the set so that callers can loop while cells register or unregister. Every copied pointer
// adds a reference, which keeps a cell alive through its update even if the registry drops it
// meanwhile.
std::vector<ATL::CComPtr<IOrvixItem>> COrvixItemUpdateMgr::CellsOf(UINT32 id) const {
  std::vector<ATL::CComPtr<IOrvixItem>> cells;
  auto entry = m_items.find(id);
  if (entry == m_items.end()) return cells;
  for (const auto& [address, cell] : entry->second) cells.push_back(cell);
  return cells;
}

namespace {

// The services' application events name applications; a cell of another
// kind (a mirror item, a local program) is never theirs.
bool IsApplicationId(UINT32 id) {
  const ItemType type = GetItemTypeFromId(id);
  return type == ItemType::App || type == ItemType::BuiltInApp;
}

}  // namespace

void COrvixItemUpdateMgr::OnAppInfoUpdated(UINT32 appId) {
  if (!IsApplicationId(appId)) return;
  for (const auto& cell : CellsOf(appId)) {
    const CZRStringW name = AppInfo::GetName(appId);
    // An empty name or logo address means there is nothing to show yet, so the cell keeps the
    // caption or icon it has.
    if (!name.IsEmpty()) (void)cell->put_Caption(CZRBSTR(name));
    const CZRStringW logo = AppInfo::GetLogo48Url(appId);
    if (!logo.IsEmpty()) (void)cell->put_IconPath(CZRBSTR(logo));
  }
}

void COrvixItemUpdateMgr::OnAppInstalled(UINT32 appId, bool success) {
  // A finished install only reloads name and logo; the check of the id's kind happens in the
  // called handler. A failed one changes nothing.
  if (success) OnAppInfoUpdated(appId);
}

void COrvixItemUpdateMgr::OnAppUninstalled(UINT32 appId, bool success) {
  if (!success || !IsApplicationId(appId)) return;
  // Clears the badge only. The cells stay filed, since they leave the registry through
  // UnregisterItem.
  for (const auto& cell : CellsOf(appId)) (void)cell->SetNotify(kNoBadge, nullptr);
}

void COrvixItemUpdateMgr::OnInstallProgress(UINT32 appId, double progress) {
  if (!IsApplicationId(appId)) return;
  for (const auto& cell : CellsOf(appId)) {
    // An application that has a run URL gets its progress bar hidden, whatever percentage was
    // delivered.
    if (!AppHasRunUrl(appId)) {
      (void)cell->put_Progress(ProgressPercent(progress));
    } else {
      (void)cell->put_ProgressVisible(0);
    }
    CZRStringW name = AppInfo::GetName(appId);
    // Unlike OnAppInfoUpdated, an empty name is replaced by the loading text here, so caption and
    // tooltip are both set on every progress report.
    if (name.IsEmpty()) name = LoadConfigString(u"OD_ITEM_LOADING");
    (void)cell->put_Caption(CZRBSTR(name));
    (void)cell->SetTooltip(name);
  }
}

void COrvixItemUpdateMgr::OnAppDownloaded(int count, const DWORD* appIds) {
  if (count <= 0 || appIds == nullptr) return;
  for (int i = 0; i < count; ++i) {
    // Skips just this id; the rest of the batch is still handled.
    if (!IsApplicationId(appIds[i])) continue;
    for (const auto& cell : CellsOf(appIds[i])) (void)cell->SetNotify(kDownloadedMark, nullptr);
  }
}

void COrvixItemUpdateMgr::OnAppPositionChanged(DWORD containerId) {
  const std::vector<ATL::CComPtr<IOrvixItem>> cells = CellsOf(containerId);
  // Containers without a filed cell end here, before the unread lookup.
  if (cells.empty()) return;
  const DWORD count = UnreadCount(containerId);
  // A container shows a plain red point, not a number, and loses its badge once the count is 0.
  for (const auto& cell : cells) (void)cell->SetNotify(count > 0 ? kRedPoint : kNoBadge, nullptr);
}

void COrvixItemUpdateMgr::OnNotify(DWORD word0, DWORD word1, DWORD word2, DWORD /*word3*/) {
  const CZRStringW name = AppInfo::GetName(word2);
  LogWrite(u"file", __LINE__, u"func", 3, u"COrvixItemUpdateMgr",
           u"COrvixItemUpdateMgr::OnNotify 收到push, nEvent=%d, uDestAppID=%lu, 应用名称=%s",
           static_cast<int>(word1), static_cast<unsigned long>(word2), name.GetString());
  if (word0 != kPushRefresh) return;
  // The registry as it stands now: an update may change it.
  std::vector<std::pair<UINT32, std::vector<ATL::CComPtr<IOrvixItem>>>> entries;
  // Copies every id with its cells, so a cell that unregisters during the loop below cannot
  // invalidate it; that cell is still updated once more from the copy.
  for (const auto& [id, cells] : m_items) entries.emplace_back(id, CellsOf(id));
  for (const auto& [id, cells] : entries) {
    // Every filed application is recounted on a refresh, not just the one named in word2.
    if (id >= kAppIdFirst && id <= kAppIdLast) {
      const DWORD count = UnreadCount(id);
      for (const auto& cell : cells) {
        if (count > 0) {
          ShowCount(cell, count);
        } else {
          (void)cell->SetNotify(kNoBadge, nullptr);
        }
      }
    } else if (id >= kFolderIdFirst && id <= kFolderIdLast) {
      // Folders are recounted only if they hold the application the push names. Ids outside both
      // ranges keep their badges.
      if (!IsAppInFolder(id, word2)) continue;
      const DWORD count = UnreadCount(id);
      for (const auto& cell : cells) (void)cell->SetNotify(count > 0 ? kRedPoint : kNoBadge, nullptr);
    }
  }
}

bool COrvixItemUpdateMgr::IsAppInFolder(UINT32 folderId, UINT32 appId) {
  // A folder that no longer exists holds nothing, so its contents are not queried.
  if (!OXIsExist(folderId)) return false;
  const DWORD count = OXGetAppCountInFolder(folderId);
  for (DWORD i = 0; i < count; ++i) {
    if (OXGetAppIdInFolder(folderId, i) == appId) return true;
  }
  return false;
}
