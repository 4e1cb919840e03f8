// The picture of a drag of item cells: a window "OrvixDragDrop" over every
// other, that follows the mouse and shows the pressed cell, up to four more
// of the dragged icons gathering behind it and a badge with the count. It
// only draws; the item lists decide what a drop does. A thread mouse hook
// ends the picture on the left button's release.
#pragma once

#include <cstdint>
#include <vector>

#include "atl/atlbase.h"
#include "core/LXMessageListenerHelper.h"
#include "core/LXPlatformCallbacks.h"
#include "core/Singlton.h"
#include "itemgrid/IOrvixItem.h"
#include "uikit/uikit.h"
#include "winapi/hook.h"

// One image of the drag window: a cell and its image's top-left corner on
// the screen.
struct DragEntry {
  ATL::CComPtr<IOrvixItem> item;
  LONG x = 0;
  LONG y = 0;
};

class DragDropManager : public Singlton<DragDropManager> {
  friend class Singlton<DragDropManager>;

 public:
  // Timer id of the gather animation, and its pacing.
  static constexpr UINT kGatherTimer = 702;
  static constexpr UINT kGatherIntervalMs = 20;
  static constexpr double kGatherSeconds = 0.2;
  static constexpr double kMinStepSeconds = 0.02;
  // The primary image stands at the press point less (w / 2, 61).
  static constexpr LONG kPrimaryLift = 61;
  static constexpr LONG kMaxOthers = 4;

  using Singlton<DragDropManager>::Init;  // does nothing here
  void Uninit() override;

  // Starts the picture (reserved is not used). Items: every dragged cell;
  // primary: the pressed one; press: screen coordinates. Nothing for a null
  // primary.
  void CreateDragImage(DWORD_PTR reserved, const std::vector<IOrvixItem*>& items, IOrvixItem* primary,
                       POINT press);
  void MoveDragImage(LONG x, LONG y);
  // Takes the picture down; a second call finds nothing to do.
  void EndDrag();
  bool Init(HWND parent);

  HRESULT OnPaint(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  HRESULT OnTimer(UINT timerId);
  static LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM data);

  // What the tests and the demo look at.
  const std::vector<DragEntry>& Entries() const { return m_entries; }
  ILXStandardWin* Window() const { return m_window; }
  UINT32 Count() const { return m_count; }
  std::u16string CountText() const;
  static bool HookInstalled();

  // Set by a successful CreateDragImage; the item list clears it after
  // EndDrag.
  bool m_bDragging = false;

 protected:
  DragDropManager();
  ~DragDropManager() override;

 private:
  RECT GetImageBounds() const;
  POINT GetGatherAnchor() const;
  SIZE PrimarySize() const;
  void StopTimer();
  void Redraw();

  std::vector<DragEntry> m_entries;
  ATL::CComPtr<ILXStandardWin> m_window;
  CLXMessageListenerHelper<DragDropManager> m_messages{this};
  CZRTimerCallbackPtr<DragDropManager> m_timer{this};
  POINT m_press{};
  ATL::CComPtr<IOrvixItem> m_primary;
  POINT m_imageOffset{};
  ATL::CComPtr<ILXTextObject> m_countText;
  ATL::CComPtr<ILXImage> m_badge;
  UINT32 m_count = 0;
  int64_t m_startTime = 0;
  int64_t m_lastStepTime = 0;
  double m_gatherDuration = 0;
  double m_minStepInterval = 0;
};
