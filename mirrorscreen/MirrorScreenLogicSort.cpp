// The screen menu's sorts and the item records the screen's commands use.
#include <algorithm>
#include <mutex>

#include "OXSysInfo/numcompare.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/IFencesFrame.h"
#include "mirrorscreen/MirrorScreenLogic.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

// Gives the order within the special items. The whole path must match, letter case included, and
// one that is not listed gets 5 and comes last. Paths that share a rank are ordered by name in
// KindBefore.
int SpecialRank(const std::u16string& path) {
  static const struct {
    const char16_t* path;
    int rank;
  } kRanks[] = {
      {u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0},
      {u"::{59031a47-3f72-44a7-89c5-5595fe6b30ee}", 1},
      {u"::{450D8FBA-AD25-11D0-98A8-0800361B1103}", 1},
      {u"::{645FF040-5081-101B-9F08-00AA002F954E}", 2},
      {u"::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", 3},
      {u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{21EC2020-3AEA-1069-A2DD-08002B30309D}", 3},
      {u"::{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", 4},
      {u"::{208D2C60-3AEA-1069-A2D7-08002B30309D}", 4},
  };
  for (const auto& row : kRanks) {
    if (path == row.path) return row.rank;
  }
  return 5;
}

int KindGroup(UINT32 type) {
  switch (static_cast<DesktopItemType>(type)) {
    case DesktopItemType::Special:
      return 0;
    case DesktopItemType::Shortcut:
      return 1;
    case DesktopItemType::Folder:
      return 2;
    default:
      return 3;
  }
}

bool NameBefore(const DesktopItemInfo& a, const DesktopItemInfo& b) {
  // Equal names must give false: stable_sort needs a strict order and then keeps their former
  // sequence.
  return CompareStringByNumMeaning(a.name.c_str(), b.name.c_str()) < 0;
}

bool SizeBefore(const DesktopItemInfo& a, const DesktopItemInfo& b) {
  // The high half decides first. A file of 4 GiB has halves 1 and 0 and so comes after one of 3
  // GiB with 0 and 3221225472; the low halves alone would put them the wrong way round.
  if (a.extra3 != b.extra3) return a.extra3 < b.extra3;
  return a.extra4 < b.extra4;
}

bool TimeBefore(const DesktopItemInfo& a, const DesktopItemInfo& b) {
  // The high half of the write time is in extra2 and the low half in extra1, the reverse of the
  // size fields.
  if (a.extra2 != b.extra2) return a.extra2 < b.extra2;
  return a.extra1 < b.extra1;
}

bool KindBefore(const DesktopItemInfo& a, const DesktopItemInfo& b) {
  const int groupA = KindGroup(a.type);
  const int groupB = KindGroup(b.type);
  if (groupA != groupB) return groupA < groupB;
  // The groups are equal here, so testing one side is enough. Ranks apply only to special items.
  if (groupA == 0) {
    const int rankA = SpecialRank(a.wsFullPath);
    const int rankB = SpecialRank(b.wsFullPath);
    if (rankA != rankB) return rankA < rankB;
  }
  return CompareStringByNumMeaningEx(a.name.c_str(), b.name.c_str()) < 0;
}

}  // namespace

bool CMirrorScreenLogic::SortByName() { return SortAll(&CMirrorScreenLogic::SortIdsByName, kSortName); }
bool CMirrorScreenLogic::SortBySize() { return SortAll(&CMirrorScreenLogic::SortIdsBySize, kSortSize); }
bool CMirrorScreenLogic::SortByKind() { return SortAll(&CMirrorScreenLogic::SortIdsByKind, kSortKind); }
bool CMirrorScreenLogic::SortByTime() { return SortAll(&CMirrorScreenLogic::SortIdsByTime, kSortTime); }

// Sorts the desktop list and then each fence's list by itself; no item changes lists. The flags
// start as 0, 1, 1, 0, so the first sort by name runs forward and the second reversed, while the
// first sort by size puts the largest file first.
bool CMirrorScreenLogic::SortAll(IdSort sort, SortFlag flag) {
  if (m_model == nullptr) return false;
  const bool reverse = m_sortFlags[flag] != 0;
  auto sortList = [&](IItemListCtrlLogic* logic) {
    if (logic == nullptr) return;
    ItemIdVector ids;
    logic->GetItemIds(&ids);
    // On false the list keeps its present order.
    if (!(this->*sort)(ids)) return;
    if (reverse) std::reverse(ids.begin(), ids.end());
    (void)logic->ResetItemIds(ids);
  };
  sortList(m_model->GetDesktopLogic());
  for (const auto& [id, fence] : m_model->GetFenceMap()) {
    if (!fence.frame) return false;
    sortList(fence.frame->GetItemListLogic());
  }
  const INT32 flipped = reverse ? 0 : 1;
  // All directions are reset first and the chosen one is written afterwards, or its flip would be
  // lost. An early return above skips both steps.
  std::copy(std::begin(kSortInitial), std::end(kSortInitial), std::begin(m_sortFlags));
  m_sortFlags[flag] = flipped;
  return true;
}

bool CMirrorScreenLogic::SortIds(std::vector<UINT32>& ids,
                                 bool (*before)(const DesktopItemInfo&, const DesktopItemInfo&)) {
  if (m_model == nullptr) return false;
  // Sorts copies of the records, so the comparison functions need no lock. An id without a record
  // is left out of the result.
  std::vector<DesktopItemInfo> records;
  records.reserve(ids.size());
  for (UINT32 id : ids) {
    DesktopItemInfo info;
    if (m_model->GetItemInfo(id, &info)) records.push_back(std::move(info));
  }
  std::stable_sort(records.begin(), records.end(), before);
  ids.clear();
  for (const DesktopItemInfo& info : records) ids.push_back(info.id);
  return true;
}

bool CMirrorScreenLogic::SortIdsByName(std::vector<UINT32>& ids) { return SortIds(ids, &NameBefore); }
bool CMirrorScreenLogic::SortIdsByKind(std::vector<UINT32>& ids) { return SortIds(ids, &KindBefore); }

bool CMirrorScreenLogic::SortIdsBySize(std::vector<UINT32>& ids) {
  // The file data must be filled in first, because SortIds copies the records from the model.
  return FillFileInfo(ids) && SortIds(ids, &SizeBefore);
}

bool CMirrorScreenLogic::SortIdsByTime(std::vector<UINT32>& ids) {
  return FillFileInfo(ids) && SortIds(ids, &TimeBefore);
}

bool CMirrorScreenLogic::FillFileInfo(const std::vector<UINT32>& ids) {
  if (m_model == nullptr) return false;
  for (UINT32 id : ids) {
    // Held while the pointer from GetItem is in use, and released between items so that other
    // threads can get at the model during a long list.
    std::lock_guard<std::recursive_mutex> hold(m_model->m_lock);
    DesktopItemInfo* item = m_model->GetItem(id);
    if (item == nullptr) continue;
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder; without it folders would fail here
    // and be zeroed.
    HANDLE file = CreateFileW(item->wsFullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // An item that can't be opened, such as a special item whose path is no file, counts as size
      // 0 and oldest time rather than keeping old values.
      item->extra1 = item->extra2 = item->extra3 = item->extra4 = 0;
      continue;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
      item->extra1 = info.ftLastWriteTime.dwLowDateTime;
      item->extra2 = info.ftLastWriteTime.dwHighDateTime;
      item->extra3 = info.nFileSizeHigh;
      item->extra4 = info.nFileSizeLow;
    }
    (void)CloseHandle(file);
  }
  return true;
}

IOrvixItem* CMirrorScreenLogic::AddNewItem(IItemListCtrlLogic* logic, UINT32 type, const std::u16string& name,
                                           const std::u16string& path) {
  if (m_model == nullptr || logic == nullptr) return nullptr;
  DesktopItemInfo info;
  {
    // One lock covers taking the id and adding the record. It is released before the list and the
    // cell are dealt with.
    std::lock_guard<std::recursive_mutex> hold(m_model->m_lock);
    info.id = m_model->NewItemId();
    info.type = type;
    info.name = name;
    info.wsFullPath = path;
    info.state = kDesktopItemNew;
    if (!m_model->AddItem(info.id, &info)) return nullptr;
  }
  (void)logic->InsertItemIds({info.id}, static_cast<UINT32>(-1), false);
  ItemMgr* mgr = m_model->GetItemMgr();
  if (mgr == nullptr) return nullptr;
  IOrvixItem* cell = nullptr;
  mgr->GetItem(info.id, &cell, true);
  return cell;
}

bool CMirrorScreenLogic::GetItemInfo(UINT32 id, DesktopItemInfo* out) {
  return m_model != nullptr && out != nullptr && m_model->GetItemInfo(id, out);
}

bool CMirrorScreenLogic::UpdateItemInfo(UINT32 id, const DesktopItemInfo& info) {
  if (m_model == nullptr) return false;
  // Held across both calls, so the item can't vanish between the test and the update. The mutex is
  // recursive, so model methods may lock it again.
  std::lock_guard<std::recursive_mutex> hold(m_model->m_lock);
  if (m_model->GetItem(id) == nullptr) return false;
  return m_model->UpdateItem(id, &info);
}
