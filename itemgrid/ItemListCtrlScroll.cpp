// ItemListCtrl: the visible range, lazy creation and the scrolling of the
// scroll container, directly and with an animation.
#include <algorithm>
#include <cstdlib>

#include "itemgrid/IItemListCtrlLogic.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/SelectSet.h"

namespace {

// The first step of an animated scroll and its change per tick.
constexpr int kAnimationStep = 10;
// Far enough to reach any end.
constexpr LONG kToTheEnd = 10000;

// A missing bar counts as hidden, but a bar whose state cannot be read counts as shown, so the
// callers still scroll.
bool BarHidden(ILXScrollView* container) {
  ATL::CComPtr<ILXScrollBar> bar;
  if (FAILED(container->GetVScrollBar(&bar)) || !bar) return true;
  BOOL hidden = FALSE;
  return SUCCEEDED(bar->GetHidden(&hidden)) && hidden;
}

RECT ScreenRectOf(ILXFrame* frame) {
  RECT r{};
  (void)frame->GetScreenRect(&r);
  return r;
}

}  // namespace

void ItemListCtrl::SetScrollContainer(ILXScrollView* scrollView) { m_scrollContainer = scrollView; }

// The edge has two uses: the half-width of the zone in which AutoScrollAt reacts, and the extra
// margin the other scroll methods add past their target.
void ItemListCtrl::SetAutoScroll(int edgeZone, int step) {
  m_autoScrollEdge = edgeZone;
  m_autoScrollStep = step;
}

bool ItemListCtrl::VisibleListRect(RECT* out) {
  if (!m_grid || out == nullptr) return false;
  RECT r = ScreenRectOf(GetFrame());
  if (m_scrollContainer) {
    const RECT box = ScreenRectOf(m_scrollContainer);
    // Only the height is cut to the container. A list from 100 to 2100 in a container from 300 to
    // 700 shows 300 to 700; the width stays the list's own.
    r.top = std::max(r.top, box.top);
    r.bottom = std::min(r.bottom, box.bottom);
  }
  // Scrolled out of the container: nothing of the list shows.
  if (r.bottom <= r.top) return false;
  POINT topLeft{r.left, r.top};
  POINT bottomRight{r.right, r.bottom};
  (void)Util::LX::ScreenPoint2ClientPoint(ThisElement(), &topLeft);
  (void)Util::LX::ScreenPoint2ClientPoint(ThisElement(), &bottomRight);
  *out = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return true;
}

bool ItemListCtrl::GetVisibleRange(int* first, int* last) {
  RECT visible{};
  if (!VisibleListRect(&visible)) return false;
  // m_grid needs no check of its own, since VisibleListRect has already failed without one.
  return m_grid->GetIndexRangeInRect(visible, first, last);
}

void ItemListCtrl::EnsureItemsLoaded(int, int wanted) {
  if (!IsEnabledElement() || m_logic == nullptr || !m_grid) return;
  int first = 0;
  int last = 0;
  if (!GetVisibleRange(&first, &last)) return;
  // A negative or too large wish falls back to the last visible index; a smaller one is kept.
  if (wanted < 0 || wanted > last) wanted = last;
  wanted = std::min(wanted, m_grid->GetItemCount());
  const int n = static_cast<int>(m_items.size());
  // Creation starts at the first index without a cell, never at the first visible one, so cells
  // fill the front without gaps. With 30 cells and 44 as the last visible index, 30 to 44 are
  // asked for.
  if (n <= wanted) m_logic->CreateItemsInRange(n, wanted);
}

void ItemListCtrl::ScrollToItem(int index) {
  if (!IsEnabledElement() || !m_grid || !m_scrollContainer || index < 0 || index > m_grid->GetItemCount()) return;
  // Ends a scroll still under way, so its travelled distance does not count towards the new one.
  StopScrollAnim();
  RECT slot{};
  GetItemRect(index, &slot);
  POINT topLeft{slot.left, slot.top};
  POINT bottomRight{slot.right, slot.bottom};
  (void)Util::LX::FramePoint2WindowPoint(ThisElement(), &topLeft);
  (void)Util::LX::FramePoint2WindowPoint(ThisElement(), &bottomRight);
  const RECT box = ScreenRectOf(m_scrollContainer);
  // The way is the overshoot plus the edge margin. With an edge of 20, a slot ending at 650 and a
  // container ending at 600, the distance is 70 and the step starts at -10.
  m_scrollDistance = m_autoScrollEdge;
  if (bottomRight.y > box.bottom) {
    m_scrollStep = -kAnimationStep;
    m_scrollDistance += bottomRight.y - box.bottom;
  } else if (topLeft.y < box.top) {
    m_scrollStep = kAnimationStep;
    m_scrollDistance += box.top - topLeft.y;
  } else {
    // Already in view: no timer starts, and the list stays enabled from StopScrollAnim.
    m_scrollDistance = 0;
    return;
  }
  // Layout and lazy creation wait while the list is disabled.
  (void)SetEnabled(FALSE);
  (void)m_timer.SetInterval(kScrollTimerMs, kScrollTimer);
}

int ItemListCtrl::OnTimer(UINT timerId) {
  if (timerId != kScrollTimer) return 0;
  // Tested before the step, so the last step may run past the distance: 65 ends at 70. The tick
  // after it does the clean-up.
  if (m_scrollTravelled >= m_scrollDistance) {
    StopScrollAnim();
    return 1;
  }
  if (m_scrollContainer) (void)m_scrollContainer->ScrollBy(0, m_scrollStep);
  // The step's sign is the direction and its size the speed. For a distance of 70 the limit is 28:
  // the steps are 10, 20, then 10 four times, since the size never drops below kAnimationStep.
  const int magnitude = std::abs(m_scrollStep);
  m_scrollTravelled += magnitude;
  // Faster over the first two fifths of the way, slower after.
  const int next = m_scrollTravelled < m_scrollDistance * 2 / 5 ? magnitude + kAnimationStep
                                                                 : std::max(kAnimationStep, magnitude - kAnimationStep);
  m_scrollStep = m_scrollStep < 0 ? -next : next;
  return 1;
}

// Enabling the list again is what lets EnsureItemsLoaded create cells, so every animation has to
// end through here.
void ItemListCtrl::StopScrollAnim() {
  m_scrollDistance = 0;
  m_scrollTravelled = 0;
  m_scrollStep = kAnimationStep;
  m_timer.Erase(kScrollTimer);
  (void)SetEnabled(TRUE);
}

void ItemListCtrl::AutoScrollAt(POINT* screenPoint) {
  if (screenPoint == nullptr || !m_scrollContainer || BarHidden(m_scrollContainer)) return;
  const RECT box = ScreenRectOf(m_scrollContainer);
  const LONG y = screenPoint->y;
  // The zone reaches equally far to both sides of the border. With an edge of 20 and a bottom at
  // 600, y from 581 to 619 scrolls. In a container so low that the zones overlap, the top one
  // wins.
  const bool nearBottom = box.bottom - m_autoScrollEdge < y && y < box.bottom + m_autoScrollEdge;
  const bool nearTop = box.top - m_autoScrollEdge < y && y < box.top + m_autoScrollEdge;
  if (nearTop) {
    (void)m_scrollContainer->ScrollBy(0, m_autoScrollStep);
  } else if (nearBottom) {
    (void)m_scrollContainer->ScrollBy(0, -m_autoScrollStep);
  }
}

void ItemListCtrl::EnsureItemVisible(IOrvixItem* cell) {
  if (cell == nullptr || !m_scrollContainer) return;
  const RECT r = ScreenRectOf(cell);
  const RECT box = ScreenRectOf(m_scrollContainer);
  // One call moves by one cell height, whatever the actual gap.
  const LONG height = r.bottom - r.top;
  if (r.top < box.top) {
    (void)m_scrollContainer->ScrollBy(0, height);
  } else if (r.bottom > box.bottom) {
    (void)m_scrollContainer->ScrollBy(0, -height);
  }
}

void ItemListCtrl::ScrollPointIntoView(POINT* listPoint) {
  if (listPoint == nullptr || !m_scrollContainer || BarHidden(m_scrollContainer)) return;
  // Converted in a copy, so the caller's point stays in list coordinates.
  POINT point = *listPoint;
  (void)Util::LX::ClientPoint2ScreenPoint(ThisElement(), &point);
  const RECT box = ScreenRectOf(m_scrollContainer);
  // A point at 630 under a bottom of 600 with an edge of 20 scrolls by -50, which leaves it 20
  // inside the border.
  if (point.y > box.bottom) {
    (void)m_scrollContainer->ScrollBy(0, -(m_autoScrollEdge + (point.y - box.bottom)));
  } else if (point.y < box.top) {
    (void)m_scrollContainer->ScrollBy(0, m_autoScrollEdge + (box.top - point.y));
  }
}

void ItemListCtrl::ScrollRectIntoView(RECT* screenRect) {
  if (screenRect == nullptr || !m_scrollContainer || BarHidden(m_scrollContainer)) return;
  const RECT box = ScreenRectOf(m_scrollContainer);
  // The bottom is tested first, so a rectangle that sticks out at both ends scrolls towards the
  // end.
  if (screenRect->bottom > box.bottom) {
    (void)m_scrollContainer->ScrollBy(0, -(m_autoScrollEdge + (screenRect->bottom - box.bottom)));
  } else if (screenRect->top < box.top) {
    (void)m_scrollContainer->ScrollBy(0, m_autoScrollEdge + (box.top - screenRect->top));
  }
}

void ItemListCtrl::ScrollToShowRange(int index, int count) {
  if (!m_scrollContainer) return;
  // An index without a cell, or -1, goes straight to the end of the container.
  if (index == -1 || index >= static_cast<int>(m_items.size())) {
    (void)m_scrollContainer->ScrollBy(0, -kToTheEnd);
    return;
  }
  if (!m_grid) return;
  RECT visible{};
  int first = 0;
  int last = 0;
  if (!VisibleListRect(&visible) || !m_grid->GetIndexRangeInRect(visible, &first, &last)) return;
  const int end = index + count;
  if (first <= index && end <= last) return;
  int target = index;
  // The range starts in view but ends below it, so the view moves down just far enough. With 10 to
  // 20 visible, index 18 and count 5, end is 23 and the target is 13. For a range longer than the
  // view, min keeps its start as the target.
  if (first <= index) target = std::min(index, end - (last - first));
  const int pitch = m_grid->GetCellSize().cy + m_grid->GetSpacing().cy;
  LONG d = m_grid->GetItemPos(target).y - visible.top;
  // At least one row either way: a range above the view scrolls toward the
  // start, never away from it.
  if (d >= 0) {
    // With a pitch of 90, a distance of 30 becomes 90, and -30 becomes -90 in the other branch.
    d = std::max<LONG>(d, pitch);
  } else {
    d = std::min<LONG>(d, -pitch);
  }
  (void)m_scrollContainer->ScrollBy(0, -d);
}
