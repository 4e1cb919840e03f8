// The in-process publish and subscribe service by 32-bit event id. Everything
// happens on the UI thread; handlers run synchronously inside Fire, in
// subscription order.
//
// Subscribe through AddEventHandler, keep the id, remove it in teardown:
//   m_workAreaHandler = AddEventHandler(0x10001, this, &WidgetRectMgr::OnWorkAreaChanged);
//   ...
//   EventBus::RemoveHandlerById(m_workAreaHandler);
//   m_workAreaHandler = -1;
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/MethodObject.h"

class EventBus {
 public:
  using HandlerId = int32_t;
  static constexpr HandlerId kNoHandler = -1;

  // The bus, created on first use. Creating it enters Clear into the library's
  // unload work (RunAtUnload).
  static EventBus* Instance();

  // The library has one bus (Instance); a bus of its own serves a test.
  EventBus() = default;
  ~EventBus();
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // Takes ownership of the handler and appends it to the event's list. Returns
  // the new handler id (1, 2, ... over all events, never reused), or -1 for a
  // null handler. The id is also written into the handler's id field.
  HandlerId AddHandler(uint32_t eventId, __OrvixOEventPrivate::MethodObject* handler);

  // Removes and destroys the handler with that id; unknown ids (-1, 0, ids
  // never handed out, ids already removed) are ignored. During a Fire the
  // handler is not called again by any running Fire, and its destruction waits
  // until the outermost Fire has returned, so a handler may remove itself from
  // inside its own member function.
  void RemoveHandler(HandlerId handlerId);
  static void RemoveHandlerById(HandlerId handlerId);

  // Calls every handler of the event with the packet, in subscription order.
  // The handlers are those subscribed when the fire began: one subscribed
  // during it is called by fires begun later (a nested one among them), not
  // by this one; one removed during it is not called after its removal. The
  // packet stays the sender's. No allocation happens on the way.
  void Fire(uint32_t eventId, const void* data, uint32_t size);

  // Run at unload: drops every subscription and destroys the handler objects.
  // The id counter is kept, so ids are never reused even after a Clear.
  static void Clear();

  // Handlers still subscribed; those removed during a running fire are not
  // counted, nor does their event keep an entry for them.
  size_t HandlerCount(uint32_t eventId) const;
  // The last handler id handed out (0 before the first subscription).
  uint32_t LastHandlerId() const { return m_counter; }
  bool HasEntry(uint32_t eventId) const { return HandlerCount(eventId) != 0; }

 private:
  using Handler = __OrvixOEventPrivate::MethodObject;

  // An event's handlers in subscription order. Removal during a fire leaves a
  // null slot, so the running fires keep their places and their end (the
  // size when they began); the slots close up after the outermost fire.
  struct HandlerList {
    std::vector<Handler*> slots;
    size_t live = 0;
  };

  void EndOutermostFire();
  void DropAll();

  // Entries are only erased outside fires: a running fire holds a reference
  // to its list.
  std::map<uint32_t, HandlerList> m_events;
  // Handler id to its event and its object: removal goes by the object, so it
  // does not depend on what a caller wrote into the id field.
  struct Subscription {
    uint32_t eventId;
    Handler* handler;
  };
  std::map<uint32_t, Subscription> m_subscriptions;
  uint32_t m_counter = 0;
  // Nesting depth of running fires; the handlers removed while one was
  // running, destroyed when the outermost fire returns, and the events whose
  // lists they left holes in.
  int m_fireDepth = 0;
  std::vector<Handler*> m_retired;
  std::vector<uint32_t> m_holedEvents;
};

// Creates the handler object for the owner's member, subscribes it, writes
// the id into it and returns the id.
template <typename T>
EventBus::HandlerId AddEventHandler(uint32_t eventId, T* owner, bool (T::*method)()) {
  auto* handler = new __OrvixOEventPrivate::MethodObject0<T>(eventId, owner, method);
  EventBus::HandlerId id = EventBus::Instance()->AddHandler(eventId, handler);
  handler->m_handlerId = static_cast<uint32_t>(id);
  return id;
}

template <typename T, typename A>
EventBus::HandlerId AddEventHandler(uint32_t eventId, T* owner, bool (T::*method)(A)) {
  auto* handler = new __OrvixOEventPrivate::MethodObject1<T, A>(eventId, owner, method);
  EventBus::HandlerId id = EventBus::Instance()->AddHandler(eventId, handler);
  handler->m_handlerId = static_cast<uint32_t>(id);
  return id;
}

template <typename T, typename A, typename B>
EventBus::HandlerId AddEventHandler(uint32_t eventId, T* owner, bool (T::*method)(A, B)) {
  auto* handler = new __OrvixOEventPrivate::MethodObject2<T, A, B>(eventId, owner, method);
  EventBus::HandlerId id = EventBus::Instance()->AddHandler(eventId, handler);
  handler->m_handlerId = static_cast<uint32_t>(id);
  return id;
}
