#include "core/EventBus.h"

#include <algorithm>

#include "core/AtUnload.h"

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
    RunAtUnload(&EventBus::Clear);
  }
  return g_bus;
}

EventBus::HandlerId EventBus::AddHandler(uint32_t eventId, Handler* handler) {
  if (!handler) return kNoHandler;
  const uint32_t id = ++m_counter;
  handler->m_handlerId = id;
  HandlerList& list = m_events[eventId];
  list.slots.push_back(handler);
  ++list.live;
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
  HandlerList& list = event->second;
  auto slot = std::find(list.slots.begin(), list.slots.end(), subscription.handler);
  if (slot == list.slots.end()) return;
  --list.live;
  if (m_fireDepth > 0) {
    // The handler may be the one running: it is destroyed, and its slot
    // closed, after the outermost fire.
    *slot = nullptr;
    m_retired.push_back(subscription.handler);
    m_holedEvents.push_back(subscription.eventId);
    return;
  }
  list.slots.erase(slot);
  if (list.slots.empty()) m_events.erase(event);
  delete subscription.handler;
}

void EventBus::RemoveHandlerById(HandlerId handlerId) {
  // A teardown that runs after the bus is gone (at unload) has nothing to
  // remove; it must not bring a new bus to life.
  if (g_bus) g_bus->RemoveHandler(handlerId);
}

void EventBus::Fire(uint32_t eventId, const void* data, uint32_t size) {
  auto event = m_events.find(eventId);
  if (event == m_events.end()) return;
  // By index up to the size at the start: handlers may subscribe during the
  // fire, which appends and may move the slots.
  HandlerList& list = event->second;
  const size_t end = list.slots.size();
  ++m_fireDepth;
  for (size_t i = 0; i < end; ++i) {
    if (Handler* handler = list.slots[i]) handler->Invoke(data, size);
  }
  if (--m_fireDepth == 0 && !m_retired.empty()) EndOutermostFire();
}

void EventBus::EndOutermostFire() {
  for (uint32_t eventId : m_holedEvents) {
    auto event = m_events.find(eventId);
    if (event == m_events.end()) continue;
    std::erase(event->second.slots, nullptr);
    if (event->second.slots.empty()) m_events.erase(event);
  }
  m_holedEvents.clear();
  // Taken out first: a destructor may use the bus again.
  std::vector<Handler*> retired = std::move(m_retired);
  m_retired.clear();
  for (Handler* handler : retired) delete handler;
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
  for (auto& [eventId, list] : m_events) {
    for (Handler* handler : list.slots) delete handler;
  }
  m_events.clear();
  m_subscriptions.clear();
}

size_t EventBus::HandlerCount(uint32_t eventId) const {
  auto event = m_events.find(eventId);
  return event == m_events.end() ? 0 : event->second.live;
}
