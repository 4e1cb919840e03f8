// MRItemListCtrl: creation, clicks, keys and the rubber band.
#include "mirrorscreen/MRItemListCtrl.h"

#include <algorithm>

#include "core/ClickReport.h"
#include "core/LXValues.h"
#include "core/Log.h"
#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/JointSelector.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/Clipboard.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/FileOp.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MirrorLog.h"
#include "mirrorscreen/MirrorUtil.h"
#include "winapi/clock.h"
#include "winapi/input.h"
#include "winapi/rect.h"
#include "winapi/window.h"

namespace {

constexpr UINT kKeyC = 67;
constexpr UINT kKeyX = 88;
constexpr UINT kKeyF2 = 113;
constexpr UINT kKeyF12 = 123;
constexpr UINT32 kSpecial = static_cast<UINT32>(DesktopItemType::Special);
constexpr UINT32 kFile = static_cast<UINT32>(DesktopItemType::File);

// Relies on the four arrow codes being consecutive: left, up, right, down.
bool IsArrow(UINT key) { return key >= VK_LEFT && key <= VK_DOWN; }

}  // namespace

// The returned pointer holds the only reference taken here. *out is a plain pointer without one,
// valid only while somebody keeps the list alive. On failure the result is null and *out is not
// written.
ATL::CComPtr<IItemListCtrl> CreateMRItemListCtrl(FencesData* model, MRItemListCtrl** out) {
  ATL::CComObject<MRItemListCtrl>* object = nullptr;
  if (FAILED(ATL::CComObject<MRItemListCtrl>::CreateInstance(&object)) || object == nullptr) return {};
  object->SetModel(model);
  ATL::CComPtr<IItemListCtrl> list(object);
  if (out != nullptr) *out = object;
  return list;
}

MRItemListCtrl::MRItemListCtrl() {
  EnableFixedSpacing(1);
  m_reopen.SetMethod(&MRItemListCtrl::OnReopenCall);
  // This only binds the method. m_listenerAttached records whether the listener is actually
  // attached to an edit.
  m_mirrorRenameListener.SetMethods(&MRItemListCtrl::OnMirrorRenameBefore);
}

MRItemListCtrl::~MRItemListCtrl() {
  LogWrite(u"file", __LINE__, u"func", 2, u"Final.MirrorScreen", u"MRItemListCtrl::~MRItemListCtrl");
  // Repeats the cancel in OnDestroy for a list that goes away without it, since the callback
  // points back to this object.
  m_reopen.Cancel(0);
}

STDMETHODIMP MRItemListCtrl::OnDestroy() {
  // A reopen still pending finds nothing to open.
  m_reopen.Cancel(0);
  m_renameItem.Release();
  // A drag that began here ends with the list.
  if (MirrorDragSelection* record = Model()->GetDragSelection();
      record != nullptr && record->list == static_cast<IItemListCtrl*>(this)) {
    Model()->ClearDragSelection();
  }
  ReleaseDropTarget();
  m_dimmedCells.clear();
  CloseIllegalCharTip();
  m_balloon.Release();
  // The listener comes off the edit before the base class tears the list down. Clearing the flag
  // keeps a second OnDestroy from removing it again.
  if (m_listenerAttached && m_renameEdit) {
    ATL::CComQIPtr<ILXMessageSupporter> supporter(m_renameEdit);
    if (supporter) (void)supporter->RemoveMessageListener(m_mirrorRenameListener);
    m_listenerAttached = false;
  }
  return ItemListCtrl::OnDestroy();
}

FencesData* MRItemListCtrl::Model() const { return m_model != nullptr ? m_model : FencesData::GetInstance(); }

bool MRItemListCtrl::ReadItem(IOrvixItem* cell, DesktopItemInfo* out) const {
  UINT32 id = 0;
  return cell != nullptr && SUCCEEDED(cell->get_Id(&id)) && Model()->GetItemInfo(id, out);
}

bool MRItemListCtrl::CanRenameItem(IOrvixItem* cell, DesktopItemInfo* out) const {
  // For a special item or one outside the desktop folders, *out is already filled although the
  // answer is false.
  if (!ReadItem(cell, out) || out->type == kSpecial) return false;
  const auto& outside = Model()->GetOutsideIds();
  return std::find(outside.begin(), outside.end(), out->id) == outside.end();
}

std::u16string MRItemListCtrl::RenameExtension(const DesktopItemInfo& item) {
  if (item.type != kFile) return {};
  const std::u16string extension = Util::GetFileExtension(item.wsFullPath);
  // The size test covers both an empty extension and a lone dot. ".txt" becomes "txt".
  return extension.size() > 1 ? extension.substr(1) : std::u16string();
}

bool MRItemListCtrl::HitTest(POINT screen, UINT32* id, IOrvixItem** cell) {
  if (id != nullptr) *id = static_cast<UINT32>(-1);
  if (!m_grid || cell == nullptr) return false;
  POINT point = screen;
  (void)ScreenToClient(&point);
  bool onCell = false;
  const int index = m_grid->InsertIndexFromPoint(point, &onCell);
  // A position with no item behind it leaves *cell unwritten and the id at -1, so callers should
  // start with a null cell.
  if (index < 0 || index >= static_cast<int>(m_items.size())) return onCell;
  *cell = m_items[index];
  (*cell)->AddRef();
  if (id != nullptr) (void)(*cell)->get_Id(id);
  return onCell;
}

// ---- clicks

HRESULT MRItemListCtrl::OnLButtonDown(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) {
  const HRESULT hr = ItemListCtrl::OnLButtonDown(sender, message, w1, w2, handled);
  if (CellOf(sender) != nullptr) return hr;
  // One selection at a time on the screen, the contacts' included.
  if (FriendsData* contacts = FriendsData::InstanceIfCreated(); contacts != nullptr && contacts->Frame()) {
    IItemListCtrl* list = contacts->Frame()->GetItemList();
    if (list != nullptr && list != static_cast<IItemListCtrl*>(this)) {
      if (SelectSet* selection = list->GetSelectSet()) selection->Clear();
    }
  }
  return hr;
}

// Tells a select click, a double click and a slow second click apart. The first click on a cell
// stores it in the model's m_pPressedCell; a later click on the text of that same cell, outside
// the double-click time, opens the rename edit. With a 500 ms limit, clicks at 1000 and 1800
// rename. Clicks at 1000 and 1200 form a double click and go to the base class.
HRESULT MRItemListCtrl::OnItemClick(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) {
  FencesData* model = Model();
  if (!m_selectSet) {
    model->m_pPressedCell.Release();
    return S_FALSE;
  }
  const DWORD now = GetTickCount();
  // Zero means there is no earlier click to pair with. The unsigned subtraction stays right when
  // the tick count wraps around.
  const bool secondOfDouble = m_lastClickTick != 0 && now - m_lastClickTick < GetDoubleClickTime();
  // Clearing the tick after a double click makes a third quick click start a new pair instead of
  // counting as another double.
  m_lastClickTick = secondOfDouble ? 0 : now;
  ATL::CComPtr<IOrvixItem> cell(CellOf(sender));
  DesktopItemInfo item;
  const bool known = cell && ReadItem(cell, &item);
  if (known && item.state == static_cast<INT32>(kDesktopItemNew)) (void)ReportClick("0x8001e6c");
  if (cell && cell == model->m_pPressedCell && !secondOfDouble) {
    // Released whether or not a rename follows, so the next click on this cell selects it again
    // before another can rename it.
    model->m_pPressedCell.Release();
    RECT text{};
    (void)cell->GetTextRect(&text);
    POINT point = message->Point();
    (void)ScreenToClient(&point);
    // All four edges are excluded: with left 10 and right 60, x counts from 11 to 59.
    const bool onText = point.x > text.left && point.x < text.right && point.y > text.top && point.y < text.bottom;
    if (!onText || !CanRenameItem(cell, &item) || model->m_nCurrentFencesId == FencesData::kContactsFenceId) {
      return S_OK;
    }
    m_renamePending = 1;
    BeginRename(cell, ATL::CComBSTR(RenameExtension(item).c_str()));
    return S_OK;
  }
  const HRESULT hr = ItemListCtrl::OnItemClick(sender, message, w1, w2, handled);
  if (!cell) {
    model->m_pPressedCell.Release();
    return hr;
  }
  m_selectSet->SetFocusItem(cell);
  // Arms the slow second click. The pressed cell lives in the model, so a click in another list on
  // the same model replaces it.
  model->m_pPressedCell = cell;
  if (m_logic != nullptr) {
    POINT origin{0, 0};
    (void)m_logic->OnMenuCommand(CMRItemListCtrlLogic::kCommandClearNewMark, &origin);
  }
  return hr;
}

// ---- keys

void MRItemListCtrl::CopySelection(bool copy) {
  if (!m_selectSet) return;
  OrvixItemVector cells;
  m_selectSet->GetItems(&cells, false, true);
  // Each path gets its own NUL, and the string's terminator adds one more, so the list ends in two
  // NULs. Records that cannot be read are left out.
  std::u16string list;
  for (IOrvixItem* cell : cells) {
    DesktopItemInfo item;
    if (!ReadItem(cell, &item)) continue;
    // A paste moves what a cut offers: special items are never moved.
    if (!copy && item.type == kSpecial) continue;
    list += item.wsFullPath;
    list.push_back(u'\0');
  }
  if (list.empty()) return;
  (void)Clipboard::SetFiles(list, copy, nullptr);
}

void MRItemListCtrl::DeleteSelection() {
  if (!m_selectSet) return;
  OrvixItemVector cells;
  m_selectSet->GetItems(&cells, false, true);
  std::u16string list;
  // Filled in step with the path list, so exactly the cells whose files were passed on are hidden
  // afterwards. Special items and empty paths enter neither.
  std::vector<ATL::CComPtr<IOrvixItem>> deleted;
  for (IOrvixItem* cell : cells) {
    DesktopItemInfo item;
    if (!ReadItem(cell, &item) || item.type == kSpecial || item.wsFullPath.empty()) continue;
    list += item.wsFullPath;
    list.push_back(u'\0');
    deleted.emplace_back(cell);
  }
  if (list.empty()) return;
  // On 0 the cells are hidden at once. On any other result they stay visible, and the list's
  // window gets the foreground and the keyboard focus back.
  if (DeleteFile2RecycleWithTip(list) == 0) {
    for (auto& cell : deleted) (void)cell->SetHidden(TRUE);
    return;
  }
  HWND hwnd = nullptr;
  if (SUCCEEDED(GetWindowHandle(&hwnd)) && hwnd != nullptr) {
    (void)::SetForegroundWindow(hwnd);
    (void)::SetFocus(hwnd);
  }
}

HRESULT MRItemListCtrl::OnKeyDown(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) {
  const UINT key = static_cast<UINT>(message->words[4]);
  // While a name is being edited, keys stop here, so Delete, Enter or Ctrl+C meant for the text
  // cannot act on the selected items.
  if (IsRenameEditShown()) return S_OK;
  // Arrows go to the base class before the modifiers are read, so they do so with Ctrl or Shift
  // held too.
  if (IsArrow(key)) return ItemListCtrl::OnKeyDown(sender, message, w1, w2, handled);
  const bool ctrl = Util::IsKeyDown(VK_CONTROL);
  const bool shift = Util::IsKeyDown(VK_SHIFT);
  if (ctrl && (key == kKeyC || key == kKeyX)) {
    CopySelection(key == kKeyC);
    return S_OK;
  }
  if (key == VK_DELETE) {
    DeleteSelection();
    return S_OK;
  }
  if (key == VK_RETURN) {
    // The logic object may be of another class. Then Enter goes through the general open command
    // instead of OpenFocusItem.
    if (auto* logic = dynamic_cast<CMRItemListCtrlLogic*>(m_logic)) {
      logic->OpenFocusItem();
    } else if (m_logic != nullptr) {
      (void)m_logic->OnMenuCommand(CMRItemListCtrlLogic::kCommandOpen, nullptr);
    }
    return S_OK;
  }
  if (key == kKeyF2) {
    IOrvixItem* focus = m_selectSet ? m_selectSet->GetFocusItem() : nullptr;
    DesktopItemInfo item;
    // A refused rename still uses up the key: nothing opens and the base class does not see it.
    if (focus != nullptr && CanRenameItem(focus, &item)) {
      m_renamePending = 1;
      BeginRename(focus, ATL::CComBSTR(RenameExtension(item).c_str()));
    }
    return S_OK;
  }
  if (key == kKeyF12 && ctrl && shift) {
    Model()->LogInfo();
    return S_OK;
  }
  return ItemListCtrl::OnKeyDown(sender, message, w1, w2, handled);
}

// ---- the rubber band

void MRItemListCtrl::SelectItemsInRect(RECT* screenRect) {
  if (screenRect == nullptr) return;
  // Works on a copy, so the caller's rectangle keeps its size while the band is clipped to the
  // visible part of the scroll container. With the container from 100 to 500, a band from 50 to
  // 300 becomes 100 to 300, and cells scrolled out of view are not caught.
  RECT band = *screenRect;
  if (m_scrollContainer) {
    RECT visible{};
    if (SUCCEEDED(m_scrollContainer->GetScreenRect(&visible))) {
      // A band wholly above or below the container selects nothing.
      if (band.bottom <= visible.top || band.top >= visible.bottom) {
        // The base class is still called with this empty band; there is no early return.
        band = RECT{0, 0, 0, 0};
      } else {
        band.top = std::max(band.top, visible.top);
        band.bottom = std::min(band.bottom, visible.bottom);
        band.left = std::max(band.left, visible.left);
        band.right = std::min(band.right, visible.right);
      }
    }
  }
  ItemListCtrl::SelectItemsInRect(&band);
}
