// Rectangular window regions and the repaint counter (winapi/region.h).

#include <map>
#include <mutex>
#include <set>

#include "winapi/dispatch.h"
#include "winapi/region.h"
#include "winapi/region_sim.h"
#include "winapi/window.h"

namespace {

struct Region {
  RECT rect;
};

// One mutex guards all three containers. A pointer in loose is owned here and is a valid handle;
// once it leaves the set the handle is dead, whether the region was deleted or given to a window.
struct RegionState {
  std::mutex mutex;
  std::set<Region*> loose;              // made, not handed to a window
  std::map<HWND, RECT> windowRegions;   // the region a window owns, as its box
  std::map<HWND, size_t> updateCounts;
};

// Built on first use and not destroyed at exit. The reset handler is registered in the same step,
// so it exists exactly when there is state to clear. It takes the mutex itself, so a reset must
// not be started by a thread that holds it.
RegionState& State() {
  static RegionState* state = [] {
    auto* s = new RegionState();
    winapi::internal::AddResetHandler([s] {
      std::lock_guard<std::mutex> lock(s->mutex);
      for (Region* region : s->loose) delete region;
      s->loose.clear();
      s->windowRegions.clear();
      s->updateCounts.clear();
    });
    return s;
  }();
  return *state;
}

}  // namespace

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  // The corners are stored as given, without swapping reversed ones; GetWindowRgnBox later reports
  // such a box as empty.
  auto* region = new Region{RECT{left, top, right, bottom}};
  RegionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.loose.insert(region);
  return reinterpret_cast<HRGN>(region);
}

// The corner ellipse is ignored, so the rounded corners count as part of the region.
HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int, int) {
  return CreateRectRgn(left, top, right, bottom);
}

BOOL WINAPI DeleteRgn(HRGN handle) {
  auto* region = reinterpret_cast<Region*>(handle);
  RegionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The pointer is only compared until the set confirms it, so a stale handle is refused without
  // being dereferenced. Deleting twice, or after SetWindowRgn took the region, gives FALSE.
  if (!region || state.loose.erase(region) == 0) return FALSE;
  delete region;
  return TRUE;
}

int WINAPI SetWindowRgn(HWND hwnd, HRGN handle, BOOL /*redraw*/) {
  if (!IsWindow(hwnd)) return 0;
  auto* region = reinterpret_cast<Region*>(handle);
  RegionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!region) {
    state.windowRegions.erase(hwnd);
    return 1;
  }
  // Success passes ownership to the window, and the caller's handle ends here. On failure nothing
  // changes.
  if (state.loose.erase(region) == 0) return 0;
  // The window keeps only the box: every region here is a rectangle.
  state.windowRegions[hwnd] = region->rect;
  delete region;
  return 1;
}

int WINAPI GetWindowRgnBox(HWND hwnd, LPRECT rect) {
  if (!IsWindow(hwnd)) return ERROR;
  RegionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto it = state.windowRegions.find(hwnd);
  if (it == state.windowRegions.end()) return ERROR;
  if (rect) *rect = it->second;
  const RECT& r = it->second;
  // A box such as {10, 10, 10, 50} has no width and gives NULLREGION, though rect was still filled
  // in.
  return (r.right <= r.left || r.bottom <= r.top) ? NULLREGION : SIMPLEREGION;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  RegionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.updateCounts[hwnd];
  return TRUE;
}

namespace sim::winapi {

size_t LooseRegionCount() {
  RegionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.loose.size();
}

size_t UpdateWindowCount(HWND hwnd) {
  RegionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Looked up with find, so that asking about an unknown window adds no entry.
  auto it = state.updateCounts.find(hwnd);
  return it == state.updateCounts.end() ? 0 : it->second;
}

}  // namespace sim::winapi
