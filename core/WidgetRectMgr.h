// Where the host's desktop widgets go. The store remembers one rectangle per
// widget id, places a new widget in a column along the right edge of the work
// area, keeps stored rectangles inside the work area when the work area
// moves, and tells the host of every work-area change with the RPC event
// "ResolutionChange" (work width, work height).
//
// A stored rectangle remembers the work area it was placed against. When it
// is asked for again it is shifted by the change from that work area to the
// current one, once: a second request after the same change does not move it
// again. A move of the work area's bottom edge by up to the height of a
// taskbar (40 pixels) does not move widgets; a larger move moves them by the
// part beyond 40. On each axis a widget never moves further than the work
// area's edges moved, nor against them.
//
// The arithmetic is done in 64 bits and every coordinate handed out is
// clamped to the 32-bit range, so rectangles near the limits come back
// neither wrapped round nor inside out.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>

#include "core/EventBus.h"
#include "core/Singlton.h"
#include "winapi/types.h"

class WidgetRectMgr : public Singlton<WidgetRectMgr> {
 public:
  static constexpr LONG kColumnBand = 290;   // the first column starts this far left of the right edge
  static constexpr LONG kRightMargin = 16;
  static constexpr LONG kGap = 10;           // between widgets of a column
  static constexpr LONG kColumnPitch = 306;  // from one column to the next on its left
  static constexpr LONG kBottomAllowance = 40;

  // Start-up's step: reads the work area, starts the first column again and
  // follows event 0x10001. (The accessor's own Init stays empty, so that a
  // store an early export created does not follow the work area yet.)
  void Start();
  // Shut-down's step: stops following the work area and forgets every
  // rectangle; the column count stays.
  void Exit();

  // False for a null out pointer (nothing stored). Otherwise the stored
  // rectangle of the id moved into the current work area, or the next free
  // slot of the given height for a new id (the width is not used); the result
  // is stored under the id and written to *out.
  [[nodiscard]] bool GetWidgetRect(int32_t widgetId, int width, int height, RECT* out);
  // Stores the rectangle, placed against the current work area.
  void SetWidgetRect(int32_t widgetId, const RECT& rect);
  // (x, y) kept in the work area: at most 16 pixels short of its right edge,
  // not left of x = 0 or above y = 0, not below its bottom, tested in this
  // order, so a widget wider than the work area ends at x = 0 and one taller
  // than it at y = bottom - height. The work area's left and top are not
  // bounds.
  POINT AdjustRectInScreen(int x, int y, int width, int height) const;

  // Handler of event 0x10001: records the new work area, starts the first
  // column again (the column count stays) and sends "ResolutionChange".
  // True when the event was sent.
  bool OnWorkAreaChanged(int width, int height);

  int32_t Column() const { return m_column; }
  RECT WorkArea() const { return m_workArea; }
  RECT LastSlot() const { return m_lastSlot; }
  bool IsFollowingWorkArea() const { return m_workAreaHandler != EventBus::kNoHandler; }
  size_t StoredCount() const { return m_rects.size(); }

 private:
  friend class Singlton<WidgetRectMgr>;
  // A store asked before start-up answers against the work area of the
  // moment, so a widget lands on the screen rather than off it.
  WidgetRectMgr();
  ~WidgetRectMgr() override;

  struct StoredRect {
    RECT rect;
    RECT placedIn;  // the work area it was placed against
  };

  void ResetColumnBand();
  RECT AllocateSlot(int height);
  RECT OffsetRectByWorkArea(const RECT& rect, const RECT& placedIn) const;

  RECT m_lastSlot{};
  int32_t m_column = 0;
  RECT m_workArea{};
  std::map<int32_t, StoredRect> m_rects;
  EventBus::HandlerId m_workAreaHandler = EventBus::kNoHandler;
};
