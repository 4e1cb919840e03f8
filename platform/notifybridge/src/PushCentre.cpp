#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "notifybridge/notifybridge.h"
#include "notifybridge/notifybridge_sim.h"
#include "winapi/codepage.h"
#include "winapi/dispatch.h"

namespace notifybridge {

namespace {

struct Entry {
  sim::notifybridge::Registration registration;
  bool alive = true;  // under the state's mutex
};

// A list handed out: its records and the messages they point to.
struct DynamicList {
  std::vector<DynamicMsgGroup> groups;
  std::vector<DynamicMsg> messages;
};
struct ShareList {
  std::vector<ShareMsgGroup> groups;
  std::vector<ShareMsg> messages;
};
struct SystemList {
  std::vector<SystemMsgRecord> records;
};

struct State {
  std::mutex mutex;
  std::map<DWORD, DWORD> unread;
  std::vector<sim::notifybridge::Message> messages;
  DWORD nextId = 1;
  std::vector<std::string> countQueries;
  std::map<const void*, std::unique_ptr<DynamicList>> dynamicLists;
  std::map<const void*, std::unique_ptr<ShareList>> shareLists;
  std::map<const void*, std::unique_ptr<SystemList>> systemLists;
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

// Copies a UTF-8 text into a fixed field, cut and terminated.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  const size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = 0;
}

std::string Utf8(LPCWSTR text) {
  if (!text || !*text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

using sim::notifybridge::Kind;
using sim::notifybridge::Message;

// Newest first, of one kind.
std::vector<const Message*> Newest(const State& state, Kind kind) {
  std::vector<const Message*> result;
  for (auto it = state.messages.rbegin(); it != state.messages.rend(); ++it) {
    if (it->kind == kind) result.push_back(&*it);
  }
  return result;
}

void PostPush(DWORD word0, DWORD word1, DWORD word2, DWORD word3);

}  // namespace

DWORD GetDynamicMsg(DWORD most, DynamicMsgGroup** list) {
  if (!list) return 0;
  *list = nullptr;
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  auto block = std::make_unique<DynamicList>();
  std::vector<DWORD> apps;
  for (const Message* message : Newest(state, Kind::Dynamic)) {
    if (std::find(apps.begin(), apps.end(), message->appId) != apps.end()) continue;
    if (apps.size() >= most) break;
    apps.push_back(message->appId);
    DynamicMsg record{};
    record.id = message->id;
    CopyText(record.title, message->title);
    CopyText(record.content, message->content);
    block->messages.push_back(record);
  }
  if (apps.empty()) return 0;
  for (size_t i = 0; i < apps.size(); ++i) {
    DynamicMsgGroup group{};
    group.appId = apps[i];
    auto unread = state.unread.find(apps[i]);
    group.unread = unread == state.unread.end() ? 0 : unread->second;
    group.total = static_cast<DWORD>(std::count_if(state.messages.begin(), state.messages.end(), [&](const Message& m) {
      return m.kind == Kind::Dynamic && m.appId == apps[i];
    }));
    group.newest = &block->messages[i];
    block->groups.push_back(group);
  }
  *list = block->groups.data();
  state.dynamicLists[*list] = std::move(block);
  return static_cast<DWORD>(apps.size());
}

DWORD GetShareMsg(DWORD most, ShareMsgGroup** list) {
  if (!list) return 0;
  *list = nullptr;
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  auto block = std::make_unique<ShareList>();
  std::vector<std::pair<DWORD, DWORD>> keys;  // (account, kind)
  std::vector<const Message*> newest;
  for (const Message* message : Newest(state, Kind::Share)) {
    const auto key = std::make_pair(message->account, message->shareKind);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    if (keys.size() >= most) break;
    keys.push_back(key);
    newest.push_back(message);
    ShareMsg record{};
    record.id = message->id;
    record.account = message->account;
    CopyText(record.text, message->content);
    CopyText(record.url, message->url);
    block->messages.push_back(record);
  }
  if (keys.empty()) return 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    ShareMsgGroup group{};
    group.unread = newest[i]->unread ? 1 : 0;
    group.kind = newest[i]->shareKind;
    group.appId = newest[i]->appId;
    group.newest = &block->messages[i];
    block->groups.push_back(group);
  }
  *list = block->groups.data();
  state.shareLists[*list] = std::move(block);
  return static_cast<DWORD>(keys.size());
}

DWORD GetSystemMsg(DWORD most, SystemMsgRecord** list) {
  if (!list) return 0;
  *list = nullptr;
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  auto block = std::make_unique<SystemList>();
  for (const Message* message : Newest(state, Kind::System)) {
    if (block->records.size() >= most) break;
    SystemMsgRecord record{};
    record.id = message->id;
    record.unread = message->unread ? 1 : 0;
    CopyText(record.title, message->title);
    CopyText(record.content, message->content);
    record.appId = message->appId;
    block->records.push_back(record);
  }
  if (block->records.empty()) return 0;
  const DWORD count = static_cast<DWORD>(block->records.size());
  *list = block->records.data();
  state.systemLists[*list] = std::move(block);
  return count;
}

void FreeDynamicMsgGroupList(DynamicMsgGroup* list) {
  std::lock_guard guard(GetState().mutex);
  GetState().dynamicLists.erase(list);
}

void FreeShareMsgGroupList(ShareMsgGroup* list) {
  std::lock_guard guard(GetState().mutex);
  GetState().shareLists.erase(list);
}

void FreeSystemMsgList(SystemMsgRecord* list) {
  std::lock_guard guard(GetState().mutex);
  GetState().systemLists.erase(list);
}

DWORD GetAllUnreadDynamicMsgCount() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.countQueries.push_back("dynamic");
  DWORD total = 0;
  for (const auto& [app, count] : state.unread) total += count;
  return total;
}

DWORD GetAllUnreadShareMsgNum() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.countQueries.push_back("share");
  return static_cast<DWORD>(std::count_if(state.messages.begin(), state.messages.end(), [](const Message& m) {
    return m.kind == Kind::Share && m.unread;
  }));
}

DWORD GetNewSystemMsgNum() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.countQueries.push_back("system");
  return static_cast<DWORD>(std::count_if(state.messages.begin(), state.messages.end(), [](const Message& m) {
    return m.kind == Kind::System && m.unread;
  }));
}

void InsertTextSystemMsg(DWORD id, LPCWSTR body, LPCWSTR title, LPCWSTR link) {
  DWORD appId = 0;
  {
    auto& state = GetState();
    std::lock_guard guard(state.mutex);
    Message message{Kind::System, id, appId, 0, 0, Utf8(title), Utf8(body), {}, link ? link : u"", true};
    state.messages.push_back(std::move(message));
  }
  PostPush(3, 0, appId, 0);
}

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
  state.messages.clear();
  state.nextId = 1;
  state.countQueries.clear();
  state.dynamicLists.clear();
  state.shareLists.clear();
  state.systemLists.clear();
  for (auto& entry : state.entries) entry->alive = false;
  state.entries.clear();
  ++state.generation;
}

void SetUnreadCount(DWORD appId, DWORD count) {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  state.unread[appId] = count;
}

bool Push(DWORD word0, DWORD word1, DWORD word2, DWORD word3);

}  // namespace sim::notifybridge

namespace notifybridge {
namespace {
void PostPush(DWORD word0, DWORD word1, DWORD word2, DWORD word3) {
  (void)sim::notifybridge::Push(word0, word1, word2, word3);
}
}  // namespace
}  // namespace notifybridge

namespace sim::notifybridge {

DWORD AddDynamicMessage(DWORD appId, const std::string& title, const std::string& content, DWORD event) {
  DWORD id;
  {
    auto& state = GetState();
    std::lock_guard guard(state.mutex);
    id = state.nextId++;
    state.messages.push_back({Kind::Dynamic, id, appId, 0, 0, title, content, {}, {}, true});
    ++state.unread[appId];
  }
  (void)Push(1, event, appId, 0);
  return id;
}

DWORD AddShareMessage(DWORD kind, DWORD appId, DWORD account, const std::string& text, const std::string& url) {
  DWORD id;
  {
    auto& state = GetState();
    std::lock_guard guard(state.mutex);
    id = state.nextId++;
    state.messages.push_back({Kind::Share, id, appId, kind, account, {}, text, url, {}, true});
  }
  (void)Push(2, 0, account, 0);
  return id;
}

DWORD AddSystemMessage(DWORD appId, const std::string& title, const std::string& content, const std::u16string& link) {
  DWORD id;
  {
    auto& state = GetState();
    std::lock_guard guard(state.mutex);
    id = state.nextId++;
    state.messages.push_back({Kind::System, id, appId, 0, 0, title, content, {}, link, true});
  }
  (void)Push(3, 0, appId, 0);
  return id;
}

void MarkAllRead() {
  {
    auto& state = GetState();
    std::lock_guard guard(state.mutex);
    for (auto& message : state.messages) message.unread = false;
    for (auto& [app, count] : state.unread) count = 0;
  }
  (void)Push(4, 0, 0, 0);
}

std::vector<Message> Messages() {
  std::lock_guard guard(GetState().mutex);
  return GetState().messages;
}

std::vector<std::string> CountQueries() {
  std::lock_guard guard(GetState().mutex);
  return GetState().countQueries;
}

int LiveLists() {
  auto& state = GetState();
  std::lock_guard guard(state.mutex);
  return static_cast<int>(state.dynamicLists.size() + state.shareLists.size() + state.systemLists.size());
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
