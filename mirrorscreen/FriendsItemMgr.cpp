/*
 * Turns contact records into item descriptions and grid cells. CreateItem draws on GetItemInfo, so
 * a cell's caption and highlight follow the same lookup. Without contacts data there is no
 * fallback to the process's instance: each id then counts as unknown.
 */
#include "mirrorscreen/FriendsItemMgr.h"

#include "core/LXElementCreate.h"
#include "mirrorscreen/FriendsData.h"
#include "sharedkit/ZRBSTR.h"

void CFriendsItemMgr::GetItemInfo(UINT32 id, ItemInfo* info) {
  if (info == nullptr) return;
  const DesktopItemInfo* item = m_data != nullptr ? m_data->GetItem(id) : nullptr;
  info->type = ItemType::LocalProgram;
  // An unknown id gets empty texts and no new mark, which lets CreateItem go on and make a blank
  // cell.
  if (item == nullptr) {
    info->name = CZRStringW();
    info->path = CZRStringW();
    info->iconPath = CZRStringW();
    info->isNew = 0;
    return;
  }
  info->name = CZRStringW(item->name.c_str());
  // The shell shows a shortcut with the icon its icon location names.
  info->iconPath = CZRStringW(item->wsFullPath.c_str());
  info->path = CZRStringW(item->wsFullPath.c_str());
  info->isNew = item->state == kDesktopItemNew ? 1 : 0;
  info->data = nullptr;
}

bool CFriendsItemMgr::IsNewItem(UINT32 id) {
  const DesktopItemInfo* item = m_data != nullptr ? m_data->GetItem(id) : nullptr;
  return item != nullptr && item->state == kDesktopItemNew;
}

void CFriendsItemMgr::OnItemOpened(UINT32 id) {
  if (m_data != nullptr) m_data->MarkOpened(id);
}

// Returns true with one reference that the caller must release. On failure *cell is left
// untouched, so callers should go by the result.
bool CFriendsItemMgr::CreateItem(UINT32 id, IOrvixItem** cell) {
  if (cell == nullptr) return false;
  ATL::CComPtr<IOrvixItem> made;
  if (!Util::QueryPlatformService(CLSID_OrvixItem, __uuidof(IOrvixItem), reinterpret_cast<void**>(&made)) ||
      !made || FAILED(made->Create(nullptr, 0))) {
    return false;
  }
  ItemInfo info;
  GetItemInfo(id, &info);
  (void)made->put_Id(id);
  (void)made->put_Type(static_cast<UINT32>(info.type));
  (void)made->put_SingleLineCaption(0);
  (void)made->put_MaskIcon(0);
  // A contact's head picture is framed.
  (void)made->put_FramedIcon(1);
  (void)made->put_Highlight(info.isNew == 1 ? 1 : 0);
  (void)made->put_HoverCursor(CZRBSTR(u"arrow"));
  // A new cell is given a caption only when there is a name, so an unknown contact stays without
  // one.
  if (!info.name.IsEmpty()) (void)made->put_Caption(CZRBSTR(info.name));
  *cell = made.Detach();
  return true;
}
