#include "core/EventBus.h"

#include <algorithm>
#include <cstdlib>

namespace {

EventBus* g_bus = nullptr;
// The last handler id of a process bus that was cleared: the next bus goes on
// from it, so ids are never handed out twice in a process.
uint32_t g_lastIdOfClearedBus = 0;

}  // namespace

EventBus* EventBus::Instance() {
  if (!g_bus) {
    g_bus = new EventBus();
    g_bus->m_counter = g_lastIdOfClearedBus;
    std::atexit(&EventBus::Clear);
  }
  return g_bus;
}

EventBus::HandlerId EventBus::AddHandler(uint32_t eventId, Handler* handler) {
  if (!handler) return kNoHandler;
  const uint32_t id = ++m_counter;
  handler->m_handlerId = id;
  m_events[eventId].push_back(handler);
  m_subscriptions[id] = {eventId, handler};
  return static_cast<HandlerId>(id);
}

void EventBus::RemoveHandler(HandlerId handlerId) {
  auto sub = m_subscriptions.find(static_cast<uint32_t>(handlerId));
  if (sub == m_subscriptions.end()) return;
  const Subscription subscription = sub->second;
  m_subscriptions.erase(sub);

  auto event = m_events.find(subscription.eventId);
  if (event == m_events.end()) return;
  std::vector<Handler*>& handlers = event->second;
  auto it = std::find(handlers.begin(), handlers.end(), subscription.handler);
  if (it == handlers.end()) return;
  handlers.erase(it);
  if (handlers.empty()) m_events.erase(event);
  Retire(subscription.handler);
}

void EventBus::RemoveHandlerById(HandlerId handlerId) {
  // A teardown that runs after the bus is gone (at unload) has nothing to
  // remove; it must not bring a new bus to life.
  if (g_bus) g_bus->RemoveHandler(handlerId);
}

void EventBus::Fire(uint32_t eventId, const void* data, uint32_t size) {
  auto event = m_events.find(eventId);
  if (event == m_events.end()) return;
  // The copy keeps the fire stable against subscriptions made by the
  // handlers; removals are seen through the retired list.
  const std::vector<Handler*> handlers = event->second;
  ++m_fireDepth;
  for (Handler* handler : handlers) {
    if (IsRetired(handler)) continue;
    handler->Invoke(data, size);
  }
  if (--m_fireDepth == 0) {
    std::vector<Handler*> retired = std::move(m_retired);
    m_retired.clear();
    for (Handler* handler : retired) delete handler;
  }
}

EventBus::~EventBus() {
  DropAll();
  for (Handler* handler : m_retired) delete handler;
}

void EventBus::Clear() {
  // Run at unload: the bus and every handler object go, so the library leaves
  // nothing behind when the host unloads it.
  if (!g_bus) return;
  g_lastIdOfClearedBus = g_bus->m_counter;
  delete g_bus;
  g_bus = nullptr;
}

void EventBus::DropAll() {
  for (auto& [eventId, handlers] : m_events) {
    for (Handler* handler : handlers) Retire(handler);
  }
  m_events.clear();
  m_subscriptions.clear();
}

size_t EventBus::HandlerCount(uint32_t eventId) const {
  auto event = m_events.find(eventId);
  return event == m_events.end() ? 0 : event->second.size();
}

bool EventBus::IsRetired(const Handler* handler) const {
  return std::find(m_retired.begin(), m_retired.end(), handler) != m_retired.end();
}

void EventBus::Retire(Handler* handler) {
  if (m_fireDepth > 0) {
    m_retired.push_back(handler);
  } else {
    delete handler;
  }
}
