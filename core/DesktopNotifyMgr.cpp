#include "core/DesktopNotifyMgr.h"

#include <vector>

#include "core/EventId.h"

DesktopNotifyMgr::~DesktopNotifyMgr() { Uninit(); }

void DesktopNotifyMgr::Start() {
  // A second start-up keeps one subscription of each.
  Uninit();
  m_endHandler = AddEventHandler(EventId::kScreenSwitchEnd, this, &DesktopNotifyMgr::OnSwitchEnd);
  m_beginHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &DesktopNotifyMgr::OnSwitchBegin);
}

void DesktopNotifyMgr::Uninit() {
  EventBus::RemoveHandlerById(m_endHandler);
  EventBus::RemoveHandlerById(m_beginHandler);
  m_endHandler = EventBus::kNoHandler;
  m_beginHandler = EventBus::kNoHandler;
}

void DesktopNotifyMgr::AddCallback(ODDesktopChangeCallback callback, void* userData) {
  if (!callback || !userData) return;
  m_callbacks[reinterpret_cast<uintptr_t>(userData)] = callback;
}

void DesktopNotifyMgr::DelCallback(ODDesktopChangeCallback callback, void* userData) {
  if (!callback || !userData) return;
  m_callbacks.erase(reinterpret_cast<uintptr_t>(userData));
}

bool DesktopNotifyMgr::OnSwitchBegin(int oldKey, int newKey) {
  NotifyAll(oldKey, newKey, kSwitchBegins);
  return true;
}

bool DesktopNotifyMgr::OnSwitchEnd(int oldKey, int newKey) {
  NotifyAll(oldKey, newKey, kSwitchEnded);
  return true;
}

void DesktopNotifyMgr::NotifyAll(int oldKey, int newKey, DWORD flag) {
  const DWORD oldScreen = static_cast<DWORD>(oldKey) & 0xFFFF;
  const DWORD newScreen = static_cast<DWORD>(newKey) & 0xFFFF;
  // A callback may change the map: walk the user data of the round and look
  // each one up again right before its call.
  std::vector<uintptr_t> round;
  round.reserve(m_callbacks.size());
  for (const auto& entry : m_callbacks) round.push_back(entry.first);
  for (uintptr_t userData : round) {
    auto it = m_callbacks.find(userData);
    if (it == m_callbacks.end()) continue;
    it->second(oldScreen, newScreen, flag, reinterpret_cast<void*>(userData));
  }
}
