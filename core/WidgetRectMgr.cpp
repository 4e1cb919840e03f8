#include "core/WidgetRectMgr.h"

#include <algorithm>
#include <cstdint>

#include "core/DesktopMetrics.h"
#include "core/EventId.h"
#include "core/RpcSend.h"

namespace {

// Coordinates are worked out in 64 bits and stored clamped to 32, so a
// rectangle near the limits neither wraps round nor turns inside out.
LONG ToLong(int64_t value) { return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The sum of two edge moves, kept between them: when both edges move the
// same way the widget follows the larger move, not the two added up.
int64_t BoundedShift(int64_t a, int64_t b) { return std::clamp(a + b, std::min(a, b), std::max(a, b)); }

// The bottom edge's move as widgets follow it: the first 40 pixels (a
// taskbar coming or going) do not count, and the shift never points against
// the move.
int64_t BottomShift(int64_t delta) {
  if (delta > 0) return std::max<int64_t>(0, delta - WidgetRectMgr::kBottomAllowance);
  if (delta < 0) return std::min<int64_t>(0, delta + WidgetRectMgr::kBottomAllowance);
  return 0;
}

struct Point64 {
  int64_t x;
  int64_t y;
};

// (x, y) kept in the work area w; see AdjustRectInScreen.
Point64 KeepInWorkArea(const RECT& w, int64_t x, int64_t y, int64_t width, int64_t height) {
  Point64 point{x, y};
  if (x + width > w.right - WidgetRectMgr::kRightMargin) point.x = w.right - width - WidgetRectMgr::kRightMargin;
  // Tested on the result: a widget wider than the work area keeps its left
  // edge on the screen rather than being pushed off it.
  if (point.x < 0) point.x = 0;
  if (y < 0) point.y = 0;
  if (y + height > w.bottom) point.y = w.bottom - height;
  return point;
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
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  // The column is full when the next widget would pass the work area's
  // height: an absolute bottom against a height, so a column ends work-top
  // pixels early.
  if (static_cast<int64_t>(last.bottom) + height + kGap > static_cast<int64_t>(w.bottom) - w.top) {
    ++m_column;
    left = static_cast<int64_t>(w.right) - (static_cast<int64_t>(m_column) + 1) * kColumnPitch - w.left;
    top = w.top;
    right = static_cast<int64_t>(w.right) - static_cast<int64_t>(m_column) * kColumnPitch - w.left - kRightMargin;
  } else {
    left = last.left;
    right = last.right;
    // No gap above the first widget of the first column.
    top = last.bottom != w.top ? static_cast<int64_t>(last.bottom) + kGap : last.bottom;
  }
  const RECT slot{ToLong(left), ToLong(top), ToLong(right), ToLong(top + height)};
  m_lastSlot = slot;
  return slot;
}

POINT WidgetRectMgr::AdjustRectInScreen(int x, int y, int width, int height) const {
  const Point64 point = KeepInWorkArea(GetWorkAreaRect(), x, y, width, height);
  return POINT{ToLong(point.x), ToLong(point.y)};
}

RECT WidgetRectMgr::OffsetRectByWorkArea(const RECT& rect, const RECT& placedIn) const {
  const RECT& now = m_workArea;
  const int64_t dx = BoundedShift(static_cast<int64_t>(now.left) - placedIn.left,
                                  static_cast<int64_t>(now.right) - placedIn.right);
  const int64_t dy = BoundedShift(static_cast<int64_t>(now.top) - placedIn.top,
                                  BottomShift(static_cast<int64_t>(now.bottom) - placedIn.bottom));
  const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
  const Point64 at = KeepInWorkArea(GetWorkAreaRect(), rect.left + dx, rect.top + dy, width, height);
  return RECT{ToLong(at.x), ToLong(at.y), ToLong(at.x + width), ToLong(at.y + height)};
}

bool WidgetRectMgr::OnWorkAreaChanged(int width, int height) {
  m_workArea = GetWorkAreaRect();
  ResetColumnBand();
  return SUCCEEDED(SendRpcEvent(u"ResolutionChange", {RpcField::U32(static_cast<uint32_t>(width)),
                                                      RpcField::U32(static_cast<uint32_t>(height))}));
}
