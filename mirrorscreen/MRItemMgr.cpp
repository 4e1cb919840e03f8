/*
 * Serves the grid's questions about an id by looking it up in the model on each call, so apart
 * from the Windows directory nothing is cached here. CreateItem builds on GetItemInfo, whose empty
 * name is its sign that the id is unknown.
 */
#include "mirrorscreen/MRItemMgr.h"

#include <mutex>

#include "core/LXElementCreate.h"
#include "mirrorscreen/FencesData.h"
#include "sharedkit/ZRBSTR.h"
#include "winapi/sysmetrics.h"

CMRItemMgr::CMRItemMgr(FencesData* model) : m_model(model) {
  WCHAR folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  // The call returns the length without the terminator, 0 on failure, or the size needed when the
  // buffer is too small. "C:\Windows" gives 10 and is kept; in the other two cases the directory
  // stays empty.
  if (length > 0 && length < MAX_PATH) m_wsWindowsDir.assign(folder, length);
}

CMRItemMgr::~CMRItemMgr() = default;

FencesData* CMRItemMgr::Model() const { return m_model != nullptr ? m_model : FencesData::GetInstance(); }

void CMRItemMgr::GetItemInfo(UINT32 id, ItemInfo* info) {
  if (info == nullptr) return;
  DesktopItemInfo item;
  // For an unknown id only name and path are cleared; the other fields keep what the caller had in
  // them.
  if (!Model()->GetItemInfo(id, &item)) {
    info->name = CZRStringW();
    info->path = CZRStringW();
    return;
  }
  info->type = ItemType::LocalProgram;
  info->name = CZRStringW(item.name.c_str());
  const bool folder = item.type == static_cast<UINT32>(DesktopItemType::Folder);
  // A folder takes its icon from the Windows directory, an ordinary folder, and not from its own
  // path.
  info->iconPath = CZRStringW(folder ? m_wsWindowsDir.c_str() : item.wsFullPath.c_str());
  info->path = CZRStringW(item.wsFullPath.c_str());
  info->isNew = item.state == static_cast<INT32>(kDesktopItemNew) ? 1 : 0;
  info->data = nullptr;
}

bool CMRItemMgr::IsNewItem(UINT32 id) {
  DesktopItemInfo item;
  return Model()->GetItemInfo(id, &item) && item.state == static_cast<INT32>(kDesktopItemNew);
}

// The grid lights the new item's cell: the item is new no more (in memory
// only; the cache keeps no state), so its clicks are no new item's.
void CMRItemMgr::OnItemOpened(UINT32 id) {
  FencesData* model = Model();
  // GetItem hands out a pointer to the model's own record, so the lock must be held until the
  // state is written.
  std::lock_guard<std::recursive_mutex> hold(model->m_lock);
  if (DesktopItemInfo* item = model->GetItem(id)) item->state = static_cast<INT32>(kDesktopItemKnown);
}

// On success the caller owns the one reference put in *cell; on failure *cell is left as it was.
bool CMRItemMgr::CreateItem(UINT32 id, IOrvixItem** cell) {
  if (cell == nullptr) return false;
  ATL::CComPtr<IOrvixItem> made;
  if (!Util::QueryPlatformService(CLSID_OrvixItem, __uuidof(IOrvixItem), reinterpret_cast<void**>(&made)) ||
      !made || FAILED(made->Create(nullptr, 0))) {
    return false;
  }
  ItemInfo info;
  GetItemInfo(id, &info);
  // The cell already exists here, so it is destroyed before the id is turned down.
  if (info.name.IsEmpty()) {
    (void)made->Destroy();
    return false;
  }
  (void)made->put_Id(id);
  (void)made->put_Type(static_cast<UINT32>(ItemType::LocalProgram));
  (void)made->put_SingleLineCaption(0);
  (void)made->put_MaskIcon(0);
  (void)made->put_HoverCursor(CZRBSTR(u"arrow"));
  if (info.isNew == 1) (void)made->put_Highlight(1);
  (void)made->put_Caption(CZRBSTR(info.name));
  *cell = made.Detach();
  return true;
}
