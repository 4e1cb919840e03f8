#include <algorithm>
#include <bitset>
#include <mutex>

#include "prefsync/prefsync.h"
#include "prefsync/prefsync_sim.h"

namespace prefsync {

namespace {

struct State {
  std::mutex mutex;
  std::bitset<PREFSYNC_SLOT_COUNT> disabled;
  size_t fills = 0;
  std::optional<std::vector<DWORD>> roamed;
  bool allowBeyondLimit = false;
  std::vector<DWORD> beyondLimitQueries;
};

State& GetState() {
  static State state;
  return state;
}

BOOL RoamedApps(DWORD** ids, int* count) {
  if (ids) *ids = nullptr;
  if (count) *count = 0;
  if (!ids || !count) return FALSE;
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  if (!state.roamed) return FALSE;
  if (!state.roamed->empty()) {
    *ids = new DWORD[state.roamed->size()];
    std::copy(state.roamed->begin(), state.roamed->end(), *ids);
  }
  *count = static_cast<int>(state.roamed->size());
  return TRUE;
}

BOOL AllowBeyondLimit(DWORD appId) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.beyondLimitQueries.push_back(appId);
  return state.allowBeyondLimit ? TRUE : FALSE;
}

template <class Fn>
PrefSyncEntry AsEntry(Fn fn) {
  return reinterpret_cast<PrefSyncEntry>(fn);
}

}  // namespace

BOOL FillTable(PrefSyncEntry* table) {
  if (!table) return FALSE;
  PrefSyncEntry entries[PREFSYNC_SLOT_COUNT] = {};
  entries[PREFSYNC_SLOT_ROAMED_APPS] = AsEntry(&RoamedApps);
  entries[PREFSYNC_SLOT_ALLOW_BEYOND_LIMIT] = AsEntry(&AllowBeyondLimit);
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  for (int slot = 0; slot < PREFSYNC_SLOT_COUNT; ++slot) {
    table[slot] = state.disabled.test(slot) ? nullptr : entries[slot];
  }
  ++state.fills;
  return TRUE;
}

}  // namespace prefsync

namespace sim::prefsync {

using ::prefsync::GetState;

void Reset() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.disabled.reset();
  state.fills = 0;
  state.roamed.reset();
  state.allowBeyondLimit = false;
  state.beyondLimitQueries.clear();
}

void SetEntryEnabled(int slot, bool enabled) {
  if (slot < 0 || slot >= PREFSYNC_SLOT_COUNT) return;
  std::lock_guard guard(GetState().mutex);
  GetState().disabled.set(static_cast<size_t>(slot), !enabled);
}

size_t FillCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().fills;
}

void SetRoamedApps(std::optional<std::vector<DWORD>> ids) {
  std::lock_guard guard(GetState().mutex);
  GetState().roamed = std::move(ids);
}

void SetAllowBeyondLimit(bool allow) {
  std::lock_guard guard(GetState().mutex);
  GetState().allowBeyondLimit = allow;
}

std::vector<DWORD> BeyondLimitQueries() {
  std::lock_guard guard(GetState().mutex);
  return GetState().beyondLimitQueries;
}

}  // namespace sim::prefsync
