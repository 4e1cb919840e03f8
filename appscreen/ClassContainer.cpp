/*
 * Builds one category block and handles the drops and menus of its list. BuildLayout nests a title
 * picture, a separator and an ItemListCtrl in a block frame, then makes this object the list's
 * logic. From then on the list's size messages drive the block's height, and the block's destroy
 * notice releases the references held here. Drops end in the inherited MoveItemIds, and menus are
 * filled according to the focused cell or the selection.
 */
#include "appscreen/ClassContainer.h"

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "frame/SwitchAnimation.h"
#include "itemgrid/ItemDragData.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/RightButtonMenu.h"
#include "itemgrid/SelectSet.h"
#include "uikit/LXObjects.h"
#include "uikit/LXScrollView.h"
#include "uikit/LXUtil.h"
#include "winapi/input.h"

namespace {

// Falls back to kNoId on a null cell or a failed call, so callers never see a half-written id.
UINT32 IdOfCell(IOrvixItem* cell) {
  UINT32 id = appscreen::kNoId;
  if (cell == nullptr || FAILED(cell->get_Id(&id))) return appscreen::kNoId;
  return id;
}

UINT32 KindOfCell(IOrvixItem* cell) {
  UINT32 kind = 0;
  if (cell == nullptr || FAILED(cell->get_Type(&kind))) return 0;
  return kind;
}

}  // namespace

ClassContainer::ClassContainer() = default;

ClassContainer::~ClassContainer() {
  m_title.Release();
  // The listener calls back into this object, so it has to be off the block before the object is
  // gone. If the block was destroyed first, OnBlockDestroyed has already emptied m_block and this
  // is skipped.
  if (m_block && m_blockDestroy.Get() != nullptr) (void)m_block->RemoveDestroyListener(m_blockDestroy.Get());
  m_block.Release();
  m_listMessages.Detach();
}

bool ClassContainer::BuildLayout(ILXFrame* column, const std::u16string& iconPath, ILXScrollView* scroll,
                                 ItemMgr* mgr) {
  // A second call is refused, also after a failure that came once m_block was set.
  if (column == nullptr || mgr == nullptr || m_list != nullptr || m_block) return false;
  SetItemMgr(mgr);
  ATL::CComPtr<ILXFrame> block;
  if (!CreateLXHelperObject(&block)) return false;
  (void)block->SetAnchor(u"TOPLEFT,RIGHT");
  (void)block->SetHidden(TRUE);
  if (FAILED(block->Create(column, 0))) return false;
  m_block = block;
  m_blockDestroy.SetMethod(&ClassContainer::OnBlockDestroyed);
  (void)m_block->AddDestroyListener(m_blockDestroy.Get());

  // The title is optional: if the image element can't be had, the block is built without it, while
  // a failed separator or list ends the build.
  if (Util::QueryPlatformService(uikit::clsid::ImageElement, __uuidof(ILXImageElement),
                                 reinterpret_cast<void**>(&m_title)) &&
      m_title) {
    (void)m_title->SetImagePath((Util::GetResPrefix() + iconPath.c_str()).GetString());
    (void)m_title->SetRectValues(40, 0, 40 + 56, 30);
    (void)m_title->Create(m_block, 0);
  }

  // The left margin of 97 starts the line just past the title picture, which ends at 40 + 56 = 96.
  ATL::CComPtr<ILXFrame> separator;
  if (!CreateLXHelperObject(&separator)) return false;
  (void)separator->SetAnchor(u"TOPLEFT,RIGHT");
  (void)separator->SetMargins(RECT{97, 15, 12, 0});
  (void)separator->SetSize(0, 1);
  ATL::CComPtr<ILXImageFill> line;
  if (CreateLXImageFill(&line)) {
    (void)line->SetImagePath((Util::GetResPrefix() + kSeparatorImage).GetString());
    (void)line->SetDrawMode(2);
    (void)separator->SetBackground(line);
  }
  if (FAILED(separator->Create(m_block, 0))) return false;

  ATL::CComObject<ItemListCtrl>* object = nullptr;
  if (FAILED(ATL::CComObject<ItemListCtrl>::CreateInstance(&object))) return false;
  // CreateInstance hands back an object with a reference count of zero; this pointer takes the
  // first reference and frees the list on an early return.
  ATL::CComPtr<IItemListCtrl> list(object);
  list->SetLogic(this);
  list->SetScrollContainer(scroll);
  (void)static_cast<ILXFrame*>(list.p)->SetMargins(RECT{0, kTitleHeight, 0, 0});
  (void)list->SetAnchor(u"TOPLEFT,RIGHT");
  RECT grid{36, 20, 12, 20};
  list->SetMargins(&grid);
  list->SetItemFrameMode(2);
  if (FAILED(list->Create(m_block, 0))) {
    // Cuts the link back to this container, so the list that failed to create doesn't go on
    // pointing at it.
    list->SetLogic(nullptr);
    return false;
  }
  SetItemList(list);
  (void)m_listMessages.Attach(list);
  (void)m_listMessages.AddMessageListener(list, LXM_SIZE, &ClassContainer::OnListResized);
  // The size listener was attached only after Create, so the size the list already has is applied
  // by hand. A list 200 high makes a block of 228.
  SIZE size{};
  (void)list->GetSize(&size);
  (void)m_block->SetSize(size.cx, size.cy + kTitleHeight);
  return true;
}

HRESULT ClassContainer::OnListResized(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  if (m_list == nullptr || !m_block) return S_OK;
  SIZE size{};
  (void)m_list->GetSize(&size);
  (void)m_block->SetSize(size.cx, size.cy + kTitleHeight);
  return S_OK;
}

HRESULT ClassContainer::OnBlockDestroyed(ILXElement*) {
  // The list's messages are cut off before the block goes, so no late size message reaches
  // OnListResized for it.
  m_listMessages.Detach();
  if (m_block && m_blockDestroy.Get() != nullptr) (void)m_block->RemoveDestroyListener(m_blockDestroy.Get());
  m_block.Release();
  m_title.Release();
  return S_OK;
}

// Accepts only a drag that began in this same container and whose selection doesn't reach into
// another list, which keeps a drop from moving an application to another category.
bool ClassContainer::CanDropAt(ItemDragData* data) {
  if (data == nullptr || data->sourceLogic != static_cast<IItemListCtrlLogic*>(this) || data->source == nullptr) {
    return false;
  }
  return !data->source->HasSelectionElsewhere();
}

bool ClassContainer::OnDrop(SelectSet* source, IOrvixItem* target, int mode) {
  if (source == nullptr || m_list == nullptr || source->HasSelectionElsewhere()) return false;
  const UINT32 destination = target != nullptr ? IdOfCell(target) : appscreen::kNoId;
  OrvixItemVector dragged;
  source->GetItems(&dragged, true, true);
  if (dragged.empty() || mode == 1) return false;
  ATL::CComPtr<IOrvixItem> before;
  // If the cell just before the target is itself being dragged, the drop counts as done and
  // nothing moves. In the order A B C, dropping B on C finds B before C and leaves the order
  // alone.
  m_list->GetPrevItem(target, &before);
  for (IOrvixItem* cell : dragged) {
    if (before && before.IsEqualObject(cell)) return true;
  }
  // Without a target the destination stays kNoId, which is passed on to MoveItemIds as it is.
  ItemIdVector ids;
  for (IOrvixItem* cell : dragged) ids.push_back(IdOfCell(cell));
  POINT cursor{};
  (void)GetCursorPos(&cursor);
  LogFormat(u"file", __LINE__, u"func", 3, u"AppScreen",
            u"ClassContainer Drag Drop, count=%d, first_id=%u, dest_id=%u, pt.x=%d, pt.y=%d",
            static_cast<int>(ids.size()), ids.front(), destination, static_cast<int>(cursor.x),
            static_cast<int>(cursor.y));
  (void)MoveItemIds(ids, destination);
  return true;
}

bool ClassContainer::OnDragEnd(SelectSet*, int, int) {
  (void)ReportClick("0x8001e0f");
  return true;
}

void ClassContainer::ShowItemMenu() {
  if (!CreateRightButtonMenu()) return;
  SelectSet* set = GetSelectSet();
  if (set == nullptr || set->GetFocusItem() == nullptr) return;
  RightButtonMenu& menu = *m_menu;
  switch (static_cast<ItemType>(KindOfCell(set->GetFocusItem()))) {
    case ItemType::App:
      menu.AddCommand(RightButtonMenu::kOpen, true);
      menu.AddCommand(RightButtonMenu::kShareApp, true);
      menu.AddCommand(RightButtonMenu::kRemove, true);
      menu.AddCommand(RightButtonMenu::kSeparator, true);
      menu.AddCommand(RightButtonMenu::kRefresh, true);
      (void)ReportClick("0x8001c8a");
      break;
    case ItemType::BuiltInApp:
      // Built-in applications can't be removed or cut, so those entries are added with false,
      // whereas an ordinary application gets its flags as true.
      menu.AddCommand(RightButtonMenu::kOpen, true);
      menu.AddCommand(RightButtonMenu::kShareApp, false);
      menu.AddCommand(RightButtonMenu::kRemove, false);
      menu.AddCommand(RightButtonMenu::kCut, false);
      menu.AddCommand(RightButtonMenu::kSeparator, true);
      menu.AddCommand(RightButtonMenu::kRefresh, true);
      break;
    default:
      break;
  }
  menu.ShowAtCursor();
}

void ClassContainer::ShowSelectionMenu() {
  SelectSet* set = GetSelectSet();
  if (set == nullptr) return;
  OrvixItemVector cells;
  set->GetItems(&cells, true, true);
  if (!CreateRightButtonMenu()) return;
  RightButtonMenu& menu = *m_menu;
  // One flag covers the whole selection: CanRemoveItems judges all the selected cells together.
  menu.AddCommand(RightButtonMenu::kRemove, CanRemoveItems(cells.data(), static_cast<int>(cells.size())));
  menu.AddCommand(RightButtonMenu::kSeparator, true);
  menu.AddCommand(RightButtonMenu::kRefresh, true);
  menu.ShowAtCursor();
}

void ClassContainer::OnRefresh() {
  // The call must name the base class: RefreshView is overridden here to call OnRefresh, so an
  // unqualified call would recurse without end.
  AppScreenItemListCtrlLogic::RefreshView();
  (void)ReportClick("0x8001e10");
}

// The caller receives its own reference and must release it. Without a list out is not written, so
// callers pass in an empty pointer.
void ClassContainer::GetItemList(IItemListCtrl** out) {
  if (out == nullptr || m_list == nullptr) return;
  *out = m_list;
  m_list->AddRef();
}

void ClassContainer::SetBlockHidden(bool hidden) {
  if (m_block) (void)m_block->SetHidden(hidden ? TRUE : FALSE);
}

bool ClassContainer::HitTest(POINT screenPoint) {
  if (!m_block) return false;
  RECT rect{};
  if (FAILED(m_block->GetScreenRect(&rect))) return false;
  // Right and bottom edges are exclusive, so of two blocks that meet at y 328 only the lower one
  // is hit at 328.
  return screenPoint.x >= rect.left && screenPoint.x < rect.right && screenPoint.y >= rect.top &&
         screenPoint.y < rect.bottom;
}

void ClassContainer::PlayItemsEffect() {
  if (m_list != nullptr) m_list->PlayItemsEffect();
}
