/*
 * Creates cells on demand and keeps them in a map by id until their items are gone. GetItem looks
 * in the map first and falls back to the virtual CreateItem, which fills the new cell from the
 * virtual GetItemInfo. Removal goes through IsItemRemoved, so a derived manager steers the whole
 * life of a cell by overriding these three. Whichever way a cell leaves, it is taken out of the
 * map before Destroy runs on it.
 */
#include "itemgrid/ItemMgr.h"

#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "sharedkit/ZRBSTR.h"

ItemMgr::ItemMgr() = default;

ItemMgr::~ItemMgr() {
  // Derived overrides are gone by now, so only what the map holds counts.
  std::map<UINT32, ATL::CComPtr<IOrvixItem>> items;
  // Emptied first, so a call back into the manager during Destroy finds no cells.
  items.swap(m_items);
  for (auto& [id, cell] : items) DestroyCell(cell);
}

void ItemMgr::GetItem(UINT32 id, IOrvixItem** cell, bool create) {
  if (cell == nullptr) return;
  auto it = m_items.find(id);
  if (it != m_items.end()) {
    *cell = it->second;
    (*cell)->AddRef();
    return;
  }
  if (!create) return;
  ATL::CComPtr<IOrvixItem> made;
  if (!CreateItem(id, &made) || !made) return;
  // The map takes its own reference; Detach below then passes the creation reference to the
  // caller.
  m_items[id] = made;
  *cell = made.Detach();
}

void ItemMgr::GetItemInfo(UINT32 /*id*/, ItemInfo* /*info*/) {}

bool ItemMgr::GetItemIconPath(UINT32 id, CZRStringW* out) {
  ItemInfo info;
  GetItemInfo(id, &info);
  if (out != nullptr) *out = info.iconPath;
  return true;
}

bool ItemMgr::IsNewItem(UINT32 id) {
  ItemInfo info;
  GetItemInfo(id, &info);
  return info.isNew == 1;
}

void ItemMgr::OnItemOpened(UINT32 /*id*/) {}

bool ItemMgr::IsItemRemoved(UINT32 /*id*/) { return false; }

bool ItemMgr::CreateItem(UINT32 id, IOrvixItem** cell) {
  if (cell == nullptr) return false;
  ATL::CComPtr<IOrvixItem> made;
  if (!Util::QueryPlatformService(CLSID_OrvixItem, __uuidof(IOrvixItem), reinterpret_cast<void**>(&made)) ||
      !made) {
    LogWrite(u"file", __LINE__, u"func", 2, u"ItemMgr", u"no cell object for item %u", id);
    return false;
  }
  // On failure the smart pointer drops the half-made object, and *cell stays untouched.
  HRESULT hr = made->Create(nullptr, 0);
  if (FAILED(hr)) {
    LogWrite(u"file", __LINE__, u"func", 2, u"ItemMgr", u"cell of item %u not created: 0x%08x", id,
             static_cast<unsigned>(hr));
    return false;
  }
  ItemInfo info;
  GetItemInfo(id, &info);
  made->put_Id(id);
  made->put_Type(static_cast<UINT32>(info.type));
  // An empty name leaves the cell's own default caption.
  if (!info.name.IsEmpty()) made->put_Caption(CZRBSTR(info.name));
  *cell = made.Detach();
  return true;
}

void ItemMgr::PurgeRemovedItems() {
  for (auto it = m_items.begin(); it != m_items.end();) {
    if (IsItemRemoved(it->first)) {
      ATL::CComPtr<IOrvixItem> cell = it->second;
      // Erasing yields the next position, while the local pointer keeps the cell alive for
      // DestroyCell.
      it = m_items.erase(it);
      DestroyCell(cell);
    } else {
      ++it;
    }
  }
}

void ItemMgr::RemoveItem(UINT32 id) {
  // The source decides: a call for an item that still exists leaves its cell in place.
  if (!IsItemRemoved(id)) return;
  auto it = m_items.find(id);
  if (it == m_items.end()) return;
  ATL::CComPtr<IOrvixItem> cell = it->second;
  m_items.erase(it);
  DestroyCell(cell);
}

void ItemMgr::DestroyCell(IOrvixItem* cell) {
  if (cell == nullptr) return;
  // The destroy notification may drop other references; hold one across it.
  ATL::CComPtr<IOrvixItem> hold(cell);
  hold->Destroy();
}
