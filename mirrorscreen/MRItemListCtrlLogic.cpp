/*
 * Carries out the actions of the mirror grids on the real files and on the current selection. A
 * drop arrives with a mode that picks recycling or moving; both walk the cells of the source set,
 * look up each item in the model again and hide a cell only once its file operation has succeeded.
 * Model records and id lists are not changed here. The end of a drag empties this list's own
 * selection, so it has to come after the drop, which still reads the dragged cells from the source
 * set.
 */
#include "mirrorscreen/MRItemListCtrlLogic.h"

#include "core/ClickReport.h"
#include "core/Log.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FileOp.h"
#include "navigate/ShellOpen.h"

namespace {

constexpr UINT32 kSpecial = static_cast<UINT32>(DesktopItemType::Special);
constexpr UINT32 kFolder = static_cast<UINT32>(DesktopItemType::Folder);

void Warn(LPCWSTR text, const std::u16string& path) {
  LogWrite(u"file", __LINE__, u"func", 3, u"MirrorScreen", u"%s: %s", text, path.c_str());
}

}  // namespace

CMRItemListCtrlLogic::CMRItemListCtrlLogic(FencesData* model) : m_model(model) {}

CMRItemListCtrlLogic::~CMRItemListCtrlLogic() = default;

// A null model is resolved at each call, so constructing the logic does not touch the process's
// model.
FencesData* CMRItemListCtrlLogic::Model() const { return m_model != nullptr ? m_model : FencesData::GetInstance(); }

bool CMRItemListCtrlLogic::OnMenuCommand(int command, POINT* point) {
  switch (command) {
    case kCommandOpen:
      OpenFocusItem();
      return true;
    case kCommandClearNewMark:
      ClearFocusNewMark();
      return true;
    case kCommandRename:
      return true;
    default:
      return ItemListCtrlLogic::OnMenuCommand(command, point);
  }
}

bool CMRItemListCtrlLogic::OnContextMenu(POINT) { return false; }

bool CMRItemListCtrlLogic::CanDragItems(SelectSet*, IOrvixItem*, int) { return true; }

// Modes other than these two do nothing and still count as handled.
bool CMRItemListCtrlLogic::OnDrop(SelectSet* source, IOrvixItem* target, int mode) {
  if (mode == kDropRecycle) RecycleDroppedItems(source);
  if (mode == kDropIntoFolder) MoveDroppedItemsIntoFolder(source, target);
  return true;
}

bool CMRItemListCtrlLogic::OnDragEnd(SelectSet*, int, int) {
  ClearDragSelection();
  return true;
}

bool CMRItemListCtrlLogic::CanDropOn(SelectSet*, IOrvixItem*) { return true; }

void CMRItemListCtrlLogic::OpenFocusItem() {
  SelectSet* set = GetSelectSet();
  IOrvixItem* focus = set != nullptr ? set->GetFocusItem() : nullptr;
  if (focus == nullptr) return;
  // The set hands out a plain pointer; this reference keeps the cell valid through the launch,
  // after which its mark is cleared whether or not the launch worked.
  ATL::CComPtr<IOrvixItem> hold(focus);
  UINT32 id = 0;
  (void)hold->get_Id(&id);
  (void)OpenItem(id);
  (void)hold->put_Highlight(0);
}

bool CMRItemListCtrlLogic::OpenItem(UINT32 id) {
  (void)ReportClick("0x8001e6f");
  if (m_itemMgr == nullptr) return false;
  ItemInfo info;
  m_itemMgr->GetItemInfo(id, &info);
  DesktopItemInfo item;
  if (!Model()->GetItemInfo(id, &item) || info.path.IsEmpty()) return false;
  std::u16string target(info.path.GetString());
  if (item.type == kFolder) target += u"\\";
  return LaunchLocalApp(nullptr, target.c_str(), nullptr, nullptr);
}

void CMRItemListCtrlLogic::ClearFocusNewMark() {
  SelectSet* set = GetSelectSet();
  IOrvixItem* focus = set != nullptr ? set->GetFocusItem() : nullptr;
  if (focus != nullptr) (void)focus->put_Highlight(0);
}

OrvixItemVector CMRItemListCtrlLogic::JointCells(SelectSet* source) {
  OrvixItemVector cells;
  if (source != nullptr) source->GetItems(&cells, false, true);
  return cells;
}

bool CMRItemListCtrlLogic::ReadItem(IOrvixItem* cell, DesktopItemInfo* out) const {
  UINT32 id = 0;
  return cell != nullptr && SUCCEEDED(cell->get_Id(&id)) && Model()->GetItemInfo(id, out);
}

void CMRItemListCtrlLogic::RecycleDroppedItems(SelectSet* source) {
  for (IOrvixItem* cell : JointCells(source)) {
    DesktopItemInfo item;
    if (!ReadItem(cell, &item) || item.type == kSpecial) continue;
    // Zero is success. After a failure the cell stays visible and the loop goes on with the next
    // one.
    if (FileOp::RecycleItem(item.wsFullPath) == 0) (void)cell->SetHidden(TRUE);
  }
}

void CMRItemListCtrlLogic::MoveDroppedItemsIntoFolder(SelectSet* source, IOrvixItem* target) {
  if (target == nullptr || m_itemMgr == nullptr) return;
  UINT32 targetId = 0;
  (void)target->get_Id(&targetId);
  ItemInfo folderInfo;
  m_itemMgr->GetItemInfo(targetId, &folderInfo);
  // An id the item manager does not know leaves the fields empty, and nothing is moved.
  if (folderInfo.name.IsEmpty() || folderInfo.path.IsEmpty()) return;
  const std::u16string folder = FileOp::WithoutTrailingSlash(std::u16string(folderInfo.path.GetString()));
  for (IOrvixItem* cell : JointCells(source)) {
    DesktopItemInfo item;
    if (!ReadItem(cell, &item) || item.type == kSpecial || item.wsFullPath.empty()) continue;
    const std::u16string from = FileOp::WithoutTrailingSlash(item.wsFullPath);
    // Refuses, for example, moving D:\A into D:\A\B.
    if (FileOp::IsSelfOrBelow(folder, from)) {
      Warn(u"not moved into itself", from);
      continue;
    }
    // The shell's move replaces without asking; a name the folder holds stays put.
    if (FileOp::PathExists(folder + u"\\" + FileOp::FileNameOf(from))) {
      Warn(u"not moved, the folder holds the name", from);
      continue;
    }
    // A zero result with the source still in place counts as a failure, so the cell of a file that
    // did not move is not hidden.
    if (FileOp::MoveItem(from, folder) == 0 && !FileOp::PathExists(from)) {
      (void)cell->SetHidden(TRUE);
    } else {
      Warn(u"move failed", from);
    }
  }
}

void CMRItemListCtrlLogic::ClearDragSelection() {
  SelectSet* set = GetSelectSet();
  if (set == nullptr) return;
  // The marks go first, because the cells can no longer be found through the set once it is
  // cleared.
  for (IOrvixItem* cell : JointCells(set)) (void)cell->put_Highlight(0);
  set->Clear();
}
