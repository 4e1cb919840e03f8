// What the host's RPC channel keeps for the library: the map of named service
// events with their handler objects, and the maps of reply callbacks of posted
// requests by request id. The host owns the maps and calls the objects in
// them on the UI thread; the library creates the objects, adds and erases the
// entries, and deletes every object it removes. A reply callback that the
// host has run is deleted by the host.
//
// Both sides are built by one compiler into one process, so the standard
// containers are shared as they are. The library empties the maps before it
// lets the channel go (ODStopService), so nothing in them outlives its code.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "hostrpc/IOrvixRpcPacket.h"
#include "winapi/types.h"

// A handler of one named event.
class Event {
 public:
  // Slot 0.
  virtual ~Event() = default;
  // Slot 1: the event's packet, valid for the call.
  virtual void Invoke(IOrvixRpcPacket* packet) = 0;

  // The component that added the handler (ServiceEventMap::AddHandler sets it).
  void* m_context = nullptr;
  // Set by the map when the handler is added: a delivery that began before a
  // handler was added (maybe at the address of one removed meanwhile) tells
  // the two apart by it.
  uint64_t m_serial = 0;
};

class ServiceEventMap {
 public:
  // Handlers of one name, in the order they were added.
  using HandlerList = std::list<Event*>;
  using Names = std::map<std::u16string, HandlerList>;

  Names& Entries() { return m_names; }
  const Names& Entries() const { return m_names; }
  uint64_t NextSerial() { return ++m_lastSerial; }

  // The library's operations (defined in the library, which asks the host to
  // deliver a name through "RegisterEvent" and to stop through
  // "UnRegisterEvent"); the host never calls them.
  //
  // Stores the handler under the name with the context; the first handler of
  // a name registers it with the host. The map owns the handler from now on.
  static void AddHandler(ServiceEventMap* map, LPCWSTR eventName, DWORD target, Event* handler, void* context);
  // Deletes the name's handlers of that context (every one for context 0);
  // the last one gone unregisters the name and erases it. False when the name
  // is not in the map.
  static bool RemoveHandler(ServiceEventMap* map, LPCWSTR eventName, DWORD target, void* context);

 private:
  Names m_names;
  uint64_t m_lastSerial = 0;
};

// A reply callback of a posted request.
class Callback {
 public:
  // Slot 0.
  virtual ~Callback() = default;
  // Slot 1: the reply packet, valid for the call.
  virtual void Invoke(IOrvixRpcPacket* reply) = 0;

  void* m_context = nullptr;
};

// Reply callbacks by request id.
class RpcReplyCallbacks {
 public:
  using Entries = std::map<DWORD, Callback*>;
  Entries& Callbacks() { return m_callbacks; }
  const Entries& Callbacks() const { return m_callbacks; }

 private:
  Entries m_callbacks;
};
