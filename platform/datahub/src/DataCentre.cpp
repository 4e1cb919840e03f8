#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "datahub/datahub.h"
#include "datahub/datahub_sim.h"
#include "infohub/DataCenterStore.h"
#include "winapi/dispatch.h"

namespace datahub {

namespace {

template <class Fn>
struct Registration {
  Fn callback;
  void* user;
  bool alive;
};

struct State {
  std::mutex mutex;
  std::bitset<DATAHUB_SLOT_COUNT> disabled;
  size_t fills = 0;
  uint64_t generation = 0;
  std::vector<std::shared_ptr<Registration<DataHubUserInfoCallback>>> userInfo;
  std::vector<std::shared_ptr<Registration<DataHubContactsCallback>>> contacts;
};

State& GetState() {
  static State state;
  return state;
}

template <class Fn>
void Add(std::vector<std::shared_ptr<Registration<Fn>>>& list, Fn callback, void* user) {
  if (!callback) return;
  std::lock_guard guard(GetState().mutex);
  for (const auto& entry : list) {
    if (entry->callback == callback && entry->user == user) return;
  }
  list.push_back(std::make_shared<Registration<Fn>>(Registration<Fn>{callback, user, true}));
}

template <class Fn, class Pred>
void RemoveIf(std::vector<std::shared_ptr<Registration<Fn>>>& list, Pred pred) {
  std::lock_guard guard(GetState().mutex);
  for (auto it = list.begin(); it != list.end();) {
    if (pred(**it)) {
      (*it)->alive = false;
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

// Calls each registration of a snapshot that is still registered, without
// the lock.
template <class Fn, class Call>
void Fire(uint64_t generation, std::vector<std::shared_ptr<Registration<Fn>>> State::*list, Call call) {
  auto& state = GetState();
  std::vector<std::shared_ptr<Registration<Fn>>> snapshot;
  {
    std::lock_guard guard(state.mutex);
    if (generation != state.generation) return;
    snapshot = state.*list;
  }
  for (const auto& entry : snapshot) {
    {
      std::lock_guard guard(state.mutex);
      if (!entry->alive) continue;
    }
    call(*entry);
  }
}

void AddUserInfoCallback(DataHubUserInfoCallback callback, void* user) {
  Add(GetState().userInfo, callback, user);
}

void RemoveUserInfoCallback(DataHubUserInfoCallback callback) {
  RemoveIf(GetState().userInfo, [callback](const auto& entry) { return entry.callback == callback; });
}

BOOL QueryUserInfo(DWORD account, void* record) {
  return infohub::internal::QueryUserInfo(account, record) ? TRUE : FALSE;
}

BOOL Contacts(void* list) {
  if (!list) return FALSE;
  std::vector<DWORD> accounts = infohub::internal::Contacts();
  // The caller's buffer is not passed: never write past the size the
  // callers reserve.
  constexpr size_t kCapacity = (DATAHUB_CONTACTS_BUFFER_BYTES - sizeof(DWORD)) / sizeof(DWORD);
  const DWORD count = static_cast<DWORD>(std::min(accounts.size(), kCapacity));
  auto* words = static_cast<BYTE*>(list);
  // A count word that says more than the buffer holds, when a test asks.
  const DWORD countWord = infohub::internal::ContactsCountWord().value_or(count);
  std::memcpy(words, &countWord, sizeof(countWord));
  if (count > 0) std::memcpy(words + sizeof(DWORD), accounts.data(), count * sizeof(DWORD));
  return TRUE;
}

BOOL HasData(DWORD account, DWORD kind) { return infohub::internal::HasAccountData(account, kind) ? TRUE : FALSE; }

void AddContactsCallback(DataHubContactsCallback callback, void* user) { Add(GetState().contacts, callback, user); }

void RemoveContactsCallback(DataHubContactsCallback callback, void* user) {
  RemoveIf(GetState().contacts,
           [callback, user](const auto& entry) { return entry.callback == callback && entry.user == user; });
}

void GetData(DWORD account, BYTE** data, DWORD* length) {
  if (!data || !length) return;
  std::vector<BYTE> bytes;
  if (!infohub::internal::AccountData(account, DATACENTER_KIND_CUSTOM_HEAD, bytes) || bytes.empty()) return;
  auto* block = static_cast<BYTE*>(std::malloc(bytes.size()));
  if (!block) return;
  std::memcpy(block, bytes.data(), bytes.size());
  *data = block;
  *length = static_cast<DWORD>(bytes.size());
}

void GetPrivacy(BYTE* flag) {
  if (flag) *flag = infohub::internal::PrivacyFlag() ? 1 : 0;
}

void SetPrivacy(DWORD flag) { infohub::internal::SetPrivacyFlag(flag != 0); }

template <class Fn>
DataHubEntry AsEntry(Fn fn) {
  return reinterpret_cast<DataHubEntry>(fn);
}

}  // namespace

BOOL FillTable(DataHubEntry* table) {
  if (!table) return FALSE;
  DataHubEntry entries[DATAHUB_SLOT_COUNT] = {};
  entries[DATAHUB_SLOT_ADD_USERINFO_CALLBACK] = AsEntry(&AddUserInfoCallback);
  entries[DATAHUB_SLOT_REMOVE_USERINFO_CALLBACK] = AsEntry(&RemoveUserInfoCallback);
  entries[DATAHUB_SLOT_QUERY_USERINFO] = AsEntry(&QueryUserInfo);
  entries[DATAHUB_SLOT_CONTACTS] = AsEntry(&Contacts);
  entries[DATAHUB_SLOT_HAS_DATA] = AsEntry(&HasData);
  entries[DATAHUB_SLOT_ADD_CONTACTS_CALLBACK] = AsEntry(&AddContactsCallback);
  entries[DATAHUB_SLOT_REMOVE_CONTACTS_CALLBACK] = AsEntry(&RemoveContactsCallback);
  entries[DATAHUB_SLOT_GET_DATA] = AsEntry(&GetData);
  entries[DATAHUB_SLOT_GET_PRIVACY] = AsEntry(&GetPrivacy);
  entries[DATAHUB_SLOT_SET_PRIVACY] = AsEntry(&SetPrivacy);
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  for (int slot = 0; slot < DATAHUB_SLOT_COUNT; ++slot) {
    table[slot] = state.disabled.test(slot) ? nullptr : entries[slot];
  }
  ++state.fills;
  return TRUE;
}

}  // namespace datahub

namespace sim::datahub {

using ::datahub::GetState;

void Reset() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.disabled.reset();
  state.fills = 0;
  ++state.generation;
  for (auto& entry : state.userInfo) entry->alive = false;
  for (auto& entry : state.contacts) entry->alive = false;
  state.userInfo.clear();
  state.contacts.clear();
}

void SetEntryEnabled(int slot, bool enabled) {
  if (slot < 0 || slot >= DATAHUB_SLOT_COUNT) return;
  std::lock_guard guard(GetState().mutex);
  GetState().disabled.set(static_cast<size_t>(slot), !enabled);
}

size_t FillCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().fills;
}

namespace {

uint64_t Generation() {
  std::lock_guard guard(GetState().mutex);
  return GetState().generation;
}

}  // namespace

bool NotifyUserInfoChanged(DWORD first, DWORD second) {
  const uint64_t generation = Generation();
  return ::winapi::internal::PostUiTask([generation, first, second] {
    ::datahub::Fire(generation, &::datahub::State::userInfo,
                    [&](const auto& entry) { entry.callback(first, second, entry.user); });
  });
}

bool NotifyContactsChanged(DWORD value) {
  const uint64_t generation = Generation();
  return ::winapi::internal::PostUiTask([generation, value] {
    ::datahub::Fire(generation, &::datahub::State::contacts,
                    [&](const auto& entry) { entry.callback(value, entry.user); });
  });
}

size_t UserInfoCallbackCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().userInfo.size();
}

size_t ContactsCallbackCount() {
  std::lock_guard guard(GetState().mutex);
  return GetState().contacts.size();
}

}  // namespace sim::datahub
