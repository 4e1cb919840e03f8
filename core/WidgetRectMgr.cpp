#include "core/WidgetRectMgr.h"

#include <algorithm>

#include "core/DesktopMetrics.h"
#include "core/EventId.h"
#include "core/RpcSend.h"

namespace {

// The sum of two edge moves, kept between them: when both edges move the
// same way the widget follows the larger move, not the two added up.
LONG BoundedShift(LONG a, LONG b) { return std::clamp(a + b, std::min(a, b), std::max(a, b)); }

// The bottom edge's move as widgets follow it: the first 40 pixels (a
// taskbar coming or going) do not count, and the shift never points against
// the move.
LONG BottomShift(LONG delta) {
  if (delta > 0) return std::max<LONG>(0, delta - WidgetRectMgr::kBottomAllowance);
  if (delta < 0) return std::min<LONG>(0, delta + WidgetRectMgr::kBottomAllowance);
  return 0;
}

}  // namespace

WidgetRectMgr::WidgetRectMgr() {
  m_workArea = GetWorkAreaRect();
  ResetColumnBand();
}

WidgetRectMgr::~WidgetRectMgr() { EventBus::RemoveHandlerById(m_workAreaHandler); }

void WidgetRectMgr::ResetColumnBand() {
  m_lastSlot = RECT{m_workArea.right - kColumnBand, m_workArea.top, m_workArea.right - kRightMargin, m_workArea.top};
}

void WidgetRectMgr::Start() {
  m_workArea = GetWorkAreaRect();
  ResetColumnBand();
  // A second start-up keeps one subscription.
  EventBus::RemoveHandlerById(m_workAreaHandler);
  m_workAreaHandler = AddEventHandler(EventId::kWorkAreaChanged, this, &WidgetRectMgr::OnWorkAreaChanged);
}

void WidgetRectMgr::Exit() {
  EventBus::RemoveHandlerById(m_workAreaHandler);
  m_workAreaHandler = EventBus::kNoHandler;
  m_rects.clear();
}

bool WidgetRectMgr::GetWidgetRect(int32_t widgetId, int, int height, RECT* out) {
  if (!out) return false;
  *out = RECT{};
  auto it = m_rects.find(widgetId);
  const RECT rect =
      it != m_rects.end() ? OffsetRectByWorkArea(it->second.rect, it->second.placedIn) : AllocateSlot(height);
  m_rects[widgetId] = StoredRect{rect, m_workArea};
  *out = rect;
  return true;
}

void WidgetRectMgr::SetWidgetRect(int32_t widgetId, const RECT& rect) {
  m_rects[widgetId] = StoredRect{rect, m_workArea};
}

RECT WidgetRectMgr::AllocateSlot(int height) {
  const RECT& w = m_workArea;
  const RECT& last = m_lastSlot;
  RECT slot{};
  // The column is full when the next widget would pass the work area's
  // height: an absolute bottom against a height, so a column ends work-top
  // pixels early.
  if (last.bottom + height + kGap > w.bottom - w.top) {
    ++m_column;
    slot.left = w.right - (m_column + 1) * kColumnPitch - w.left;
    slot.top = w.top;
    slot.right = w.right - m_column * kColumnPitch - w.left - kRightMargin;
  } else {
    slot.left = last.left;
    slot.right = last.right;
    // No gap above the first widget of the first column.
    slot.top = last.bottom != w.top ? last.bottom + kGap : last.bottom;
  }
  slot.bottom = slot.top + height;
  m_lastSlot = slot;
  return slot;
}

POINT WidgetRectMgr::AdjustRectInScreen(int x, int y, int width, int height) const {
  const RECT w = GetWorkAreaRect();
  POINT point{x, y};
  if (x + width > w.right - kRightMargin) point.x = w.right - width - kRightMargin;
  // Tested on the result: a widget wider than the work area keeps its left
  // edge on the screen rather than being pushed off it.
  if (point.x < 0) point.x = 0;
  if (y < 0) point.y = 0;
  if (y + height > w.bottom) point.y = w.bottom - height;
  return point;
}

RECT WidgetRectMgr::OffsetRectByWorkArea(const RECT& rect, const RECT& placedIn) const {
  const RECT& now = m_workArea;
  const LONG dx = BoundedShift(now.left - placedIn.left, now.right - placedIn.right);
  const LONG dy = BoundedShift(now.top - placedIn.top, BottomShift(now.bottom - placedIn.bottom));
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  const POINT at = AdjustRectInScreen(rect.left + dx, rect.top + dy, width, height);
  return RECT{at.x, at.y, at.x + width, at.y + height};
}

bool WidgetRectMgr::OnWorkAreaChanged(int width, int height) {
  m_workArea = GetWorkAreaRect();
  ResetColumnBand();
  return SUCCEEDED(SendRpcEvent(u"ResolutionChange", {RpcField::U32(static_cast<uint32_t>(width)),
                                                      RpcField::U32(static_cast<uint32_t>(height))}));
}
