#include <algorithm>
#include <bitset>
#include <mutex>
#include <vector>

#include "presence/presence.h"
#include "presence/presence_sim.h"
#include "winapi/dispatch.h"

namespace presence {

namespace {

struct Registration {
  PresenceStatusCallback callback;
  void* context;
};

struct State {
  std::mutex mutex;
  std::bitset<PRESENCE_SLOT_COUNT> disabled;
  int fillOnly = -1;
  size_t fills = 0;
  DWORD account = 0;
  DWORD status = 0;
  std::vector<Registration> callbacks;
  size_t registrations = 0;
  size_t removals = 0;
};

State& GetState() {
  static State* state = new State;
  return *state;
}

void AddCallback(PresenceStatusCallback callback, void* context) {
  if (callback == nullptr) return;
  State& s = GetState();
  std::lock_guard guard(s.mutex);
  ++s.registrations;
  for (auto& r : s.callbacks) {
    if (r.callback == callback) {
      r.context = context;
      return;
    }
  }
  s.callbacks.push_back({callback, context});
}

void RemoveCallback(PresenceStatusCallback callback) {
  State& s = GetState();
  std::lock_guard guard(s.mutex);
  const auto before = s.callbacks.size();
  std::erase_if(s.callbacks, [callback](const Registration& r) { return r.callback == callback; });
  if (s.callbacks.size() != before) ++s.removals;
}

DWORD Account() {
  std::lock_guard guard(GetState().mutex);
  return GetState().account;
}

DWORD LoginStatus() {
  std::lock_guard guard(GetState().mutex);
  return GetState().status;
}

template <class Fn>
PresenceEntry AsEntry(Fn fn) {
  return reinterpret_cast<PresenceEntry>(fn);
}

}  // namespace

BOOL FillTable(PresenceEntry* table) {
  if (table == nullptr) return FALSE;
  PresenceEntry entries[PRESENCE_SLOT_COUNT] = {};
  entries[PRESENCE_SLOT_ADD_CALLBACK] = AsEntry(&AddCallback);
  entries[PRESENCE_SLOT_REMOVE_CALLBACK] = AsEntry(&RemoveCallback);
  entries[PRESENCE_SLOT_ACCOUNT] = AsEntry(&Account);
  entries[PRESENCE_SLOT_LOGIN_STATUS] = AsEntry(&LoginStatus);
  State& s = GetState();
  std::lock_guard guard(s.mutex);
  for (int slot = 0; slot < PRESENCE_SLOT_COUNT; ++slot) {
    if (s.fillOnly >= 0 && slot != s.fillOnly) continue;
    table[slot] = s.disabled.test(static_cast<size_t>(slot)) ? nullptr : entries[slot];
  }
  ++s.fills;
  return TRUE;
}

}  // namespace presence

namespace sim::presence {

using ::presence::GetState;

void Reset() {
  auto& s = GetState();
  std::lock_guard guard(s.mutex);
  s.disabled.reset();
  s.fillOnly = -1;
  s.fills = 0;
  s.account = 0;
  s.status = 0;
  s.callbacks.clear();
  s.registrations = 0;
  s.removals = 0;
}

void SetAccount(DWORD account) {
  std::lock_guard guard(GetState().mutex);
  GetState().account = account;
}

void SetLoginStatus(DWORD status) {
  std::lock_guard guard(GetState().mutex);
  GetState().status = status;
}

void ChangeStatus(DWORD first, DWORD status, DWORD third) {
  SetLoginStatus(status);
  (void)::winapi::internal::PostUiTask([first, status, third] {
    // The callbacks registered when the change arrives, called outside the lock.
    std::vector<::presence::Registration> callbacks;
    {
      std::lock_guard guard(GetState().mutex);
      callbacks = GetState().callbacks;
    }
    for (const auto& r : callbacks) r.callback(first, status, third, r.context);
  });
}

void SetEntryEnabled(int slot, bool enabled) {
  if (slot < 0 || slot >= PRESENCE_SLOT_COUNT) return;
  std::lock_guard guard(GetState().mutex);
  GetState().disabled.set(static_cast<size_t>(slot), !enabled);
}

void SetFillOnly(int onlySlot) {
  std::lock_guard guard(GetState().mutex);
  GetState().fillOnly = onlySlot >= 0 && onlySlot < PRESENCE_SLOT_COUNT ? onlySlot : -1;
}

size_t FillCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().fills;
}

size_t CallbackCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().callbacks.size();
}

size_t Registrations() {
  std::lock_guard guard(GetState().mutex);
  return GetState().registrations;
}

size_t Removals() {
  std::lock_guard guard(GetState().mutex);
  return GetState().removals;
}

}  // namespace sim::presence
