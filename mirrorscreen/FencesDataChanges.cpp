// FencesData: the change lists of the desktop change worker, and applying
// them on the UI thread.
#include <algorithm>

#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MirrorLog.h"

namespace {

constexpr UINT32 kAtEnd = static_cast<UINT32>(-1);

// Removes only the first equal element, so later duplicates stay. The result tells
// HandleUpdateDesktopMessage whether an id was still a pending addition.
template <class C, class T>
bool EraseFirst(C& c, const T& value) {
  auto it = std::find(c.begin(), c.end(), value);
  if (it == c.end()) return false;
  c.erase(it);
  return true;
}

}  // namespace

// Walks ids in list order and skips any without a record in m_items. It reads the model without
// locking, so the caller holds m_lock.
UINT32 FencesData::FindListed(const std::vector<UINT32>& ids, const std::u16string& path, UINT32 type) const {
  for (UINT32 id : ids) {
    auto it = m_items.find(id);
    if (it != m_items.end() && it->second.wsFullPath == path && DesktopItemTypesMatch(it->second.type, type)) return id;
  }
  return 0;
}

// Looks the path up in m_pathIndex, then checks the type against the record in m_items, since one
// path may be filed under several ids.
UINT32 FencesData::FindKnown(const std::u16string& path, UINT32 type) const {
  UINT32 found = 0;
  auto [first, last] = m_pathIndex.equal_range(path);
  for (auto it = first; it != last; ++it) {
    auto item = m_items.find(it->second);
    if (item == m_items.end() || !DesktopItemTypesMatch(item->second.type, type)) continue;
    // The multimap gives no useful order among equal paths, so the smallest id wins: with 12 and 7
    // both matching, the result is 7 whichever comes first.
    if (found == 0 || it->second < found) found = it->second;
  }
  return found;
}

// Returns true only when a new id was queued in m_addAppList. A known item, a cancelled deletion
// and a spent id range all give false.
bool FencesData::Add2AddAppList(const std::u16string& name, const std::u16string& path, UINT32 type) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (FindKnown(path, type) != 0) return false;
  // A file deleted and added again before the batch runs gets its record back under the old id.
  // The lists on screen still hold that id, so dropping the deletion entry is enough and the item
  // keeps its place.
  for (auto entry = m_delAppInfoList.begin(); entry != m_delAppInfoList.end(); ++entry) {
    auto gone = m_delAppInfo.find(entry->first);
    if (gone == m_delAppInfo.end() || gone->second.wsFullPath != path || !DesktopItemTypesMatch(gone->second.type, type)) {
      continue;
    }
    (void)AddItem(entry->first, &gone->second);
    // Erasing invalidates entry, so its id is used before this and the loop is left straight
    // after.
    m_delAppInfoList.erase(entry);
    MirrorLog(u"Add2AddAppList -- 从删除列表中删除: %s", path.c_str());
    return false;
  }
  DesktopItemInfo info;
  info.type = type;
  info.name = name;
  info.wsFullPath = path;
  info.state = kDesktopItemNew;
  const UINT32 id = AdmitItem(std::move(info));
  if (id == 0) return false;
  m_addAppList.push_back(id);
  MirrorLog(u"Add2AddAppList -- 添加: %s", path.c_str());
  return true;
}

// A pending addition is simply cancelled, since no list on screen has its id yet. Any other known
// item loses its pending rename and is noted for ApplyDeleteList. A repeated report finds no
// record and ends at the first check.
void FencesData::Add2DelAppList(const std::u16string& name, const std::u16string& path, UINT32 type) {
  (void)name;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (FindKnown(path, type) == 0) return;
  if (const UINT32 added = FindListed(m_addAppList, path, type)) {
    RemoveItem(added);
    (void)EraseFirst(m_addAppList, added);
    MirrorLog(u"Add2DelAppList -- m_addAppList中删除：%s", path.c_str());
    return;
  }
  if (const UINT32 renamed = FindListed(m_renameAppList, path, type)) {
    (void)EraseFirst(m_renameAppList, renamed);
    MirrorLog(u"Add2DelAppList -- m_renameAppList中删除：%s", path.c_str());
  }
  const UINT32 id = FindKnown(path, type);
  m_delAppInfoList.emplace_back(id, kListUnknown);
  // The record is copied before RemoveItem takes it out of m_items; Add2AddAppList and
  // Add2RenameAppList restore the item from this copy.
  m_delAppInfo[id] = m_items.at(id);
  RemoveItem(id);
  MirrorLog(u"Add2DelAppList -- m_delAppInfoList中添加：%s", path.c_str());
}

void FencesData::Add2RenameAppList(const std::u16string& name, const std::u16string& path,
                                   const std::u16string& newName, const std::u16string& newPath, UINT32 type) {
  (void)name;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (FindKnown(path, type) == 0) return;
  // A save through a temporary file: the deleted file comes back under its id.
  for (auto entry = m_delAppInfoList.begin(); entry != m_delAppInfoList.end(); ++entry) {
    auto gone = m_delAppInfo.find(entry->first);
    if (gone == m_delAppInfo.end() || gone->second.wsFullPath != newPath ||
        !DesktopItemTypesMatch(gone->second.type, type)) {
      continue;
    }
    const UINT32 added = FindListed(m_addAppList, path, type);
    // The renamed item is not a pending addition, so it has an id of its own to keep. The noted
    // deletion stands and the rename goes on below.
    if (added == 0) break;
    DesktopItemInfo back = gone->second;
    back.name = newName;
    (void)AddItem(entry->first, &back);
    m_delAppInfoList.erase(entry);
    (void)EraseFirst(m_addAppList, added);
    RemoveItem(added);
    MirrorLog(u"Add2RenameAppList -- m_delAppInfoList和m_addAppList中同时处理掉：%s", path.c_str());
    return;
  }
  // The new path may already have been reported as an addition. That entry goes, or the same file
  // would end up under two ids.
  for (auto it = m_addAppList.begin(); it != m_addAppList.end();) {
    auto item = m_items.find(*it);
    if (item != m_items.end() && item->second.wsFullPath == newPath && DesktopItemTypesMatch(item->second.type, type)) {
      RemoveItem(*it);
      it = m_addAppList.erase(it);
      MirrorLog(u"Add2RenameAppList -- 新名字在m_addAppList中找到：%s", newPath.c_str());
    } else {
      ++it;
    }
  }
  if (const UINT32 added = FindListed(m_addAppList, path, type)) {
    // The change is made on a copy and handed to UpdateItem, which moves the path index to the new
    // path. No rename entry is needed, because the id reaches a list only in ApplyAddList, with
    // the record already renamed.
    DesktopItemInfo info = m_items.at(added);
    info.name = newName;
    info.wsFullPath = newPath;
    info.type = type;
    (void)UpdateItem(added, &info);
    MirrorLog(u"Add2RenameAppList -- 旧名字在m_addAppList中找到：%s", path.c_str());
    return;
  }
  // Looked up again because the loop above may have removed records since the first check.
  const UINT32 id = FindKnown(path, type);
  if (id == 0) return;
  DesktopItemInfo info = m_items.at(id);
  info.name = newName;
  info.wsFullPath = newPath;
  (void)UpdateItem(id, &info);
  // An id is queued once however often it is renamed: after A to B to C there is one entry, and
  // ApplyRenameList shows the record's latest name, C.
  if (std::find(m_renameAppList.begin(), m_renameAppList.end(), id) == m_renameAppList.end()) {
    m_renameAppList.push_back(id);
  }
  MirrorLog(u"Add2RenameAppList -- 重命名成功：%s", path.c_str());
}

// Compares by path in both directions: with A and B known and B and C read, A is noted as deleted
// and C is added. An empty m_readItems would note everything but the contacts as deleted, so this
// must run only after a successful read.
void FencesData::HandleUpdateDesktopMessage() {
  MirrorLog(u"FencesData::HandleUpdateDesktopMessage -- Start");
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Not yet applied additions are known items too: a re-read must not add them twice.
  std::vector<UINT32> vanished;
  // Ids are collected first because RemoveItem erases from m_items, which must not happen while
  // this loop walks it.
  for (const auto& [id, info] : m_items) {
    if (info.type == static_cast<UINT32>(DesktopItemType::Contact)) continue;
    if (m_readIndex.count(info.wsFullPath) == 0) vanished.push_back(id);
  }
  for (UINT32 id : vanished) {
    if (EraseFirst(m_addAppList, id)) {
      RemoveItem(id);
      continue;
    }
    (void)EraseFirst(m_renameAppList, id);
    m_delAppInfoList.emplace_back(id, kListUnknown);
    m_delAppInfo[id] = m_items.at(id);
    RemoveItem(id);
  }
  size_t added = 0;
  for (auto& [temporary, read] : m_readItems) {
    // AdmitItem indexes each new record, so a second read item with the same path is skipped here.
    if (m_pathIndex.count(read.wsFullPath) != 0) continue;
    DesktopItemInfo info = read;
    info.state = kDesktopItemNew;
    const UINT32 id = AdmitItem(std::move(info));
    if (id == 0) continue;
    m_addAppList.push_back(id);
    ++added;
  }
  MirrorLog(u"FencesData::HandleUpdateDesktopMessage -- AddItem数：%d", static_cast<int>(added));
  m_readItems.clear();
  m_readIndex.clear();
  MirrorLog(u"FencesData::HandleUpdateDesktopMessage -- End");
}

// Applies the pending lists and empties them under one hold of m_lock. If the lock were let go in
// between, an entry the worker added after the apply step would be cleared without being applied.
void FencesData::HandleApps() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (!m_delAppInfoList.empty()) {
    MirrorLog(u"FencesData::HandleApps() -- DelAppList size: %d", static_cast<int>(m_delAppInfoList.size()));
    ApplyDeleteList();
  }
  if (!m_addAppList.empty()) {
    MirrorLog(u"FencesData::HandleApps() -- AddAppList size: %d", static_cast<int>(m_addAppList.size()));
    ApplyAddList();
  }
  if (!m_renameAppList.empty()) {
    MirrorLog(u"FencesData::HandleApps() -- RenameAppList size: %d", static_cast<int>(m_renameAppList.size()));
    ApplyRenameList();
  }
  m_addAppList.clear();
  m_delAppInfoList.clear();
  m_renameAppList.clear();
  // A record is read back only while its id waits in m_delAppInfoList.
  m_delAppInfo.clear();
}

// The records left m_items when the deletions were noted, so only the lists are updated here.
// Taking m_lock again under HandleApps works because it is recursive.
void FencesData::ApplyDeleteList() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // Each id leaves whichever list holds it, also a fence made or removed
  // since the worker noted it.
  std::vector<IItemListCtrlLogic*> lists;
  if (m_pDesktopLogic) lists.push_back(m_pDesktopLogic.get());
  for (const auto& [id, fence] : m_fences) {
    if (IItemListCtrlLogic* logic = FenceLogic(fence)) lists.push_back(logic);
  }
  for (IItemListCtrlLogic* logic : lists) {
    // Each list gets one call with all its ids. For deletions 4, 9 and 12, with 9 in a fence, the
    // grid removes 4 and 12 together and the fence removes 9.
    ItemIdVector group;
    for (const auto& [id, fence] : m_delAppInfoList) {
      if (logic->FindId(id)) group.push_back(id);
    }
    if (!group.empty()) (void)logic->RemoveItemIds(group, true);
  }
}

void FencesData::ApplyAddList() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  for (auto it = m_addAppList.begin(); it != m_addAppList.end();) {
    auto item = m_items.find(*it);
    // An entry without a record or a name is not shown. A nameless record also leaves the model,
    // so that it does not linger there without a list.
    if (item == m_items.end() || item->second.name.empty()) {
      if (item != m_items.end()) RemoveItem(*it);
      it = m_addAppList.erase(it);
    } else {
      ++it;
    }
  }
  if (m_addAppList.empty()) return;
  // The big grid is the default. The current fence takes the items only if it still exists, has a
  // logic and is not the contacts fence.
  IItemListCtrlLogic* target = m_pDesktopLogic.get();
  auto fence = m_fences.find(m_nCurrentFencesId);
  if (m_nCurrentFencesId != kDesktopFenceId && m_nCurrentFencesId != kContactsFenceId && fence != m_fences.end()) {
    if (IItemListCtrlLogic* logic = FenceLogic(fence->second)) target = logic;
  }
  // A fence removed since the user acted in it leaves its new items to the big grid.
  if (target != nullptr) (void)target->InsertItemIds(m_addAppList, kAtEnd, false);
}

void FencesData::ApplyRenameList() {
  if (!m_pItemMgr) return;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  for (UINT32 id : m_renameAppList) {
    auto item = m_items.find(id);
    if (item == m_items.end()) continue;
    ATL::CComPtr<IOrvixItem> cell;
    // An id without a cell is skipped; its record already carries the new name.
    m_pItemMgr->GetItem(id, &cell, false);
    if (!cell) continue;
    ATL::CComBSTR caption(item->second.name.c_str());
    (void)cell->put_Caption(caption);
    (void)cell->Redraw(0);
  }
}

// Hands the Recycle Bin's cell its icon path again. False means there is no item manager, no bin
// or no cell.
bool FencesData::UpdateRecycleIcon() {
  if (!m_pItemMgr || m_nRecycleBinId == 0) return false;
  ATL::CComPtr<IOrvixItem> cell;
  m_pItemMgr->GetItem(static_cast<UINT32>(m_nRecycleBinId), &cell, false);
  if (!cell) return false;
  ATL::CComBSTR path(kRecycleBinPath);
  (void)cell->put_IconPath(path);
  return true;
}

// Runs under m_lock and leaves the lock-region and hide-title switches as they are.
void FencesData::ResetViewState() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // The layout a change queued is written while its lists still stand.
  if (m_bSavePending) Save();
  for (auto& [id, fence] : m_fences) {
    // Destroy comes before Release, which only gives up this reference to the frame.
    if (fence.frame) (void)fence.frame->Destroy();
    fence.frame.Release();
  }
  m_fences.clear();
  m_pDesktopLogic.reset();
  m_pItemMgr.reset();
  m_pDesktopList.Release();
  m_pPressedCell.Release();
  m_pDragSelection.reset();
  m_items.clear();
  // Cleared together with m_items: HandleUpdateDesktopMessage trusts the index alone, and a stale
  // path would make it skip a real item.
  m_pathIndex.clear();
  m_allItemIds.clear();
  m_outsideIds.clear();
  m_desktopIds.clear();
  m_readItems.clear();
  m_readIndex.clear();
  m_changeQueue.clear();
  m_addAppList.clear();
  m_delAppInfoList.clear();
  m_renameAppList.clear();
  m_delAppInfo.clear();
  m_firstRead.reset();
  m_nRecycleBinId = 0;
  m_nCurrentFencesId = kDesktopFenceId;
  m_bHasLayout = false;
  m_bBusy = false;
  m_bFirstReadApplied = false;
  m_pChangeWorker = nullptr;
  // Until a layout is loaded or written again, a save does not keep the file on disk as the
  // backup.
  m_bCacheFileGood = false;
}
