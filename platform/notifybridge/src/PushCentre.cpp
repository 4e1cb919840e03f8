#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "notifybridge/notifybridge.h"
#include "notifybridge/notifybridge_sim.h"
#include "winapi/dispatch.h"

namespace notifybridge {

namespace {

struct Entry {
  sim::notifybridge::Registration registration;
  bool alive = true;  // under the state's mutex
};

struct State {
  std::mutex mutex;
  std::map<DWORD, DWORD> unread;
  std::vector<std::shared_ptr<Entry>> entries;
  // Bumped by Reset: a push queued before it is dropped.
  uint64_t generation = 0;
};

State& GetState() {
  static State state;
  return state;
}

void Deliver(uint64_t generation, const DWORD (&words)[4]) {
  auto& state = GetState();
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    std::lock_guard guard(state.mutex);
    if (generation != state.generation) return;
    snapshot = state.entries;
  }
  for (const auto& entry : snapshot) {
    sim::notifybridge::Registration registration;
    {
      std::lock_guard guard(state.mutex);
      if (!entry->alive) continue;
      registration = entry->registration;
    }
    // Called without the lock: a client may register or remove from here.
    registration.callback(words, registration.user);
  }
}

}  // namespace

DWORD GetUnreadDynamicMsgCount(DWORD appId) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  auto it = state.unread.find(appId);
  return it == state.unread.end() ? 0 : it->second;
}

BOOL AddPushCommandCallback(PushCommandCallback callback, void* user, DWORD first, DWORD second, DWORD third) {
  if (!callback) return FALSE;
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  for (auto& entry : state.entries) {
    if (entry->registration.callback == callback && entry->registration.user == user) {
      entry->registration = {callback, user, first, second, third};
      return TRUE;
    }
  }
  auto entry = std::make_shared<Entry>();
  entry->registration = {callback, user, first, second, third};
  state.entries.push_back(entry);
  return TRUE;
}

BOOL RemovePushCommandCallback(PushCommandCallback callback) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  bool removed = false;
  for (auto& entry : state.entries) {
    if (entry->registration.callback == callback) {
      entry->alive = false;
      removed = true;
    }
  }
  state.entries.erase(std::remove_if(state.entries.begin(), state.entries.end(),
                                     [](const auto& entry) { return !entry->alive; }),
                      state.entries.end());
  return removed ? TRUE : FALSE;
}

}  // namespace notifybridge

namespace sim::notifybridge {

using ::notifybridge::GetState;

void Reset() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.unread.clear();
  for (auto& entry : state.entries) entry->alive = false;
  state.entries.clear();
  ++state.generation;
}

void SetUnreadCount(DWORD appId, DWORD count) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.unread[appId] = count;
}

bool Push(DWORD word0, DWORD word1, DWORD word2, DWORD word3) {
  uint64_t generation;
  {
    std::lock_guard guard(GetState().mutex);
    generation = GetState().generation;
  }
  return ::winapi::internal::PostUiTask([generation, word0, word1, word2, word3] {
    const DWORD words[4] = {word0, word1, word2, word3};
    ::notifybridge::Deliver(generation, words);
  });
}

std::vector<Registration> Registrations() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  std::vector<Registration> result;
  for (const auto& entry : state.entries) result.push_back(entry->registration);
  return result;
}

}  // namespace sim::notifybridge
