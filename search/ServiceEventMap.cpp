// The library's side of the host's service-event map (hostrpc/ServiceEventMap.h).
#include "hostrpc/ServiceEventMap.h"

#include "frame/HostEventRegistration.h"

// Owns the handler from the moment of the call: it goes either into the map or back to the heap.
void ServiceEventMap::AddHandler(ServiceEventMap* map, LPCWSTR eventName, DWORD target, Event* handler,
                                 void* context) {
  if (!map || !eventName || !handler) {
    delete handler;
    return;
  }
  // Indexing creates an empty list for a new name, so an empty list marks the first handler and
  // the host is asked once per name.
  HandlerList& list = map->m_names[eventName];
  // A failing registration is not noticed: the host may still deliver.
  if (list.empty()) (void)RegisterEvent(eventName, target);
  handler->m_context = context;
  handler->m_serial = map->NextSerial();
  list.push_back(handler);
}

bool ServiceEventMap::RemoveHandler(ServiceEventMap* map, LPCWSTR eventName, DWORD target, void* context) {
  if (!map || !eventName) return false;
  auto it = map->m_names.find(eventName);
  if (it == map->m_names.end()) return false;
  HandlerList& list = it->second;
  for (auto handler = list.begin(); handler != list.end();) {
    // A null context matches every handler of the event.
    if (context == nullptr || (*handler)->m_context == context) {
      delete *handler;
      handler = list.erase(handler);
    } else {
      ++handler;
    }
  }
  // Erasing the emptied entry makes the next AddHandler register with the host again.
  if (list.empty()) {
    (void)UnRegisterEvent(eventName, target);
    map->m_names.erase(it);
  }
  // True also when no handler had this context.
  return true;
}
