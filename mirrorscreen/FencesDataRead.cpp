// FencesData: the first load, the desktop read and the reconciliation of a
// cached layout with it.
#include "core/Log.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MirrorLog.h"
#include "winapi/sysmetrics.h"

namespace {

constexpr UINT32 kNoPosition = static_cast<UINT32>(-1);

struct DefaultFence {
  INT32 id;
  const char16_t* title;
  INT32 left;
  INT32 top;
  INT32 right;
  INT32 bottom;  // 0: the work area decides
};

// The ids are tied to DistributeItemsByKind, which puts shortcuts into fence 0, folders into 1 and
// files into 2. Change both together.
constexpr DefaultFence kDefaultFences[] = {
    {0, u"快捷方式", 30, 180, 350, 0},
    {1, u"文件夹", 355, 180, 675, 443},
    {2, u"文件", 355, 478, 675, 0},
};

}  // namespace

// Picks the largest grid, from six rows down to three, whose bottom fits the work area. The
// bottoms are 834, 735, 636 and 537, so a height of 728 gives 636. Anything below 537, including
// 0, gives 438, which is the same formula for two rows.
INT32 FencesData::DefaultFenceBottom(INT32 workAreaHeight) {
  auto bottom = [](INT32 rows) { return 80 * rows + 19 * (rows + 1) + 2 * 7 + 32 + 175; };
  for (INT32 rows = 6; rows >= 3; --rows) {
    if (bottom(rows) <= workAreaHeight) return bottom(rows);
  }
  return 438;
}

// Ties the desktop list and its logic together, then loads the cached layout or sets up the
// default fences. m_bHasLayout records which of the two happened. TakeDesktopRead and
// FinishInitialLoad branch on it later.
void FencesData::Init() {
  m_pDesktopLogic = m_factory.makeLogic();
  if (m_pDesktopList && m_pDesktopLogic) {
    m_pDesktopLogic->SetItemList(m_pDesktopList);
    m_pDesktopList->SetLogic(m_pDesktopLogic.get());
  }
  m_pItemMgr = m_factory.makeItemMgr();
  if (m_pDesktopLogic) m_pDesktopLogic->SetItemMgr(m_pItemMgr.get());
  LoadTipsState();
  if (Load()) {
    m_bHasLayout = true;
  } else {
    RestoreInit();
    m_bHasLayout = false;
  }
}

void FencesData::RestoreInit() {
  MirrorLog(u"FencesData::RestoreInit()");
  m_fences.clear();
  RECT work{};
  // If the query fails, the height is 0 and the fences get the smallest default bottom.
  const INT32 height = SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) ? work.bottom - work.top : 0;
  const INT32 fitted = DefaultFenceBottom(height);
  for (const DefaultFence& row : kDefaultFences) {
    FenceInfo fence;
    fence.id = row.id;
    fence.title = CZRStringW(row.title);
    fence.left = row.left;
    fence.top = row.top;
    fence.right = row.right;
    fence.bottom = row.bottom != 0 ? row.bottom : fitted;
    m_fences[row.id] = fence;
  }
}

std::optional<std::vector<DesktopReadRecord>> FencesData::ReadDesktop() { return m_factory.readDesktop(); }

bool FencesData::ReadDesktopItems() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  m_readItems.clear();
  m_readIndex.clear();
  const auto read = ReadDesktop();
  // On a failed read both tables stay empty, so no records of an earlier read are left behind.
  if (!read) return false;
  TakeDesktopRead(*read);
  return true;
}

// Works in two ways. With a layout, the records are only staged in m_readItems under temporary
// keys, for FixCacheWithInfo to compare. Without one, they are admitted as items at once. The lock
// is recursive, so callers may already hold it.
void FencesData::TakeDesktopRead(const std::vector<DesktopReadRecord>& records) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  m_readItems.clear();
  m_readIndex.clear();
  UINT32 temporary = 0;
  for (const DesktopReadRecord& record : records) {
    if (record.type < 1 || record.type > 4) continue;
    DesktopItemInfo info;
    info.type = record.type;
    info.name = record.name;
    info.wsFullPath = record.path;
    // The user's profile and documents folders become special items with fixed paths. This must
    // come before the staging below, because the reconciliation matches by path.
    if (record.type == static_cast<UINT32>(DesktopItemType::Folder)) {
      if (record.path == m_wsProfileDir) {
        info.type = static_cast<UINT32>(DesktopItemType::Special);
        info.wsFullPath = kUserFilesPath;
      } else if (record.path == m_wsDocumentsDir) {
        info.type = static_cast<UINT32>(DesktopItemType::Special);
        info.wsFullPath = kDocumentsPath;
      }
    }
    if (m_bHasLayout) {
      info.id = temporary;
      // The index entry comes first because the next statement moves info away. For a repeated
      // path the index keeps the first key, while m_readItems gets both records.
      m_readIndex.emplace(info.wsFullPath, temporary);
      m_readItems.emplace(temporary++, std::move(info));
      continue;
    }
    const bool recycleBin = record.type == static_cast<UINT32>(DesktopItemType::Special) && record.path == kRecycleBinPath;
    const INT32 recycleBefore = m_nRecycleBinId;
    const UINT32 id = AdmitItem(std::move(info));
    // AdmitItem may change m_nRecycleBinId. Unless the record is the recycle bin itself, the
    // earlier value is put back.
    if (id != 0 && !recycleBin) m_nRecycleBinId = recycleBefore;
  }
}

// Fills the lists on a start without a cache: special items go to the desktop, the other kinds to
// their default fences. A fence that is absent or has no logic is passed over.
void FencesData::DistributeItemsByKind() {
  if (m_pDesktopLogic) {
    const auto ids = GetIdsOfType(static_cast<UINT32>(DesktopItemType::Special));
    if (!ids.empty()) (void)m_pDesktopLogic->InsertItemIds(ids, kNoPosition, false);
  }
  const std::pair<INT32, DesktopItemType> kinds[] = {
      {0, DesktopItemType::Shortcut}, {1, DesktopItemType::Folder}, {2, DesktopItemType::File}};
  for (const auto& [fenceId, type] : kinds) {
    auto it = m_fences.find(fenceId);
    if (it == m_fences.end()) continue;
    IItemListCtrlLogic* logic = FenceLogic(it->second);
    if (logic == nullptr) continue;
    const auto ids = GetIdsOfType(static_cast<UINT32>(type));
    if (!ids.empty()) (void)logic->InsertItemIds(ids, kNoPosition, false);
  }
}

// Compares one list with the staged read by path. An item that is found stays, and its record is
// used up so that it is not added again as new. The rest leave both m_items and the list.
void FencesData::ClearUnusedItem(IItemListCtrlLogic* logic) {
  if (logic == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  ItemIdVector ids;
  logic->GetItemIds(&ids);
  ItemIdVector gone;
  for (UINT32 id : ids) {
    auto item = m_items.find(id);
    auto found = item != m_items.end() ? m_readIndex.find(item->second.wsFullPath) : m_readIndex.end();
    if (found != m_readIndex.end()) {
      // The key is taken from found before erasing the index entry invalidates it. With the record
      // gone, a later id with the same path finds no match and is removed.
      m_readItems.erase(found->second);
      m_readIndex.erase(found);
      continue;
    }
    gone.push_back(id);
    if (item != m_items.end()) RemoveItem(id);
  }
  MirrorLog(u"FencesData::ClearUnusedItem() -- DelItem数：%d", static_cast<int>(gone.size()));
  if (!gone.empty()) (void)logic->RemoveItemIds(gone, true);
}

void FencesData::FixCacheWithInfo() {
  MirrorLog(u"FencesData::FixCacheWithInfo() -- Start");
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  // The lists must be cleared first: what remains in m_readItems afterwards are the candidates for
  // new items.
  ClearUnusedItem(m_pDesktopLogic.get());
  for (const auto& [id, fence] : m_fences) {
    if (fence.frame) ClearUnusedItem(FenceLogic(fence));
  }
  // Drops leftovers whose path is already known, such as the second of two records with one path,
  // which the index never pointed to.
  for (auto it = m_readItems.begin(); it != m_readItems.end();) {
    it = m_pathIndex.count(it->second.wsFullPath) != 0 ? m_readItems.erase(it) : std::next(it);
  }
  ItemIdVector added;
  for (auto& [temporary, read] : m_readItems) {
    DesktopItemInfo info = read;
    info.state = kDesktopItemNew;
    const UINT32 id = AdmitItem(std::move(info));
    if (id != 0) added.push_back(id);
  }
  MirrorLog(u"FencesData::FixCacheWithInfo() -- AddItem数：%d", static_cast<int>(added.size()));
  // New items go to the desktop list whatever their kind.
  if (m_pDesktopLogic && !added.empty()) (void)m_pDesktopLogic->InsertItemIds(added, kNoPosition, false);
  m_readItems.clear();
  m_readIndex.clear();
  MirrorLog(u"FencesData::FixCacheWithInfo() -- End");
}

void FencesData::FinishInitialLoad(const std::optional<std::vector<DesktopReadRecord>>& read) {
  if (!read) {
    // Reconciling against nothing would empty every list.
    LogWrite(u"file", 0, u"func", 3, u"MirrorScreen",
             u"FencesData::FinishInitialLoad() -- the desktop read failed: the lists stay as cached");
    // Set here too, so a later read is staged and reconciled rather than admitted directly.
    m_bHasLayout = true;
    return;
  }
  {
    // The lock covers just this block. Save below writes the file after releasing its own hold,
    // and an outer hold would keep the recursive mutex locked during that write.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    TakeDesktopRead(*read);
  }
  if (!m_bHasLayout) {
    DistributeItemsByKind();
  } else {
    FixCacheWithInfo();
  }
  Save();
  // Set last, because the branch above and TakeDesktopRead still need the value from Init.
  m_bHasLayout = true;
}
