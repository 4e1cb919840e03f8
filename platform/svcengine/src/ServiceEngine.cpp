#include <bitset>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "infohub/infohub.h"
#include "svcengine/svcengine.h"
#include "svcengine/svcengine_sim.h"

namespace svcengine {

namespace {

struct StatusRegistration {
  SvcEngineStatusCallback callback;
  void* user;
  bool alive;
};

struct State {
  std::mutex mutex;
  std::bitset<SVCENGINE_SLOT_COUNT> disabled;
  size_t fills = 0;
  std::set<DWORD> messengers;
  std::vector<sim::svcengine::MessengerCommand> commands;
  std::vector<std::shared_ptr<StatusRegistration>> callbacks;
};

State& GetState() {
  static State state;
  return state;
}

// The engine hears of login changes through infohub and passes them on.
void CALLBACK OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord* record, void*) {
  auto& state = GetState();
  std::vector<std::shared_ptr<StatusRegistration>> snapshot;
  {
    std::lock_guard guard(state.mutex);
    snapshot = state.callbacks;
  }
  const DWORD first = record ? record->first : 0;
  const DWORD third = record ? record->third : 0;
  for (const auto& registration : snapshot) {
    {
      std::lock_guard guard(state.mutex);
      if (!registration->alive) continue;
    }
    registration->callback(first, status, third, registration->user);
  }
}

void AddStatusCallback(SvcEngineStatusCallback callback, void* user) {
  if (!callback) return;
  // Registered every time: infohub's registration of the pair stays one, and
  // comes back after infohub was reset.
  (void)AddLoginStatusChangedCallback(&OnLoginStatusChanged, nullptr);
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  for (const auto& registration : state.callbacks) {
    if (registration->callback == callback && registration->user == user) return;
  }
  state.callbacks.push_back(std::make_shared<StatusRegistration>(StatusRegistration{callback, user, true}));
}

void RemoveStatusCallback(SvcEngineStatusCallback callback) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  for (auto it = state.callbacks.begin(); it != state.callbacks.end();) {
    if ((*it)->callback == callback) {
      (*it)->alive = false;
      it = state.callbacks.erase(it);
    } else {
      ++it;
    }
  }
}

DWORD CurrentAccount() { return GetCurrentAccount(); }

int LoginStatus() { return static_cast<int>(GetLoginStatus()); }

void MessengerCommand(DWORD account, LPCSTR command, LPCSTR parameters) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.commands.push_back({account, command ? command : "", parameters ? parameters : ""});
}

int WebTicket(BYTE* buffer, int length) { return GetSTWebTicketEngine(buffer, length); }

BOOL MessengerAccepts(DWORD account) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  return state.messengers.count(account) ? TRUE : FALSE;
}

template <class Fn>
SvcEngineEntry AsEntry(Fn fn) {
  return reinterpret_cast<SvcEngineEntry>(fn);
}

}  // namespace

BOOL FillTable(SvcEngineEntry* table) {
  if (!table) return FALSE;
  SvcEngineEntry entries[SVCENGINE_SLOT_COUNT] = {};
  entries[SVCENGINE_SLOT_ADD_STATUS_CALLBACK] = AsEntry(&AddStatusCallback);
  entries[SVCENGINE_SLOT_REMOVE_STATUS_CALLBACK] = AsEntry(&RemoveStatusCallback);
  entries[SVCENGINE_SLOT_CURRENT_ACCOUNT] = AsEntry(&CurrentAccount);
  entries[SVCENGINE_SLOT_LOGIN_STATUS] = AsEntry(&LoginStatus);
  entries[SVCENGINE_SLOT_MESSENGER_COMMAND] = AsEntry(&MessengerCommand);
  entries[SVCENGINE_SLOT_WEB_TICKET] = AsEntry(&WebTicket);
  entries[SVCENGINE_SLOT_MESSENGER_ACCEPTS] = AsEntry(&MessengerAccepts);
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  for (int slot = 0; slot < SVCENGINE_SLOT_COUNT; ++slot) {
    table[slot] = state.disabled.test(slot) ? nullptr : entries[slot];
  }
  ++state.fills;
  return TRUE;
}

}  // namespace svcengine

namespace sim::svcengine {

using ::svcengine::GetState;

void Reset() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.disabled.reset();
  state.fills = 0;
  state.messengers.clear();
  state.commands.clear();
  for (auto& registration : state.callbacks) registration->alive = false;
  state.callbacks.clear();
}

void SetEntryEnabled(int slot, bool enabled) {
  if (slot < 0 || slot >= SVCENGINE_SLOT_COUNT) return;
  std::lock_guard guard(GetState().mutex);
  GetState().disabled.set(static_cast<size_t>(slot), !enabled);
}

size_t FillCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().fills;
}

void SetMessengerAccepts(DWORD account, bool accepts) {
  std::lock_guard guard(GetState().mutex);
  if (accepts) {
    GetState().messengers.insert(account);
  } else {
    GetState().messengers.erase(account);
  }
}

std::vector<MessengerCommand> MessengerCommands() {
  std::lock_guard guard(GetState().mutex);
  return GetState().commands;
}

size_t StatusCallbackCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().callbacks.size();
}

}  // namespace sim::svcengine
