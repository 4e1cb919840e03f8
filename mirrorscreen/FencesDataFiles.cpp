// FencesData: MR.cache and MR.ini.
#include "core/Log.h"
#include "core/PathUtil.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MRIni.h"
#include "mirrorscreen/MirrorLog.h"
#include "winapi/shell.h"

std::u16string FencesData::CachePath() const { return PathUtil::GetAllUsersDataDir() + u"MR.cache"; }

// Builds the layout in memory: the desktop list first, then one element per fence. It returns
// false as soon as a logic or a frame is missing, so Save gives up rather than write part of a
// layout. *written counts the items copied over all lists.
bool FencesData::CollectLayout(MRCacheLayout* layout, size_t* written) {
  *written = 0;
  if (!m_pDesktopLogic) {
    MirrorLog(u"FencesData::Save() -- 获取大桌面的logic失败");
    return false;
  }
  auto items = [this, written](const ItemIdVector& ids, MRCacheElement* element) {
    element->items.reserve(ids.size());
    for (UINT32 id : ids) {
      auto it = m_items.find(id);
      // A list may hold an id that m_items does not know. Such an id is neither stored nor
      // counted.
      if (it == m_items.end()) continue;
      element->items.push_back(MRCacheItem{it->second.name, it->second.wsFullPath, it->second.type});
      ++*written;
    }
  };
  MRCacheElement desktop;
  ItemIdVector ids;
  m_pDesktopLogic->GetItemIds(&ids);
  MirrorLog(u"FencesData::Save() -- 大桌面item个数：%d", static_cast<int>(ids.size()));
  items(ids, &desktop);
  layout->elements.push_back(std::move(desktop));
  for (const auto& [id, fence] : m_fences) {
    MRCacheElement element;
    // The size before the push is the element's own index. With the desktop at 0, the first fence
    // gets 1 and the next 2, whatever their ids are. Load subtracts 1 again, so fences 0 and 2
    // come back as 0 and 1.
    element.position = layout->elements.size();
    // A u16string must not be built from a null pointer, so a null title becomes an empty one.
    element.title = fence.title.GetString() != nullptr ? std::u16string(fence.title.GetString()) : std::u16string();
    element.left = fence.left;
    element.top = fence.top;
    element.right = fence.right;
    element.bottom = fence.bottom;
    element.folded = fence.foldFlag;
    if (!fence.frame) {
      MirrorLog(u"FencesData::Save() -- Fences Frame为空");
      return false;
    }
    IItemListCtrlLogic* logic = FenceLogic(fence);
    if (logic == nullptr) {
      MirrorLog(u"FencesData::Save() -- Fences Logic为空");
      return false;
    }
    ItemIdVector fenceIds;
    logic->GetItemIds(&fenceIds);
    MirrorLog(u"FencesData::Save() -- Fences[%d]的item个数：%d", id, static_cast<int>(fenceIds.size()));
    items(fenceIds, &element);
    layout->elements.push_back(std::move(element));
  }
  return true;
}

// Merges a burst of changes into one posted save. While one is pending, further calls return at
// once. If the post fails, the save runs immediately instead.
void FencesData::SaveSoon() {
  if (m_bSavePending) return;
  m_bSavePending = m_saveSoon.Post(kSaveSoonCall) != FALSE;
  if (!m_bSavePending) Save();
}

HRESULT FencesData::OnSaveSoon(UINT) {
  // A direct Save in the meantime clears the flag, and the late call then has nothing to do.
  if (m_bSavePending) Save();
  return S_OK;
}

void FencesData::Save() {
  if (m_bSavePending) {
    m_bSavePending = false;
    m_saveSoon.Cancel(kSaveSoonCall);
  }
  (void)MRIni::SetInt(MRIni::kIsHideTitle, m_bHideTitle ? 1 : 0);
  MirrorLog(u"FencesData::Save() -- Start");
  std::unique_lock<std::recursive_mutex> hold(m_lock);
  // With no items the cache on disk is left as it is.
  if (m_items.empty()) return;
  MRCacheLayout layout;
  size_t written = 0;
  if (!CollectLayout(&layout, &written)) return;
  // The layout is a copy by now, so the file work runs without this hold on the lock.
  hold.unlock();
  if (written > 0) {
    MirrorLog(u"FencesData::Save() -- 将信息保存到本地");
    (void)SHCreateDirectoryExW(nullptr, PathUtil::GetAllUsersDataDir().c_str(), nullptr);
    // The last argument says whether the present file is known to be good. After a successful
    // store it is, so the flag is set for the next save.
    if (MRCacheFile::Store(CachePath(), MRCacheFile::Serialize(layout), m_bCacheFileGood)) {
      m_bCacheFileGood = true;
    } else {
      LogWrite(u"file", 0, u"func", 3, u"MirrorScreen", u"FencesData::Save() -- 保存失败");
      return;
    }
  }
  MirrorLog(u"FencesData::Save() -- End");
}

// Reads the settings before the cache, so they take effect even when there is no cache. False
// means that no layout was loaded, and Init then builds the default fences.
bool FencesData::Load() {
  m_bHideTitle = MRIni::GetInt(MRIni::kIsHideTitle, 0) != 0;
  m_bLockRegion = MRIni::GetInt(MRIni::kIsLockRegion, 0) != 0;
  MirrorLog(u"FencesData::Load() -- Start");
  MRCacheLayout layout;
  MRCacheSource source = MRCacheSource::None;
  const MRCacheParse result = MRCacheFile::Read(CachePath(), &layout, &source);
  if (source == MRCacheSource::None) {
    if (result == MRCacheParse::NotArray) {
      MirrorLog(u"FencesData::Load() -- 获取fences列表失败");
    } else if (result == MRCacheParse::Empty) {
      MirrorLog(u"FencesData::Load() -- fences长度为0");
    } else {
      MirrorLog(u"FencesData::Load() -- 文件不存在");
    }
    return false;
  }
  // Only a file read whole becomes the next save's backup.
  m_bCacheFileGood = source == MRCacheSource::File;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  for (const MRCacheElement& element : layout.elements) {
    const bool desktop = element.position == 0;
    // Position 0 is the desktop and the fences follow: position 3 becomes fence id 2.
    const INT32 fenceId = static_cast<INT32>(element.position) - 1;
    FenceInfo* fence = nullptr;
    if (!desktop) {
      FenceInfo info;
      info.id = fenceId;
      info.title = CZRStringW(element.title.c_str());
      info.left = element.left;
      info.top = element.top;
      info.right = element.right;
      info.bottom = element.bottom;
      info.foldFlag = element.folded;
      // The pointer leads to the entry in the map, not to the local info, so the ids pushed below
      // end up in m_fences. If a position occurs twice, the later element replaces the earlier
      // one.
      fence = &(m_fences[fenceId] = info);
    }
    for (const MRCacheItem& item : element.items) {
      DesktopItemInfo info;
      info.type = item.type;
      info.name = item.name;
      info.wsFullPath = item.path;
      const UINT32 id = AdmitItem(info);
      // Id 0 means the item was not admitted, so it enters no list.
      if (id == 0) continue;
      if (desktop) {
        m_desktopIds.push_back(id);
      } else {
        fence->itemIds.push_back(id);
      }
    }
  }
  MirrorLog(u"FencesData::Load() -- 大桌面item个数: %d", static_cast<int>(m_desktopIds.size()));
  for (const auto& [id, fence] : m_fences) {
    MirrorLog(u"FencesData::Load() -- Fences[%d]的item个数: %d", id, static_cast<int>(fence.itemIds.size()));
  }
  MirrorLog(u"FencesData::Load() -- End");
  return true;
}
