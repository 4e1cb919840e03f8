/*
 * Answers item queries by passing the id to the OX service and turning the reply into text, a flag
 * or a cell setting. Cells come from the base ItemMgr and gain a cursor and a place mode here. The
 * owner screen must be set before cells are fetched, or they get no place mode.
 */
#include "appscreen/AppScreenItemMgr.h"

#include "appscreen/AppScreenRules.h"
#include "iconplace/iconplace.h"
#include "sharedkit/ZRBSTR.h"

namespace {

// On failure out stays untouched, so GetItemInfo keeps the field's old value; success with a null
// text gives an empty string.
bool ReadText(BOOL (*get)(DWORD, BSTR*), UINT32 id, CZRStringW* out) {
  BSTR text = nullptr;
  if (!get(id, &text)) return false;
  *out = CZRStringW(text != nullptr ? text : u"");
  SysFreeString(text);
  return true;
}

}  // namespace

AppScreenItemMgr::~AppScreenItemMgr() = default;

// In paged mode any folder gives 1; in category mode a user folder gives 2, as only
// kSystemFolderId gives 1 there.
UINT32 AppScreenItemMgr::PlaceModeFor(int screenMode, UINT32 folderOfApp) {
  if (screenMode == appscreen::kModePaged) return folderOfApp != appscreen::kNoId ? 1 : 2;
  if (screenMode == appscreen::kModeCategory) return folderOfApp == kSystemFolderId ? 1 : 2;
  return 0;
}

void AppScreenItemMgr::GetItem(UINT32 id, IOrvixItem** cell, bool create) {
  ItemMgr::GetItem(id, cell, create);
  if (!create || cell == nullptr || *cell == nullptr || m_owner == nullptr) return;
  const UINT32 mode = PlaceModeFor(static_cast<int>(m_owner->GetMode()), OXGetFolderIdOfApp(id));
  if (mode != 0) (void)(*cell)->put_PlaceMode(mode);
}

void AppScreenItemMgr::GetItemInfo(UINT32 id, ItemInfo* info) {
  if (info == nullptr) return;
  CZRStringW text;
  if (ReadText(&OXGetName, id, &text)) info->name = text;
  if (ReadText(&OXGetIcon48, id, &text)) info->iconPath = text;
  info->type = GetItemTypeFromId(id);
  info->isNew = OXIsNewApp(id) != 0 ? 1 : 0;
}

bool AppScreenItemMgr::GetItemIconPath(UINT32 id, CZRStringW* out) {
  return out != nullptr && ReadText(&OXGetIcon48, id, out);
}

bool AppScreenItemMgr::IsNewItem(UINT32 id) { return OXIsNewApp(id) != 0; }

void AppScreenItemMgr::OnItemOpened(UINT32 id) { (void)OXRemoveNewAppId(id); }

bool AppScreenItemMgr::IsItemRemoved(UINT32 id) { return OXIsExist(id) == 0; }

bool AppScreenItemMgr::CreateItem(UINT32 id, IOrvixItem** cell) {
  if (!ItemMgr::CreateItem(id, cell) || cell == nullptr || *cell == nullptr) return false;
  (void)(*cell)->SetCursor(u"hand");
  return true;
}

void AppScreenItemMgr::OnCutItemsChanged(const CClipBoardHelper::IdVector& ids) {
  // Marks are cleared on every cell first, so ids has to be the whole cut set, not an addition to
  // it.
  ForEachCell([](UINT32, IOrvixItem* cell) {
    UINT32 cut = 0;
    if (SUCCEEDED(cell->get_Cut(&cut)) && cut != 0) (void)cell->put_Cut(0);
  });
  for (UINT32 id : ids) {
    ATL::CComPtr<IOrvixItem> cell;
    // With create false, an id that has no cell is skipped rather than having one built for the
    // mark.
    ItemMgr::GetItem(id, &cell, false);
    if (cell) (void)cell->put_Cut(1);
  }
}

void AppScreenItemMgr::OnCutItemsCleared(const CClipBoardHelper::IdVector& ids) {
  for (UINT32 id : ids) {
    ATL::CComPtr<IOrvixItem> cell;
    ItemMgr::GetItem(id, &cell, false);
    if (cell) (void)cell->put_Cut(0);
  }
}
