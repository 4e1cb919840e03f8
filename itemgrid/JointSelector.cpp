/*
 * Makes several item lists under one host frame behave as one selection. Each list keeps its own
 * SelectSet; this class joins them by walking m_lists in order and adds one shared focus item.
 * Mouse messages of the host frame arrive in OnHostMessage, which clears the selection on a press
 * outside the lists and drives the rubber band from BeginBand through UpdateBand to EndBand. Band
 * points are kept in client coordinates, while hit tests and auto-scrolling work in screen
 * coordinates. Detach undoes the joining when the host goes or the selector is destroyed.
 */
#include "itemgrid/JointSelector.h"

#include <algorithm>

#include "core/ClickReport.h"
#include "infohub/infohub.h"
#include "itemgrid/SelectSet.h"
#include "winapi/window.h"

namespace {

constexpr char kBandReport[] = "0x8001ddd";

// Right and bottom are outside: with left 0 and right 10, x = 9 hits and x = 10 does not.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  // One COM object may show different pointers for different interfaces; only its IUnknown pointer
  // is fixed, so that is what identifies it.
  ATL::CComPtr<IUnknown> ua;
  ATL::CComPtr<IUnknown> ub;
  (void)a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
  (void)b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
  return ua == ub;
}

bool ReportsAllowed() {
  const DWORD status = GetLoginStatus();
  return status == 2 || status == 4;
}

}  // namespace

JointSelector::JointSelector() {
  m_messageListener.SetMethods(nullptr, &JointSelector::OnHostMessage);
  m_destroyListener.SetMethod(&JointSelector::OnHostDestroyed);
}

JointSelector::~JointSelector() {
  Detach();
  // Detach returns early when there is no host frame, so lists joined without one are released
  // here; otherwise this vector is already empty.
  std::vector<Entry> lists;
  lists.swap(m_lists);
  for (Entry& entry : lists) entry.list->SetJointSelector(nullptr);
  m_scrollBar.Release();
  m_scrollContainer.Release();
}

void JointSelector::SetHostFrame(ILXFrame* frame) {
  if (frame == nullptr) return;
  // Another frame is replacing the old one, whose listeners must come off or its messages would
  // keep driving this selector.
  if (m_hostFrame && !SameObject(m_hostFrame, frame)) {
    ATL::CComQIPtr<ILXMessageSupporter> old(m_hostFrame);
    if (old) (void)old->RemoveMessageListener(m_messageListener);
    (void)m_hostFrame->RemoveDestroyListener(m_destroyListener);
  }
  m_hostFrame = frame;
  ATL::CComQIPtr<ILXMessageSupporter> supporter(frame);
  if (supporter) (void)supporter->AttachMessageListener(m_messageListener);
  (void)frame->AddDestroyListener(m_destroyListener);
}

void JointSelector::SetScrollContainer(ILXScrollView* container) {
  if (container == nullptr) return;
  m_scrollContainer = container;
  // Emptied first, because the call below writes a new pointer into it. If it stays null, scroll
  // correction and auto-scrolling are off.
  m_scrollBar.Release();
  (void)container->GetVScrollBar(&m_scrollBar);
}

void JointSelector::AddItemList(IItemListCtrl* list, int index) {
  // A list that is already joined is ignored and keeps its place.
  if (list == nullptr || PositionOf(list) >= 0) return;
  list->SetJointSelector(this);
  if (index < 0) {
    m_lists.push_back(Entry{ATL::CComPtr<IItemListCtrl>(list), static_cast<int>(m_lists.size())});
    return;
  }
  // The list goes before the first entry whose order is above index, or at the end. With orders 0,
  // 1, 2 and index 1 it lands at position 2 and records 2 as its own order; the other entries keep
  // theirs.
  auto at = std::find_if(m_lists.begin(), m_lists.end(), [&](const Entry& e) { return e.order > index; });
  const int position = static_cast<int>(at - m_lists.begin());
  m_lists.insert(at, Entry{ATL::CComPtr<IItemListCtrl>(list), position});
}

void JointSelector::RemoveItemList(IItemListCtrl* list) {
  const int position = PositionOf(list);
  if (position < 0) return;
  // Erasing drops the entry's reference, so this one keeps the list alive for the call that
  // follows.
  ATL::CComPtr<IItemListCtrl> keep = m_lists[position].list;
  m_lists.erase(m_lists.begin() + position);
  keep->SetJointSelector(nullptr);
}

void JointSelector::SetAutoScrollParams(int edge, int step) {
  m_autoScrollEdge = edge;
  m_autoScrollStep = step;
}

void JointSelector::SetFocusItem(IOrvixItem* cell, SelectSet* requester) {
  // The old focus loses its selected look unless one of the sets still holds it.
  if (m_focus != nullptr && m_focus != cell && !IsSelected(m_focus)) (void)m_focus->put_Selected(0);
  m_focus = cell;
  // At most the requester's set records the focus as its own; the others are reset, so two lists
  // don't both claim it.
  for (SelectSet* set : Sets()) set->SetOwnFocus(set == requester && cell != nullptr ? cell : nullptr);
}

// Unlike SetFocusItem, this makes no call on the cell itself.
void JointSelector::ForgetFocus(IOrvixItem* cell) {
  if (cell == nullptr || m_focus != cell) return;
  m_focus = nullptr;
  for (SelectSet* set : Sets()) {
    if (set->OwnFocus() == cell) set->SetOwnFocus(nullptr);
  }
}

bool JointSelector::IsSelected(IOrvixItem* cell) const {
  if (cell == nullptr) return false;
  for (SelectSet* set : Sets()) {
    if (set->Contains(cell)) return true;
  }
  return false;
}

int JointSelector::GetTotalCount() const {
  int total = 0;
  for (SelectSet* set : Sets()) total += static_cast<int>(set->OwnItems().size());
  return total;
}

int JointSelector::CountListsWithSelection() const {
  int count = 0;
  for (SelectSet* set : Sets()) count += set->OwnItems().empty() ? 0 : 1;
  return count;
}

void JointSelector::ClearAll() {
  for (SelectSet* set : Sets()) set->ClearOwn();
}

void JointSelector::GetItems(OrvixItemVector* out, bool includeFocus) const {
  if (out == nullptr) return;
  out->clear();
  for (SelectSet* set : Sets()) out->insert(out->end(), set->OwnItems().begin(), set->OwnItems().end());
  // The focus is appended only if no set holds it, so it isn't listed twice.
  if (includeFocus && m_focus != nullptr && !IsSelected(m_focus)) out->push_back(m_focus);
}

// Extends the selection over several lists and returns false when it has done nothing. The focus
// is looked up in the clicked list, so it must already be the clicked cell. Example: lists 0 and 1
// have selections and list 2 is clicked. The range runs from the oldest selected item of list 0 to
// its end, through list 1, and in list 2 up to the focus.
bool JointSelector::SelectRangeAcross(IItemListCtrl* clicked, bool additive) {
  if (clicked == nullptr || m_focus == nullptr || CountListsWithSelection() < 2) return false;
  int k = -1;
  int first = -1;
  int last = -1;
  for (size_t i = 0; i < m_lists.size(); ++i) {
    if (SameObject(m_lists[i].list, clicked)) k = static_cast<int>(i);
    SelectSet* set = m_lists[i].list->GetSelectSet();
    if (set != nullptr && !set->OwnItems().empty()) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  if (k < 0 || first < 0 || last < 0 || (first == k && k == last)) return false;
  // The front of a set's items serves as the anchor of the range.
  const auto oldestIndex = [&](int position) {
    IItemListCtrl* list = m_lists[position].list;
    return list->GetItemIndex(list->GetSelectSet()->OwnItems().front());
  };
  int from = 0;
  int to = 0;
  if (first < k) {
    from = oldestIndex(first);
    to = clicked->GetItemIndex(m_focus);
    last = k;
  } else {
    // The click lies in or before the first list with a selection, so the range runs from the
    // focus down to the anchor of the last one.
    to = oldestIndex(last);
    first = k;
    from = clicked->GetItemIndex(m_focus);
  }
  // Must follow the index lookups above, which read the sets this empties.
  if (!additive) ClearAll();
  for (int i = first; i <= last; ++i) {
    // -1 marks an open end: lists between the first and the last get it on both sides.
    m_lists[i].list->SelectRange(i == first ? from : -1, i == last ? to : -1);
  }
  return true;
}

bool JointSelector::HitAnyList(POINT screenPoint) const {
  for (const Entry& entry : m_lists) {
    RECT r{};
    if (SUCCEEDED(entry.list->GetScreenRect(&r)) && Contains(r, screenPoint)) return true;
  }
  return false;
}

void JointSelector::Detach() {
  // The host frame doubles as the attached flag and is released last, so a repeated call does
  // nothing.
  if (!m_hostFrame) return;
  ATL::CComQIPtr<ILXMessageSupporter> supporter(m_hostFrame);
  if (supporter) (void)supporter->RemoveMessageListener(m_messageListener);
  (void)m_hostFrame->RemoveDestroyListener(m_destroyListener);
  m_selectBox.reset();
  std::vector<Entry> lists;
  // Lists are told only after m_lists is empty, so a RemoveItemList call from one of them finds
  // nothing to erase.
  lists.swap(m_lists);
  for (Entry& entry : lists) entry.list->SetJointSelector(nullptr);
  m_scrollBar.Release();
  m_scrollContainer.Release();
  m_hostFrame.Release();
}

HRESULT JointSelector::OnHostMessage(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  if (!m_enabled || message == nullptr || !m_hostFrame) return S_OK;
  const POINT point = message->Point();
  switch (message->Id()) {
    case LXM_LBUTTONDOWN:
      // A press on the frame itself can't be on a list, so it clears without the hit test that
      // OnPress makes for other senders.
      if (SameObject(m_hostFrame, sender)) {
        ClearAll();
        SetFocusItem(nullptr, nullptr);
      } else {
        OnPress(point, LXM_LBUTTONDOWN);
      }
      (void)BeginBand(point);
      break;
    case LXM_LBUTTONUP:
    // Lost capture ends the band too, since the button-up may never arrive here.
    case LXM_CAPTURELOST:
      EndBand();
      break;
    case LXM_RBUTTONUP:
      OnPress(point, LXM_RBUTTONUP);
      break;
    case LXM_MOUSEMOVE:
      if ((message->KeyState() & MK_LBUTTON) != 0 && m_bandActive) UpdateBand(point);
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT JointSelector::OnHostDestroyed(ILXElement*) {
  Detach();
  return S_OK;
}

void JointSelector::OnPress(POINT point, UINT id) {
  // Presses on a list or the scroll bar are left to those, and the selection stays.
  if (HitAnyList(point) || InScrollBar(point)) return;
  if (id == LXM_LBUTTONDOWN) {
    // A copy: a list's handling may change who is joined.
    const std::vector<Entry> lists = m_lists;
    for (const Entry& entry : lists) entry.list->SelectByClick(nullptr);
  }
  ClearAll();
  SetFocusItem(nullptr, nullptr);
}

bool JointSelector::BeginBand(POINT point) {
  // A remaining focus item blocks the band, which is why the handler clears on an empty press
  // before coming here.
  if (InScrollBar(point) || m_focus != nullptr) {
    m_bandActive = false;
    return false;
  }
  POINT start = point;
  (void)m_hostFrame->ScreenToClient(&start);
  m_bandStart = start;
  if (m_scrollBar) m_bandStartScroll = ScrollPos();
  m_bandActive = true;
  return true;
}

POINT JointSelector::GetBandStart() const {
  POINT start = m_bandStart;
  // Keeps the start fixed to the content: pressed at y = 300 with scroll position 100, it is at
  // 240 once the position is 160.
  if (m_scrollBar) start.y += m_bandStartScroll - ScrollPos();
  return start;
}

void JointSelector::UpdateBand(POINT point) {
  if (!m_hostFrame) return;
  // Made on the first move, so a click without dragging creates no box.
  if (!m_selectBox) {
    m_selectBox = std::make_unique<SelectBox>();
    m_selectBox->Create(m_hostFrame);
  }
  POINT current = point;
  (void)m_hostFrame->ScreenToClient(&current);
  m_selectBox->SetPoints(GetBandStart(), current);
  RECT band{};
  m_selectBox->GetWindowRect(&band);
  // A copy, because selecting may make a list join or leave during the loop.
  const std::vector<Entry> lists = m_lists;
  for (const Entry& entry : lists) entry.list->SelectItemsInRect(&band);
  AutoScroll(point);
}

void JointSelector::AutoScroll(POINT point) {
  if (!m_scrollContainer || !m_scrollBar || !m_hostFrame) return;
  BOOL hidden = FALSE;
  if (SUCCEEDED(m_scrollBar->GetHidden(&hidden)) && hidden) return;
  // Brought to screen coordinates to be comparable with the pointer and the container's rectangle.
  POINT start = GetBandStart();
  (void)m_hostFrame->ClientToScreen(&start);
  RECT box{};
  if (FAILED(m_scrollContainer->GetScreenRect(&box))) return;
  // Scrolls only when the pointer is near an edge and on that side of the start. With a bottom of
  // 500 and an edge of 20, y = 481 scrolls if the band began above it.
  if (point.y > box.bottom - m_autoScrollEdge && point.y > start.y) {
    (void)m_scrollContainer->ScrollBy(0, -m_autoScrollStep);
  } else if (point.y < start.y && point.y < box.top + m_autoScrollEdge) {
    (void)m_scrollContainer->ScrollBy(0, m_autoScrollStep);
  }
}

void JointSelector::EndBand() {
  if (m_selectBox) {
    m_selectBox->Hide();
    // Tested before the flag is cleared below, so a lost-capture message after the button-up
    // doesn't report again.
    if (m_bandActive && GetTotalCount() >= 1 && ReportsAllowed()) (void)ReportClick(kBandReport);
  }
  m_bandActive = false;
}

bool JointSelector::InScrollBar(POINT point) const {
  if (!m_scrollBar) return false;
  // A hidden bar cannot be pressed.
  BOOL visible = FALSE;
  if (FAILED(m_scrollBar->IsVisible(&visible)) || !visible) return false;
  RECT r{};
  return SUCCEEDED(m_scrollBar->GetScreenRect(&r)) && Contains(r, point);
}

LONG JointSelector::ScrollPos() const {
  LONG pos = 0;
  if (m_scrollBar) (void)m_scrollBar->GetScrollPos(&pos);
  return pos;
}

// Lists without a set are skipped, so positions here need not match m_lists; SelectRangeAcross
// walks m_lists itself for that reason.
std::vector<SelectSet*> JointSelector::Sets() const {
  std::vector<SelectSet*> sets;
  sets.reserve(m_lists.size());
  for (const Entry& entry : m_lists) {
    if (SelectSet* set = entry.list->GetSelectSet()) sets.push_back(set);
  }
  return sets;
}

int JointSelector::PositionOf(IItemListCtrl* list) const {
  for (size_t i = 0; i < m_lists.size(); ++i) {
    if (SameObject(m_lists[i].list, list)) return static_cast<int>(i);
  }
  return -1;
}
