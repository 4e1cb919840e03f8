#include "core/NotifyMgr.h"

#include <vector>

#include "core/NotifyBridgeBinding.h"
#include "iconplace/iconplace.h"

namespace {

// The push centre's numbers for the registration: its own business.
constexpr DWORD kRegisterFirst = 0;
constexpr DWORD kRegisterSecond = 23;
constexpr DWORD kRegisterThird = 7;

// Item ids 200001500 to 200001599 are folders (the icon grid's id ranges).
bool IsFolderId(uint32_t id) { return id >= 200001500u && id <= 200001599u; }

}  // namespace

NotifyMgr::NotifyMgr() {
  (void)AddPushCommandCallback(&NotifyMgr::OnPushCommand, this, kRegisterFirst, kRegisterSecond, kRegisterThird);
}

NotifyMgr::~NotifyMgr() {
  RemovePushCommandCallback(&NotifyMgr::OnPushCommand);
  m_callbacks.clear();
}

void NotifyMgr::AddCallback(NotifyPushCallback callback, void* context) {
  if (!callback || !context) return;
  m_callbacks[reinterpret_cast<uintptr_t>(context)] = callback;
}

void NotifyMgr::RemoveCallback(NotifyPushCallback callback, void* context) {
  if (!callback || !context || m_callbacks.empty()) return;
  m_callbacks.erase(reinterpret_cast<uintptr_t>(context));
}

void NotifyMgr::OnPushCommand(const DWORD* words, void* user) {
  if (!words || !user) return;
  static_cast<NotifyMgr*>(user)->Dispatch(words);
}

void NotifyMgr::Dispatch(const DWORD* words) {
  if (!words) return;
  const DWORD command[4] = {words[0], words[1], words[2], words[3]};
  // A copy of the order, and each client looked up again before its call: a
  // callback may add or remove registrations, and a removed client is never
  // called again.
  std::vector<uintptr_t> contexts;
  for (const auto& [context, callback] : m_callbacks) contexts.push_back(context);
  for (uintptr_t context : contexts) {
    auto it = m_callbacks.find(context);
    if (it == m_callbacks.end()) continue;
    it->second(command[0], command[1], command[2], command[3], reinterpret_cast<void*>(context));
  }
}

bool NotifyMgr::GetItemUnreadCount(uint32_t itemId, DWORD* count) {
  if (!count) return true;
  *count = 0;
  if (!IsFolderId(itemId)) {
    *count = GetPushUnreadCount(itemId);
    return true;
  }
  if (!OXIsExist(itemId)) return true;
  const DWORD apps = OXGetAppCountInFolder(itemId);
  for (DWORD index = 0; index < apps; ++index) *count += GetPushUnreadCount(OXGetAppIdInFolder(itemId, index));
  return true;
}
